// The language file reader on arbitrary bytes: no text holds a line end, and the template written from
// the table reads back to the same table. The dialog's choice of a name from typed text stays a bare file name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/fileio.h"
#include "fuzz/fuzz_check.h"
#include "i18n/language.h"

using namespace kavelora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TextTable s{};
    loadLanguageTable(s, "/nonexistent", "");
    applyLanguageBytes(s, bytes);

    for (const std::string& text : s) {
        FUZZ_CHECK(text.find('\r') == std::string::npos);
        FUZZ_CHECK(text.find('\n') == std::string::npos);
    }

    // The template holds the header and the texts, and reads back to the same table.
    const std::string written = languageFileText(s, LanguageLastIndex);
    TextTable r{};
    applyLanguageBytes(r, written);
    FUZZ_CHECK(r[0] == "English");
    for (int i = 1; i < LanguageTableSize; ++i) FUZZ_CHECK(r[i] == s[i]);

    // The same bytes as text typed into the language dialog, or as a listed item.
    const std::vector<LanguageListItem> listed{{bytes, bytes}, {"English - KaveloraEN.lng", "KaveloraEN.lng"}};
    for (const std::string& name : {languageNameFromChoice(bytes, {}), languageNameFromChoice(bytes, listed)})
        FUZZ_CHECK(name.empty() || isBareFileName(name));
    return 0;
}

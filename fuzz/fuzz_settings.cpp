// The settings reader on arbitrary bytes: every setting stays within its values, and what the reader
// leaves is written and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/fileio.h"
#include "fuzz/fuzz_check.h"
#include "session/declararties.h"
#include "session/settings.h"

using namespace kavelora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Declararties s;
    applySettingsBytes(s, bytes);

    FUZZ_CHECK(s.DiaIntervalCode >= 0 && s.DiaIntervalCode <= 3);
    FUZZ_CHECK(s.SlideIntervalMs == slideIntervalForCode(s.DiaIntervalCode));
    // The language name names a file beside the program and nothing else.
    FUZZ_CHECK(s.LanguageName.empty() || isBareFileName(s.LanguageName));
    FUZZ_CHECK(s.LanguageName.find('\n') == std::string::npos);

    // Only the first 32767 bytes count.
    if (size > 32767) {
        Declararties t;
        applySettingsBytes(t, bytes.substr(0, 32767));
        FUZZ_CHECK(t.LanguageName == s.LanguageName && t.BackupCopy == s.BackupCopy &&
                   t.DiaIntervalCode == s.DiaIntervalCode);
    }

    // Saving and loading again gives the same settings (a name holding a CR cannot be written back).
    if (s.LanguageName.find('\r') == std::string::npos) {
        Declararties r;
        r.BackupCopy = !s.BackupCopy;
        applySettingsBytes(r, settingsText(s));
        FUZZ_CHECK(r.LanguageName == s.LanguageName);
        FUZZ_CHECK(r.BackupCopy == s.BackupCopy);
        FUZZ_CHECK(r.DiaIntervalCode == s.DiaIntervalCode);
    }
    return 0;
}

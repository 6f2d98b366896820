// Caption texts: the built-in English table, language files, and the language dialog's rules.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/declararties.h"

namespace kavelora {

// The built-in English text of index i; empty for an index without one.
const std::string& builtInText(int index);
bool hasBuiltInText(int index);

// Applies the lines of a language file's bytes to the table (a CR ends a line, LF is dropped).
void applyLanguageBytes(Declararties& s, std::string_view bytes);

// Fills LanguageTable: the built-in texts, then the file LanguageName in the program's folder.
void loadLanguageTable(Declararties& s);

// The bytes writeLanguageFile writes for the current table.
std::string languageFileText(const Declararties& s);
// Writes KaveloraEN.lng in the program's folder; the previous file stays whole on failure.
bool writeLanguageFile(const Declararties& s);

struct LanguageListItem {
    std::string text;       // display name, " - ", file name
    std::string fileName;
};
// The "*.lng" files of the program's folder that start with "<", in the order the folder lists them.
std::vector<LanguageListItem> listLanguageFiles(const std::string& folder);

// The language name that OK takes from the combo text: a listed item's own file name, or for typed text
// its last 14 characters (the whole text when shorter). Empty when the text is empty. Names that are not
// bare file names give empty (ignored).
std::string languageNameFromChoice(const std::string& comboText, const std::vector<LanguageListItem>& listed);

}  // namespace kavelora

// Where language files are found: beside the program first (a build folder, or a language file a user
// put there), then in ../share/kavelora relative to the program's folder, where the package installs
// them (/usr/bin -> /usr/share/kavelora).
#pragma once

#include <string>
#include <vector>

#include "i18n/language.h"

namespace kavelora {

// The folders in the order they are searched: programFolder, then its ../share/kavelora.
std::vector<std::string> languageSearchFolders(const std::string& programFolder);

// The language files of every folder (listLanguageFiles of each, in folder order). A file name found in
// more than one folder is listed once, from the first folder that has it.
std::vector<LanguageListItem> listLanguageFiles(const std::vector<std::string>& folders);

// The path of the language file name in the first folder that holds a regular file of that name;
// empty when none does or when name is no bare file name.
std::string findLanguageFile(const std::vector<std::string>& folders, const std::string& name);

// The language file a locale asks for: the first non-empty of LC_ALL, LC_MESSAGES and LANG (the order
// in which the C library consults them for messages) decides; its language part, the letters before
// "_", "." or "@", upper-cased, names KaveloraXX.lng ("de_DE.UTF-8" gives KaveloraDE.lng). Empty for
// the C and POSIX locales, for English (the built-in texts) and for anything that is not two letters.
std::string languageNameForLocale(const char* lcAll, const char* lcMessages, const char* lang);

// The language of a first start, before any settings file exists: the file the user's locale asks for
// when one of folders holds it, else empty (the built-in English texts).
std::string firstStartLanguage(const std::vector<std::string>& folders);

}  // namespace kavelora

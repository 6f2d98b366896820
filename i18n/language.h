// Caption texts: the built-in English table, language files, and the language dialog's rules.
//
// A language file is text beside the program, "*.lng", lines ended by CR LF:
//   <EN>English          header: "<", two-letter code, ">", display name (lands in entry 0)
//   <01>File             entry line: "<", index as two digits, ">", the text up to the end of the line
//   ...
//   <100>Text           entry line for the texts added since: "<", index as three digits (100..999), ">"
// The table holds UTF-8. A file is decoded as UTF-8 when its bytes are valid UTF-8, otherwise as
// Windows-1252; the template is written as UTF-8.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kavelora {

// Indices 1..99 are the original two-digit texts; 100..999 hold the texts added since, written as
// three-digit lines.
inline constexpr int LanguageTableSize = 1000;
// The highest index a language file can set; start-up writes the template up to it.
inline constexpr int LanguageLastIndex = LanguageTableSize - 1;
// The caption texts by index, as UTF-8.
using TextTable = std::array<std::string, LanguageTableSize>;

// The maker's line the help and About texts use: the program names itself, never a person.
inline constexpr const char* MakerName = "the Kavelora project";
// How to reach the makers. There is no address of a person or of a site the project does not own.
inline constexpr const char* MakerContact = "through the issue tracker of the Kavelora project";

// The file name of the template writeLanguageFile produces.
inline constexpr const char* LanguageTemplateName = "KaveloraEN.lng";

// The built-in English text of index i; empty for an index without one (or outside 0..999).
const std::string& builtInText(int index);
bool hasBuiltInText(int index);

// Bytes of a language file as UTF-8: unchanged when they are valid UTF-8, else read as Windows-1252.
std::string decodeLanguageBytes(std::string_view bytes);

// Applies the lines of a language file's bytes to the table. A CR ends a line, an LF is dropped
// wherever it stands, and what follows the last CR is not a line. A line counts only when its 1st
// character is "<" and either
//  - its 4th is ">": characters 2 and 3 give the index (leading blanks skipped, no number reads 0, a
//    fraction rounds to the nearest whole number; outside 0..99 the line is skipped), and the text runs
//    from the 5th character; or
//  - its 5th is ">" and characters 2 to 4 are three digits giving 100..999: the text runs from the 6th.
void applyLanguageBytes(TextTable& table, std::string_view bytes);

// Fills the table: the built-in texts (entries without one keep what they hold), then the file
// languageName when the name is a bare file name and the file can be read: the one in folder (the
// program's), else the one in ../share/kavelora beside it (languageSearchFolders).
void loadLanguageTable(TextTable& table, const std::string& folder, const std::string& languageName);

// The bytes writeLanguageFile writes for the current table: the header "<EN>English", then one line
// per index 1..min(textCount, 99) ("<01>" .. "<99>"), then a three-digit line ("<100>" .. "<999>") for
// each index from 100 up to textCount whose entry holds a text; every line ended by CR LF.
std::string languageFileText(const TextTable& table, int textCount);
// Writes KaveloraEN.lng in folder; on failure the previous file stays whole and the result is false.
bool writeLanguageFile(const TextTable& table, int textCount, const std::string& folder);

struct LanguageListItem {
    std::string text;       // display name, " - ", file name
    std::string fileName;
};
// The "*.lng" files of the folder whose first line starts with "<", in the order the folder lists
// them. The display name is the first line (up to the first LF) from its 5th character up to but not
// including its last character (the CR of a CR LF line); empty when the line is shorter than that.
std::vector<LanguageListItem> listLanguageFiles(const std::string& folder);

// The language name that OK takes from the combo text: a listed item's own file name, or for typed text
// its last 14 characters (the whole text when shorter). Empty when the text is empty, and empty too
// for a name that is not a bare file name (such a choice is ignored like an empty one).
std::string languageNameFromChoice(const std::string& comboText, const std::vector<LanguageListItem>& listed);

// The folder language files lie in: the program's folder (programFolder, or the running executable's
// folder when it is empty).
std::string languageFolder(const std::string& programFolder);

}  // namespace kavelora

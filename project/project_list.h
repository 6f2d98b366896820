// The sorting project's list operations. Every operation keeps the rows and their display lines in
// step, with line i numbered i + 1.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/declararties.h"

namespace kavelora {

std::string formatListLine(int number, std::string_view setName, std::string_view dateTimeOriginal,
                           std::string_view fileName);
std::string renumberLine(std::string_view line, int number);
void swapEntries(Declararties& s, int a);

// Adds the named files of folder in the given order with the set text ("SET 01".."SET 15"; empty means
// "SET 01"). Each path is folder + "/" + name (the name alone when folder is empty). Reads each file's
// metadata. Returns the number of entries added: the project stops at MaxEntries, and the files that
// would go beyond it are not added.
int addSelectedFiles(Declararties& s, const std::string& folder, const std::vector<std::string>& fileNames,
                     std::string_view setText);
void deleteSelectedEntries(Declararties& s);
void moveSelectedUp(Declararties& s);
void moveSelectedDown(Declararties& s);
// Sorts on the 23-character date-and-time key of the lines (positions 22-44), stable: the order of an
// exchange sort of neighbours on a strictly greater key, in O(n log n). Lines that move are renumbered;
// selection marks stay with the positions. afterPass, when given, runs once at the end (the window lets
// pending events run there).
void sortOnDate(Declararties& s, const std::function<void()>& afterPass = {});
void selectAllEntries(Declararties& s);
void deselectAllEntries(Declararties& s);
// The state part of a click on line idx: reads the entry's photo, shows the stored date, takes the
// entry's mask, sets ChangeTarget to 2. Does nothing when ListClickEnabled is clear or idx is out of range.
// Returns true when it acted.
bool showEntry(Declararties& s, int idx);

}  // namespace kavelora

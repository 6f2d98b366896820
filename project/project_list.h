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
// "SET 01"). Reads each file's metadata. Returns the number of entries added (the project stops at
// MaxEntries).
int addSelectedFiles(Declararties& s, const std::string& folder, const std::vector<std::string>& fileNames,
                     std::string_view setText);
void deleteSelectedEntries(Declararties& s);
void moveSelectedUp(Declararties& s);
void moveSelectedDown(Declararties& s);
// Sorts on the 23-character date-and-time key of the lines, stable. afterPass, when given, runs once per
// pass of the equivalent exchange sort (at least once), letting the window process pending events.
void sortOnDate(Declararties& s, const std::function<void()>& afterPass = {});
void selectAllEntries(Declararties& s);
void deselectAllEntries(Declararties& s);
// The state part of a click on line idx: reads the entry's photo, shows the stored date, takes the
// entry's mask, sets ChangeTarget to 2. Does nothing when ListClickEnabled is clear or idx is out of range.
// Returns true when it acted.
bool showEntry(Declararties& s, int idx);

}  // namespace kavelora

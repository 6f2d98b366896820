// The sorting project's list operations. Every operation keeps the rows and their display lines in
// step, with line i numbered i + 1.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/parallel_reads.h"
#include "metadata/photo_metadata.h"
#include "project/project.h"

namespace kavelora {

std::string formatListLine(int number, std::string_view setName, std::string_view dateTimeOriginal,
                           std::string_view fileName);
std::string renumberLine(std::string_view line, int number);
void swapEntries(Project& s, int a);

// Adds the named files of folder in the given order with the set text ("SET 01".."SET 15"; empty means
// "SET 01"). Each path is folder + "/" + name (the name alone when folder is empty). Reads each file's
// metadata, several files at once. Returns the number of entries added: the project stops at
// MaxEntries, and the files that would go beyond it are not read. control.progress gets (files added,
// files to add); a cancelled add keeps the entries added so far, in order, and adds none after them.
int addSelectedFiles(Project& s, const std::string& folder, const std::vector<std::string>& fileNames,
                     std::string_view setText, const WorkControl& control = {});
// The entry of a photo read as meta, numbered number: a photo without an original date gets the zero
// stored date.
ProjectEntry makeEntry(int number, std::string_view setName, const std::string& path, std::string_view name,
                       const PhotoMetadata& meta);
void deleteSelectedEntries(Project& s);
void moveSelectedUp(Project& s);
void moveSelectedDown(Project& s);
// Sorts on the 23-character date-and-time key of the lines (positions 22-44), stable: the order of an
// exchange sort of neighbours on a strictly greater key, in O(n log n). Lines that move are renumbered;
// selection marks stay with the positions. afterPass, when given, runs once at the end (the window lets
// pending events run there).
void sortOnDate(Project& s, const std::function<void()>& afterPass = {});
void selectAllEntries(Project& s);
void deselectAllEntries(Project& s);
}  // namespace kavelora

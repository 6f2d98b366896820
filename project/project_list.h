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
// Exchanges the entries at a and a + 1 (their selection marks with them) and renumbers both lines.
void swapEntries(Project& s, int a);

// Where the lines of a reordering came from: line p afterwards was line from[p] before.
using LineOrigins = std::vector<int>;

// Adds the named files of folder in the given order with the set text ("SET 01".."SET 15"; empty means
// "SET 01"). Each path is folder + "/" + name (the name alone when folder is empty). Reads each file's
// metadata, several files at once. Returns the number of entries added: the project stops at
// MaxEntries, and the files that would go beyond it are not read. control.progress gets (files added,
// files to add); a cancelled add keeps the entries added so far, in order, and adds none after them.
int addSelectedFiles(Project& s, const std::string& folder, const std::vector<std::string>& fileNames,
                     std::string_view setText, const WorkControl& control = {});
// The files of folder that the project does not hold yet, in the given order, and how many it holds
// already. A photo is the same when its path is, after "." and ".." and doubled slashes are taken out.
struct FilesToAdd {
    std::vector<std::string> names;
    int alreadyInProject = 0;
};
FilesToAdd filesNotInProject(const Project& s, const std::string& folder, const std::vector<std::string>& fileNames);

// Shows the clips among photos about to be added on the project's zone (reading the project's photos
// again only when a clip is among them and the zone is auto).
void showClipsOnTripZone(const Project& s, std::vector<PhotoMetadata>& added);
// The entry of a photo read as meta, numbered number: a photo without an original date gets the zero
// stored date.
ProjectEntry makeEntry(int number, std::string_view setName, const std::string& path, std::string_view name,
                       const PhotoMetadata& meta);
void deleteSelectedEntries(Project& s);
// Each selected line moves one place up (down); its selection mark goes with it.
LineOrigins moveSelectedUp(Project& s);
LineOrigins moveSelectedDown(Project& s);
// The SubSecTimeOriginal of an entry's photo ("" when it has none).
using SubsecReader = std::function<std::string(const ProjectEntry&)>;

// Natural order of file names: runs of digits compare as numbers ("IMG_9" before "IMG_10").
bool naturalLess(std::string_view a, std::string_view b);

// Sorts on the 23-character date-and-time key of the lines (positions 22-44); lines of the same key
// are ordered by their photos' sub-seconds as a decimal fraction, then by file name in natural order,
// else they keep their order: the order of an exchange sort of neighbours that swaps a pair standing
// in the wrong order, in O(n log n). Lines that move are renumbered; selection marks go with their
// lines. afterPass, when given, runs once at the end (the window lets pending events run there).
// subsecOf reads the sub-seconds (default: from the photo's file; only photos of tied lines are read).
LineOrigins sortOnDate(Project& s, const std::function<void()>& afterPass = {}, const SubsecReader& subsecOf = {});
void selectAllEntries(Project& s);
void deselectAllEntries(Project& s);
}  // namespace kavelora

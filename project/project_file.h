// The project file: "KVO01", the 15 set masks, then the entries, every text behind a 2-byte length.
//
// Layout (no padding, no terminator; a length field is 2 bytes, high byte first, 0..32767):
//   "KVO01"
//   15 x (length, mask)                      masks of sets 1..15
//   count field                              number of entries - 1 (FF FF for an empty project)
//   per entry: (length, display line) (length, path) (length, stored date) (length, mask)
//              (length, remark)
//   (length, "zone=+HH:MM")                  only when the trip's zone was set
#pragma once

#include <string>
#include <string_view>

#include "project/project.h"

namespace kavelora {

std::string lengthPrefix(int length);
int decodeLength(std::string_view twoBytes);

// How much of a project file a load took in.
enum class ProjectLoadStatus {
    Complete,    // the whole project was read
    Damaged,     // the file ended early, a length was out of range, or it held more than 9999 entries:
                 // what was whole has been loaded
    NotProject,  // the file does not start with "KVO01": the project is empty with blank set masks
    Unreadable,  // the file could not be opened or read: the project is empty with blank set masks
};

// The bytes saveProject writes. Returns false when a text is longer than 32767 bytes.
bool serializeProject(const Project& s, std::string& out);
// Clears the project, then loads what is whole of bytes.
ProjectLoadStatus loadProjectBytes(Project& s, std::string_view bytes);

// Returns true when the file was written whole; the previous file stays whole otherwise.
bool saveProject(const Project& s, const std::string& path);
// Clears the project and loads the file; reads no further than the project it describes.
ProjectLoadStatus loadProjectFile(Project& s, const std::string& path);
// The same; false only when the file could not be read (the project is then cleared).
bool loadProject(Project& s, const std::string& path);
// Blank set masks and no entries.
void clearProject(Project& s);

}  // namespace kavelora

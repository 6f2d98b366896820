// The sorting project as a value: its entries in list order, each with its own mask and selection mark,
// and the masks of the fifteen sets. Every list operation, the project file and the export take one.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace kavelora {

// Every mask starts as the timestamp layout with its digits blanked; it reads as six zero differences.
inline const std::string BlankMask = "    :  :     :  :  ";
// The stored form of a photo without an original timestamp: a leading blank and the zero timestamp.
inline const std::string ZeroStoredTimestamp = " 0000:00:00 00:00:00";
// Four-digit sequence numbers bound the project.
inline constexpr int MaxEntries = 9999;
inline constexpr int SetCount = 15;

// One row of the sorting project. Row i is line i of the project list; keeping the five columns and
// the line's selection mark in one struct means no operation can move one without the others.
struct ProjectEntry {
    std::string ProjectLine;    // the 79-character display line (number, set, date, time, file name)
    std::string ProjectPath;    // full path of the photo
    std::string ProjectDate;    // 20-character stored form of the original timestamp, never changed
    std::string ProjectShift;   // the entry's own change mask
    std::string ProjectRemark;  // kept, moved, saved and loaded with the entry
    bool Selected = false;      // selection mark of the line in the project list
};

struct Project {
    std::vector<ProjectEntry> ProjectTable;
    std::array<std::string, 17> SetShift{};  // masks of sets 1..15; 0 and 16 unused
    std::string Zone;                        // the trip's zone as set, "+HH:MM"; empty: auto (from the
                                             // photos' own offsets, else the machine's)

    int EntryCount() const { return static_cast<int>(ProjectTable.size()); }
};

}  // namespace kavelora

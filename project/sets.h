// Sets: the corrected timestamp of an entry, selecting a set's lines, and giving a set a new mask.
#pragma once

#include <string>

#include "project/project.h"

namespace kavelora {

// The set number (1..15) read from positions 15-16 of an entry's display line; 0 when unreadable.
int entrySetNumber(const ProjectEntry& e);
// The entry's corrected timestamp: its own mask, then its set's mask (ordinary arithmetic).
std::string correctedTimestamp(const Project& s, int index);
// Selects the lines of set n (1..15) in addition to those selected already.
void selectSet(Project& s, int setNumber);
// Gives set n the mask and rewrites the date and time of the set's lines (the steps after the change
// dialog has closed).
void applySetMask(Project& s, int setNumber, const std::string& mask);

}  // namespace kavelora

// Photos a project names that are no longer where it says, and finding them again: a project whose
// folder of photos was moved or copied to another disk keeps its order, sets and masks once each entry
// points at the photo of the same name in the new folder.
#pragma once

#include <string>
#include <vector>

#include "project/project.h"

namespace kavelora {

// The positions of the entries whose photo is not a regular file at its path (following symbolic
// links), in list order.
std::vector<int> missingEntries(const Project& s);

// Each missing entry whose file name is a regular file in folder now points there. Entries whose
// photo is where the project says are left alone. Returns how many entries were relinked.
int relinkMissing(Project& s, const std::string& folder);

}  // namespace kavelora

// The photos of one folder, as the file list shows them: listed off the window's thread, with
// progress, and stoppable. A folder on a network share of 20,000 files takes seconds to list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/parallel_reads.h"

namespace kavelora {

// A name the file list shows: every type the program reads, by extension without regard to case;
// hidden names (a leading ".") are left out as a file list does.
bool isListedPhotoName(std::string_view name);

// Progress every so many entries of the folder, not every name: a callback per entry would cost more
// than the listing itself on a local disk.
inline constexpr std::size_t ListingProgressEvery = 256;

struct FolderListing {
    std::vector<std::string> names;  // native name bytes, in the order the folder gives them
    bool opened = false;             // false when the folder could not be opened (names is then empty)
    bool complete = false;           // false when cancelled or a read of the folder failed part way
};

// The names of the regular files (or links to them) in folder that isListedPhotoName accepts. The
// cancel flag is looked at before every entry; a cancelled listing keeps the names found so far.
// control.progress gets (names found so far, 0) after every ListingProgressEvery entries of the
// folder and once at the end.
FolderListing listPhotoFiles(const std::string& folder, const WorkControl& control = {});

}  // namespace kavelora

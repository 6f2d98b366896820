// The export of the ordered project as numbered copies with corrected timestamps.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/declararties.h"

namespace kavelora {

// Takes the folder text of the export folder browser: one trailing "/" or "\" dropped, the folder
// created (one level) when nothing of that name exists. Sets ExportFolder. Returns false when there is
// no folder of that name afterwards (an empty text, a missing parent, a file of that name): the caller
// then exports nothing.
bool prepareExportFolder(Declararties& s, const std::string& folderText);

struct ExportSkip {
    int index;              // list position
    std::string path;       // the entry's photo
    std::string reason;
};

struct ExportProgress {
    // Called after every entry with ExportIndex/ExportTotal set; may repaint and process events.
    std::function<void(const Declararties&)> afterCopy;
    // The base name, read anew for every entry; an empty base name when not given.
    std::function<std::string()> baseName;
};

// The width of the filled bar after a copy: Round(index * (fullWidth - 1) / total) + 1, ties to even.
int progressBarWidth(int index, int fullWidth, long total);

// The copy name of the entry at list position index: folder + "/" + base + 4-digit number + ".JPG".
std::string exportCopyPath(const std::string& folder, const std::string& baseName, int index);

// Exports every entry, in list order, into s.ExportFolder: a copy of its photo (one copy call of the
// system) with both timestamps set to the entry's corrected timestamp, no backup copies. An entry is
// skipped, and named in the result with the reason, when its photo is missing, when its copy would land
// on the photo of any project entry, when the base name holds a "/", or when the copy or its timestamps
// cannot be written within three attempts (a read-only file of that name stands in the way, say).
// ExportActive is true while it runs and false afterwards. Returns the skipped entries.
std::vector<ExportSkip> exportProject(Declararties& s, const ExportProgress& progress);

}  // namespace kavelora

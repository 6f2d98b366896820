// The export of the ordered project as numbered copies with corrected timestamps.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/declararties.h"

namespace kavelora {

// Takes the folder text of the export folder browser: one trailing "/" or "\" dropped, the folder
// created (one level) when nothing of that name exists. Sets ExportFolder. Returns false when the
// folder is missing afterwards.
bool prepareExportFolder(Declararties& s, const std::string& folderText);

struct ExportSkip {
    int index;              // list position
    std::string path;       // the entry's photo
    std::string reason;
};

struct ExportProgress {
    // Called after every copy with ExportIndex/ExportTotal set; may repaint and process events.
    std::function<void(const Declararties&)> afterCopy;
    // The base name, read anew for every entry.
    std::function<std::string()> baseName;
};

// The width of the filled bar after a copy: Round(index * (fullWidth - 1) / total) + 1, ties to even.
int progressBarWidth(int index, int fullWidth, long total);

// Exports every entry into s.ExportFolder. Returns the entries it skipped (none when all were written).
std::vector<ExportSkip> exportProject(Declararties& s, const ExportProgress& progress);

}  // namespace kavelora

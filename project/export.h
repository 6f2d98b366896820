// The export of the ordered project as numbered copies with corrected timestamps.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "project/project.h"

namespace kavelora {

// Takes the folder text of the export folder browser: one trailing "/" or "\" dropped, the folder
// created (one level) when nothing of that name exists. Returns the folder, or empty when there is no
// folder of that name afterwards (an empty text, a missing parent, a file of that name): the caller
// then exports nothing.
std::string prepareExportFolder(const std::string& folderText);

struct ExportOptions {
    std::string folder;    // as prepareExportFolder returns it
    std::string baseName;
    bool skipExisting = false;  // leave a file already at a copy's name as it is (that entry is skipped)
    bool dryRun = false;        // check and plan every copy as the real run does, write nothing
    bool setMtime = false;      // each copy's modification time becomes its corrected capture time, as
                                // an instant: on the zone written, else the photo's own offset, else the
                                // project's zone; a clip's own UTC time
};

struct ExportSkip {
    int index;              // list position
    std::string path;       // the entry's photo
    std::string reason;
};

struct ExportCopy {
    int index;              // list position
    std::string dest;       // the copy's path
};

struct ExportReport {
    int copied = 0;
    std::vector<ExportCopy> copies;  // each copy made (in a dry run: each that would be made), in list order
    std::vector<ExportSkip> skipped;
    bool cancelled = false;   // stopped by the cancel flag after the copy in hand
    bool outOfSpace = false;  // stopped at the first copy that did not fit on the disk; no copy after it kept
    int stoppedAt = -1;       // list position of the first entry not done when stopped (cancelled or out of space)
};

struct ExportProgress {
    // Called after every entry with the number of entries done and the total.
    std::function<void(int done, int total)> afterCopy;
    // Set from anywhere to stop the export after the copy in hand.
    const std::atomic<bool>* cancel = nullptr;
};

// The width of the filled bar after a copy: Round(index * (fullWidth - 1) / total) + 1, ties to even.
int progressBarWidth(int index, int fullWidth, long total);

// The copy name of the entry at list position index: folder + "/" + base + 4-digit number + the
// source's extension in upper case (".JPG" for a JPEG, and without a source).
std::string exportCopyPath(const std::string& folder, const std::string& baseName, int index,
                           const std::string& source = {});

// The copy names the export would take that a file (or link) already holds, in list order, the copies
// of sidecars (XMP) included. The export replaces them (through a temporary, never writing through),
// so its caller asks first.
std::vector<std::string> existingCopyNames(const Project& project, const ExportOptions& options);

// Exports every entry, in list order, into options.folder: a copy of its photo with both dates set to
// the entry's corrected timestamp (a photo without a real original date is copied as it is), no backup
// copies. Each copy is written under a temporary name in the folder and renamed into place, so a file
// or hard link standing at the copy's name is replaced, never written through; it gets the source's
// permission bits plus owner write, less the umask. An entry is skipped, with its reason in the report,
// when its photo is missing or unreadable, when its copy would land on the photo of any project entry,
// when the base name holds a "/", when a file stands at its name or at that of one of its sidecars'
// copies and options.skipExisting is set, or when the copy cannot be written. Temporaries of this
// export's copies that a killed export left in the folder (where the file system gives a temporary a
// name) are removed first. The first copy that does not fit on the disk stops the export: no
// copy after it is kept, so the copies are numbered 1 to k without a gap (less entries skipped), and
// no temporary is left behind.
ExportReport exportProject(const Project& project, const ExportOptions& options, const ExportProgress& progress = {});

}  // namespace kavelora

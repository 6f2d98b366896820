#include "project/export.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>

#include "core/fileio.h"
#include "metadata/exif_reader.h"
#include "metadata/timestamp_writer.h"
#include "metadata/timestamps.h"
#include "project/sets.h"

namespace kavelora {

namespace {

// A write refused for lack of access is tried this many times before the entry is skipped.
constexpr int WriteAttempts = 3;

using FileId = std::pair<dev_t, ino_t>;

// A file that no one may write: without any write permission bit. The system lets the super-user
// write there anyway, so the bits are looked at rather than left to the write.
bool isReadOnly(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

// Why the copy of one entry could not be made; empty when it was made and its timestamps written.
std::string exportEntry(Declararties& s, int i, const std::string& baseName, const std::set<FileId>& sources) {
    const ProjectEntry& e = s.ProjectTable[static_cast<std::size_t>(i)];
    if (baseName.find('/') != std::string::npos) return "the base name holds a \"/\"";

    struct stat src {};
    if (::stat(e.ProjectPath.c_str(), &src) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? "the photo is missing"
                                                   : std::string("the photo cannot be read: ") + std::strerror(errno);
    }
    if (!S_ISREG(src.st_mode)) return "the photo is not a file";

    const std::string dest = exportCopyPath(s.ExportFolder, baseName, i);
    struct stat there {};
    const bool present = ::lstat(dest.c_str(), &there) == 0;
    if (present) {
        if (S_ISLNK(there.st_mode)) return "a symbolic link stands at " + dest;
        if (S_ISDIR(there.st_mode)) return "a folder stands at " + dest;
        if (sources.count({there.st_dev, there.st_ino}))
            return dest + " is the photo of a project entry and is left as it is";
    }

    bool copied = false;
    bool readOnly = false;
    for (int attempt = 0; attempt < WriteAttempts && !copied; ++attempt) {
        struct stat cur {};
        const bool exists = attempt == 0 ? present : ::stat(dest.c_str(), &cur) == 0;
        readOnly = exists && isReadOnly(attempt == 0 ? there : cur);
        if (!readOnly) copied = copyFile(e.ProjectPath, dest);
    }
    if (readOnly) return "a read-only file stands at " + dest;
    if (!copied) return "the copy " + dest + " cannot be written";

    s.CurrentPhotoPath = dest;
    readExif(s, dest);
    s.SelectedSet = entrySetNumber(e);
    const std::string stored = std::string(1, '\0') + correctedTimestamp(s, i);
    s.ExifFields.DateTimeOriginal = stored;
    s.ExifFields.DateTimeDigitized = stored;

    bool written = false;
    for (int attempt = 0; attempt < WriteAttempts && !written; ++attempt) {
        std::string target;
        written = writeTimestamps(s, target);
    }
    if (!written) return "the timestamps of the copy " + dest + " cannot be written";
    return {};
}

}  // namespace

bool prepareExportFolder(Declararties& s, const std::string& folderText) {
    s.ExportFolder = folderText;
    if (!s.ExportFolder.empty() && (s.ExportFolder.back() == '/' || s.ExportFolder.back() == '\\'))
        s.ExportFolder.pop_back();
    if (s.ExportFolder.empty()) return false;
    if (!fileExists(s.ExportFolder)) ::mkdir(s.ExportFolder.c_str(), 0777);
    return isDirectory(s.ExportFolder);
}

int progressBarWidth(int index, int fullWidth, long total) {
    if (total <= 0) return 1;
    const double share = static_cast<double>(index) * (fullWidth - 1) / static_cast<double>(total);
    return static_cast<int>(std::nearbyint(share)) + 1;  // the default rounding mode: ties to even
}

std::string exportCopyPath(const std::string& folder, const std::string& baseName, int index) {
    return folder + "/" + baseName + padNumber(index + 1, 4) + ".JPG";
}

std::vector<ExportSkip> exportProject(Declararties& s, const ExportProgress& progress) {
    s.ExportTotal = s.EntryCount();
    s.ExportActive = true;

    // Every project photo, by device and inode, so that no copy lands on one, whatever its name.
    std::set<FileId> sources;
    for (const auto& e : s.ProjectTable) {
        struct stat st {};
        if (::stat(e.ProjectPath.c_str(), &st) == 0) sources.insert({st.st_dev, st.st_ino});
    }

    std::vector<ExportSkip> skipped;
    for (int i = 0; i < s.ExportTotal && i < s.EntryCount(); ++i) {
        s.ExportIndex = i;
        const std::string base = progress.baseName ? progress.baseName() : std::string();
        std::string reason = exportEntry(s, i, base, sources);
        if (!reason.empty())
            skipped.push_back({i, s.ProjectTable[static_cast<std::size_t>(i)].ProjectPath, std::move(reason)});
        if (progress.afterCopy) progress.afterCopy(s);
    }

    s.ExportActive = false;
    return skipped;
}

}  // namespace kavelora

#include "project/export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>

#include "core/fileio.h"
#include "core/parallel_reads.h"
#include "metadata/exif_reader.h"
#include "metadata/file_types.h"
#include "metadata/timestamp_writer.h"
#include "metadata/timestamps.h"
#include "project/sets.h"

namespace kavelora {

namespace {

using FileId = std::pair<dev_t, ino_t>;

struct Closer {
    int fd;
    ~Closer() {
        if (fd >= 0) ::close(fd);
    }
};

// The name of a sidecar's copy beside the copy dest of source, in the sidecar's own style: "dest.xmp"
// for "source.xmp", the copy's base name for a raw file's "base.xmp".
std::string sidecarCopyPath(const std::string& sidecar, const std::string& source, const std::string& dest) {
    const std::string ext = sidecar.substr(sidecar.size() - 4);  // ".xmp" as the sidecar spells it
    if (sidecar.size() == source.size() + 4 && sidecar.compare(0, source.size(), source) == 0) return dest + ext;
    const auto dot = dest.rfind('.');
    return (dot == std::string::npos ? dest : dest.substr(0, dot)) + ext;
}

// Writes a sidecar's copy, its dates changed by change, under a temporary name renamed into place.
std::string copySidecar(const Sidecar& side, const std::string& to, const TimestampChange& change, mode_t umaskBits) {
    std::string why;
    const std::vector<BytePatch> patches = sidecarPatches(side, change, why);
    if (!why.empty()) return "the sidecar " + side.path + " cannot be corrected: " + why;
    const int in = ::open(side.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) return "the sidecar " + side.path + " cannot be read: " + std::strerror(errno);
    Closer closeIn{in};
    struct stat src {};
    if (::fstat(in, &src) != 0 || !S_ISREG(src.st_mode)) return "the sidecar " + side.path + " is not a file";
    std::string name = to + ".tmp-XXXXXX";
    const int out = ::mkstemp(name.data());
    if (out < 0) return "the copy " + to + " cannot be written: " + std::strerror(errno);
    bool ok = ::fchmod(out, ((src.st_mode & 0777) | S_IWUSR) & ~umaskBits) == 0 &&
              copyPatched(in, out, static_cast<std::uint64_t>(src.st_size), patches);
    const int err = errno;
    if (::close(out) != 0) ok = false;
    if (ok) ok = ::rename(name.c_str(), to.c_str()) == 0;
    if (!ok) {
        ::unlink(name.c_str());
        return "the copy " + to + " cannot be written: " + std::strerror(err ? err : errno);
    }
    return {};
}

// Why the copy of one entry could not be made; empty when it was made with its dates.
std::string exportEntry(const Project& project, int i, const ExportOptions& options, const std::set<FileId>& sources,
                        mode_t umaskBits) {
    const ProjectEntry& e = project.ProjectTable[static_cast<std::size_t>(i)];
    if (options.baseName.find('/') != std::string::npos) return "the base name holds a \"/\"";

    const int in = ::open(e.ProjectPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) {
        return errno == ENOENT || errno == ENOTDIR ? "the photo is missing"
                                                   : std::string("the photo cannot be read: ") + std::strerror(errno);
    }
    Closer closeIn{in};
    struct stat src {};
    if (::fstat(in, &src) != 0 || !S_ISREG(src.st_mode)) return "the photo is not a file";

    const std::string dest = exportCopyPath(options.folder, options.baseName, i, e.ProjectPath);
    struct stat there {};
    if (::lstat(dest.c_str(), &there) == 0) {
        if (S_ISDIR(there.st_mode)) return "a folder stands at " + dest;
        if (sources.count({there.st_dev, there.st_ino}))
            return dest + " is the photo of a project entry and is left as it is";
    }

    // The dates go in on the way: both become the entry's corrected timestamp, read from the very
    // file that is copied. A photo without a real original date has nothing to correct.
    const PhotoMetadata meta = readExifFrom(in, e.ProjectPath);
    std::vector<BytePatch> patches;
    TimestampChange change;
    if (meta.has(ExifOriginal) && isRealTimestamp(meta.fields.DateTimeOriginal) && isRealTimestamp(e.ProjectDate)) {
        const std::string t = correctedTimestamp(project, i);
        change = {t, t};
        std::string why;
        patches = datePatches(meta, change, why);
        if (!why.empty()) return "the dates of " + e.ProjectPath + " cannot be set: " + why;
    }

    std::string name = dest + ".tmp-XXXXXX";
    const int out = ::mkstemp(name.data());
    if (out < 0) return "the copy " + dest + " cannot be written: " + std::strerror(errno);
    bool ok = ::fchmod(out, ((src.st_mode & 0777) | S_IWUSR) & ~umaskBits) == 0 &&
              copyPatched(in, out, static_cast<std::uint64_t>(src.st_size), patches);
    const int err = errno;
    if (::close(out) != 0) ok = false;
    if (ok) ok = ::rename(name.c_str(), dest.c_str()) == 0;
    if (!ok) {
        ::unlink(name.c_str());
        return "the copy " + dest + " cannot be written: " + std::strerror(err ? err : errno);
    }
    // The sidecars go along under the copy's name.
    for (const Sidecar& side : meta.sidecars) {
        const std::string why = copySidecar(side, sidecarCopyPath(side.path, e.ProjectPath, dest), change, umaskBits);
        if (!why.empty()) return why;
    }
    return {};
}

}  // namespace

std::string prepareExportFolder(const std::string& folderText) {
    std::string folder = folderText;
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    if (folder.empty()) return {};
    if (!fileExists(folder)) ::mkdir(folder.c_str(), 0777);
    return isDirectory(folder) ? folder : std::string();
}

int progressBarWidth(int index, int fullWidth, long total) {
    if (total <= 0) return 1;
    const double share = static_cast<double>(index) * (fullWidth - 1) / static_cast<double>(total);
    return static_cast<int>(std::nearbyint(share)) + 1;  // the default rounding mode: ties to even
}

std::string exportCopyPath(const std::string& folder, const std::string& baseName, int index, const std::string& source) {
    return folder + "/" + baseName + padNumber(index + 1, 4) + (source.empty() ? ".JPG" : copyExtension(source));
}

ExportReport exportProject(const Project& project, const ExportOptions& options, const ExportProgress& progress) {
    ExportReport report;
    const int total = project.EntryCount();

    // Every project photo, by device and inode, so that no copy lands on one, whatever its name.
    std::set<FileId> sources;
    for (const auto& e : project.ProjectTable) {
        struct stat st {};
        if (::stat(e.ProjectPath.c_str(), &st) == 0) sources.insert({st.st_dev, st.st_ino});
    }
    const mode_t umaskBits = ::umask(0);
    ::umask(umaskBits);

    // Several entries are copied at once, each whole (read, patch, write, rename) on one thread: the
    // reads of the photos keep the storage busy while the results are reported in list order. Cancel
    // lets the copies in hand finish, and starts no other.
    WorkControl control;
    control.cancel = progress.cancel;
    const std::size_t done = forEachInOrder<std::string>(
        static_cast<std::size_t>(total),
        [&](std::size_t i) { return exportEntry(project, static_cast<int>(i), options, sources, umaskBits); },
        [&](std::size_t i, std::string&& reason) {
            if (reason.empty())
                ++report.copied;
            else
                report.skipped.push_back({static_cast<int>(i), project.ProjectTable[i].ProjectPath, std::move(reason)});
            if (progress.afterCopy) progress.afterCopy(static_cast<int>(i) + 1, total);
        },
        control);
    report.cancelled = done < static_cast<std::size_t>(total);
    return report;
}

}  // namespace kavelora

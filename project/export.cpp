#include "project/export.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "core/fileio.h"
#include "core/parallel_reads.h"
#include "metadata/exif_reader.h"
#include "metadata/file_types.h"
#include "metadata/quicktime_dates.h"
#include "metadata/timestamp_writer.h"
#include "metadata/timestamps.h"
#include "metadata/write_intent.h"
#include "project/sets.h"
#include "project/trip_zone.h"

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

// Writes a copy of the open file in (size bytes) with the patches put in on the way, named dest only
// once it is whole (a crash leaves nothing), with mode as given to open (the umask applies). 0 when
// the copy is made, else the error.
int writeCopy(int in, std::uint64_t size, const std::vector<BytePatch>& patches, const std::string& dest, mode_t mode) {
    const auto slash = dest.rfind('/');
    std::string temp;
    const int out = createUnnamed(dest.substr(0, slash), dest.substr(slash + 1), mode, temp);
    if (out < 0) return errno;
    int err = 0;
    if (!copyPatched(in, out, size, patches)) {
        err = errno != 0 ? errno : EIO;
        if (!temp.empty()) ::unlink(temp.c_str());
    } else if (!linkFile(out, temp, dest)) {
        err = errno;
    }
    if (::close(out) != 0 && err == 0) {
        err = errno;
        ::unlink(dest.c_str());
    }
    return err;
}

// Writes a sidecar's copy, its dates changed by change.
std::string copySidecar(const Sidecar& side, const std::string& to, const TimestampChange& change) {
    std::string why;
    const std::vector<BytePatch> patches = sidecarPatches(side, change, why);
    if (!why.empty()) return "the sidecar " + side.path + " cannot be corrected: " + why;
    const int in = ::open(side.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) return "the sidecar " + side.path + " cannot be read: " + std::strerror(errno);
    Closer closeIn{in};
    struct stat src {};
    if (::fstat(in, &src) != 0 || !S_ISREG(src.st_mode)) return "the sidecar " + side.path + " is not a file";
    if (const int err = writeCopy(in, static_cast<std::uint64_t>(src.st_size), patches, to, (src.st_mode & 0777) | S_IWUSR))
        return "the copy " + to + " cannot be written: " + std::strerror(err);
    return {};
}

// Why a copy may not be written at dest, where something stands: a folder, a project photo (never
// replaced), or a file that is to be left as it is. Empty when the name is free or may be replaced.
std::string blockedAt(const std::string& dest, const std::set<FileId>& sources, bool skipExisting) {
    struct stat there {};
    if (::lstat(dest.c_str(), &there) != 0) return {};
    if (S_ISDIR(there.st_mode)) return "a folder stands at " + dest;
    if (sources.count({there.st_dev, there.st_ino})) return dest + " is the photo of a project entry and is left as it is";
    if (skipExisting) return "a file stands at " + dest + " and is left as it is";
    return {};
}

// The sidecars of a photo as the export finds them, without reading the photo when no file of a
// sidecar's name stands in its folder (xmpNames: the ".xmp"/".XMP" names of each folder, listed once).
std::vector<std::string> sidecarsOf(const std::string& source, std::map<std::string, std::set<std::string>>& xmpNames) {
    const auto slash = source.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : source.substr(0, slash);
    const std::string name = slash == std::string::npos ? source : source.substr(slash + 1);
    auto [at, fresh] = xmpNames.try_emplace(folder);
    if (fresh) {
        if (DIR* dir = ::opendir(folder.c_str())) {
            while (const dirent* e = ::readdir(dir)) {
                const std::string n = e->d_name;
                if (n.size() > 4 && (n.compare(n.size() - 4, 4, ".xmp") == 0 || n.compare(n.size() - 4, 4, ".XMP") == 0))
                    at->second.insert(n);
            }
            ::closedir(dir);
        }
    }
    const auto dot = name.rfind('.');
    const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    bool any = false;
    for (const std::string& n : {name + ".xmp", name + ".XMP", base + ".xmp", base + ".XMP"}) any = any || at->second.count(n) > 0;
    std::vector<std::string> found;
    if (!any) return found;
    for (const Sidecar& side : readExif(source).sidecars) found.push_back(side.path);
    return found;
}

// Whether name is that of a temporary of this export's copies, "BASENNNN.EXT" (a sidecar's copy:
// "BASENNNN.EXT.xmp" or "BASENNNN.xmp") before its ".tmp-XXXXXX".
bool isCopyName(const std::string& name, const std::string& baseName) {
    if (name.compare(0, baseName.size(), baseName) != 0) return false;
    std::size_t at = baseName.size(), digits = 0;
    while (at < name.size() && std::isdigit(static_cast<unsigned char>(name[at]))) ++at, ++digits;
    if (digits < 4) return false;
    int extensions = 0;
    while (at < name.size()) {
        if (name[at] != '.' || ++extensions > 2) return false;
        const std::size_t from = ++at;
        while (at < name.size() && std::isalnum(static_cast<unsigned char>(name[at]))) ++at;
        if (at == from) return false;
    }
    return extensions > 0;
}

// A clip's entry holds its date as shown when it was added: the movie's UTC time on some zone. That
// zone is the stored date less the clip's UTC time, whatever machine reads it now, so the clip is shown
// on it again: the entry's date comes back exactly, and its corrected date goes back to UTC on the same
// zone. When the project's zone was never set and that zone is this machine's offset at the clip's
// date, the entry was shown on this machine's clock, and a corrected date is turned back on the
// machine's offset at the new date (across a daylight-saving change, as a photo's date text reads).
void showClipAsEntered(const Project& project, const ProjectEntry& e, PhotoMetadata& meta) {
    if (!meta.clip.present || meta.clip.appleText) return;
    const auto entered = timestampSeconds(e.ProjectDate);
    if (!entered) return;
    const std::int64_t zone = *entered - meta.clip.utc;
    if (zone < INT32_MIN || zone > INT32_MAX) return;
    if (project.Zone.empty() && zone == machineZoneAt(meta.clip.utc)) return;
    showClipOnZone(meta, static_cast<std::int32_t>(zone));
}

struct EntryOutcome {
    std::string reason;  // why the copy was not made; empty when it was (or, in a dry run, would be)
    std::string dest;
    bool noSpace = false;
};

// The copy of one entry: everything a real run checks and plans, then (unless a dry run) the write.
EntryOutcome exportEntry(const Project& project, int i, const ExportOptions& options, const std::set<FileId>& sources,
                         std::optional<std::int32_t> tripOffset) {
    EntryOutcome o;
    const ProjectEntry& e = project.ProjectTable[static_cast<std::size_t>(i)];
    if (options.baseName.find('/') != std::string::npos) {
        o.reason = "the base name holds a \"/\"";
        return o;
    }
    // A write of the photo cut off by a crash is finished before it is copied. Its record lies beside
    // the file itself: a symbolic link (which O_NOFOLLOW refuses) is followed to it first.
    int in = ::open(e.ProjectPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (in < 0 && errno == ELOOP) {
        finishInterruptedWrite(e.ProjectPath);
        in = ::open(e.ProjectPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } else if (in >= 0 && interruptedWriteBeside(e.ProjectPath)) {
        finishInterruptedWrite(e.ProjectPath);
    }
    if (in < 0) {
        o.reason = errno == ENOENT || errno == ENOTDIR ? "the photo is missing"
                                                       : std::string("the photo cannot be read: ") + std::strerror(errno);
        return o;
    }
    Closer closeIn{in};
    struct stat src {};
    if (::fstat(in, &src) != 0 || !S_ISREG(src.st_mode)) {
        o.reason = "the photo is not a file";
        return o;
    }

    o.dest = exportCopyPath(options.folder, options.baseName, i, e.ProjectPath);
    o.reason = blockedAt(o.dest, sources, options.skipExisting);
    if (!o.reason.empty()) return o;

    // The dates go in on the way: both become the entry's corrected timestamp, read from the very
    // file that is copied. A photo without a real original date has nothing to correct.
    // A project whose zone was set writes it into the offsets the photo has.
    PhotoMetadata meta = readExifFrom(in, e.ProjectPath);
    std::vector<BytePatch> patches;
    TimestampChange change;
    change.zone = project.Zone;
    if (meta.has(ExifOriginal) && isRealTimestamp(meta.fields.DateTimeOriginal) && isRealTimestamp(e.ProjectDate)) {
        showClipAsEntered(project, e, meta);
        const std::string t = correctedTimestamp(project, i);
        change.original = change.digitized = t;
    }
    {
        std::string why;
        patches = datePatches(meta, change, why);
        if (!why.empty()) {
            o.reason = "the dates of " + e.ProjectPath + " cannot be set: " + why;
            return o;
        }
    }
    // The sidecars go along under the copy's name, each name checked as the photo's copy's is, and
    // planned as the real run plans them, before anything is written.
    for (const Sidecar& side : meta.sidecars) {
        std::string why;
        sidecarPatches(side, change, why);
        if (!why.empty()) {
            o.reason = "the sidecar " + side.path + " cannot be corrected: " + why;
            return o;
        }
        o.reason = blockedAt(sidecarCopyPath(side.path, e.ProjectPath, o.dest), sources, options.skipExisting);
        if (!o.reason.empty()) return o;
    }
    if (options.dryRun) return o;

    // Its mode is the source's plus owner write, less the umask, given as it is created.
    if (const int err = writeCopy(in, static_cast<std::uint64_t>(src.st_size), patches, o.dest, (src.st_mode & 0777) | S_IWUSR)) {
        o.noSpace = err == ENOSPC || err == EDQUOT;
        o.reason = "the copy " + o.dest + " cannot be written: " + std::strerror(err);
        return o;
    }
    for (const Sidecar& side : meta.sidecars) {
        o.reason = copySidecar(side, sidecarCopyPath(side.path, e.ProjectPath, o.dest), change);
        if (!o.reason.empty()) return o;
    }
    if (options.setMtime) {
        const auto instant = captureInstant(readExif(o.dest), parseZone(project.Zone), tripOffset);
        if (instant && !setModificationTime(o.dest, *instant))
            o.reason = "the copy " + o.dest + " was made, but its file time could not be set: " + std::strerror(errno);
    }
    return o;
}

}  // namespace

std::string prepareExportFolder(const std::string& folderText) {
    std::string folder = folderText;
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    if (folder.empty()) return {};
    if (!fileExists(folder)) ::mkdir(folder.c_str(), 0777);
    return isDirectory(folder) ? folder : std::string();
}

std::vector<std::string> existingCopyNames(const Project& project, const ExportOptions& options) {
    // A project photo at a copy's name is never replaced (that entry is skipped): not the user's to decide.
    std::set<FileId> sources;
    for (const auto& e : project.ProjectTable) {
        struct stat st {};
        if (::stat(e.ProjectPath.c_str(), &st) == 0) sources.insert({st.st_dev, st.st_ino});
    }
    std::vector<std::string> names;
    std::map<std::string, std::set<std::string>> xmpNames;
    auto check = [&](const std::string& dest) {
        struct stat st {};
        if (::lstat(dest.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && !sources.count({st.st_dev, st.st_ino}))
            names.push_back(dest);
    };
    for (int i = 0; i < project.EntryCount(); ++i) {
        const std::string& source = project.ProjectTable[std::size_t(i)].ProjectPath;
        const std::string dest = exportCopyPath(options.folder, options.baseName, i, source);
        check(dest);
        for (const std::string& side : sidecarsOf(source, xmpNames)) check(sidecarCopyPath(side, source, dest));
    }
    return names;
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

    // A photo without an offset of its own has its date on the trip's zone; on the machine's clock
    // when that zone is the machine's.
    std::optional<std::int32_t> tripOffset;
    if (options.setMtime && !options.dryRun) {
        const TripZone zone = tripZone(project);
        if (zone.source != ZoneSource::Machine) tripOffset = zone.seconds;
    }

    // What killed exports left in the folder under named temporaries of this export's copies.
    if (!options.dryRun && options.baseName.find('/') == std::string::npos)
        removeLeftoverTemporaries(options.folder, "export " + options.baseName,
                                  [&options](const std::string& name) { return isCopyName(name, options.baseName); });

    // Several entries are copied at once, each whole (read, patch, write, name) on one thread: the
    // reads of the photos keep the storage busy while the results are reported in list order. Cancel
    // lets the copies in hand finish, and starts no other. A copy that finds the disk full stops the
    // export; copies after it that other threads finished meanwhile are removed again.
    std::atomic<bool> stop{false};
    WorkControl control;
    control.cancel = &stop;
    const std::size_t done = forEachInOrder<EntryOutcome>(
        static_cast<std::size_t>(total),
        [&](std::size_t i) {
            if (progress.cancel && progress.cancel->load()) stop = true;
            return exportEntry(project, static_cast<int>(i), options, sources, tripOffset);
        },
        [&](std::size_t i, EntryOutcome&& o) {
            if (report.outOfSpace) {
                if (o.reason.empty() && !options.dryRun) ::unlink(o.dest.c_str());
                return;
            }
            if (o.noSpace) {
                report.outOfSpace = true;
                report.stoppedAt = static_cast<int>(i);
                stop = true;
                return;
            }
            if (o.reason.empty()) {
                ++report.copied;
                report.copies.push_back({static_cast<int>(i), std::move(o.dest)});
            } else {
                report.skipped.push_back({static_cast<int>(i), project.ProjectTable[i].ProjectPath, std::move(o.reason)});
            }
            if (progress.afterCopy) progress.afterCopy(static_cast<int>(i) + 1, total);
            if (progress.cancel && progress.cancel->load()) stop = true;
        },
        control);
    // Copies finished out of order may have taken the space the failed one needed, and they were
    // removed again: the failed entry and those after it are tried once more, one at a time, so the
    // series is as long as the disk allows, not as long as the threads happened to leave it.
    for (int i = report.stoppedAt; report.outOfSpace && i < total; ++i) {
        if (progress.cancel && progress.cancel->load()) {
            report.outOfSpace = false;
            report.cancelled = true;
            report.stoppedAt = i;
            return report;
        }
        EntryOutcome o = exportEntry(project, i, options, sources, tripOffset);
        if (o.noSpace) {
            report.stoppedAt = i;
            return report;
        }
        if (o.reason.empty()) {
            ++report.copied;
            report.copies.push_back({i, std::move(o.dest)});
        } else {
            report.skipped.push_back({i, project.ProjectTable[std::size_t(i)].ProjectPath, std::move(o.reason)});
        }
        if (progress.afterCopy) progress.afterCopy(i + 1, total);
        if (i + 1 == total) {
            report.outOfSpace = false;
            report.stoppedAt = -1;
            return report;
        }
    }
    if (!report.outOfSpace && done < static_cast<std::size_t>(total)) {
        report.cancelled = true;
        report.stoppedAt = static_cast<int>(done);
    }
    return report;
}

}  // namespace kavelora

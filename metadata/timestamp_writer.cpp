#include "metadata/timestamp_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "metadata/exif_reader.h"

namespace kavelora {

namespace {

// Opens an existing regular file (never a folder, device or pipe, and without waiting on one);
// -1 when it cannot be opened. st receives the file's status.
int openRegular(const std::string& path, int flags, struct stat& st) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool copyData(int in, int out, std::uint64_t size, std::uint64_t from) {
    std::uint64_t done = 0;
    loff_t inPos = static_cast<loff_t>(from);  // every way below reads at this offset, not the file's position
    // The kernel copies (and may share extents) without the bytes passing through this process.
    bool tryRange = true, trySendfile = true;
    while (done < size) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, 1u << 30));
        ssize_t r = -1;
        if (tryRange) {
            r = ::copy_file_range(in, &inPos, out, nullptr, want, 0);
            if (r < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) && done == 0) {
                tryRange = false;
                continue;
            }
        } else if (trySendfile) {
            off_t at = static_cast<off_t>(inPos);
            r = ::sendfile(out, in, &at, want);
            if (r < 0 && (errno == ENOSYS || errno == EINVAL) && done == 0) {
                trySendfile = false;
                continue;
            }
        } else {
            char buf[65536];
            r = ::pread(in, buf, std::min(sizeof buf, want), static_cast<off_t>(inPos));
            if (r > 0) {
                ssize_t written = 0;
                while (written < r) {
                    const ssize_t w = ::write(out, buf + written, static_cast<std::size_t>(r - written));
                    if (w < 0 && errno == EINTR) continue;
                    if (w <= 0) return false;
                    written += w;
                }
            }
        }
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;  // error, or the source shrank while being copied
        done += static_cast<std::uint64_t>(r);
        inPos += static_cast<loff_t>(r);
    }
    return true;
}

FileIdentity identityOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

std::string last19(const std::string& stored) { return stored.size() > 19 ? stored.substr(stored.size() - 19) : stored; }

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t processUmask() {
    static const mode_t bits = [] {
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    return bits;
}

// Makes the ".old" copy of the open photo in beside it. The bytes go to a file without a name that
// then replaces the previous backup, so a copy that fails part way (a full disk) leaves the backup of
// an earlier save as it was, and a crash leaves no temporary. The copy keeps the photo's permission
// bits and times, so that putting it back gives the file as it was.
bool makeBackup(int in, const struct stat& st, const std::string& photo) {
    const std::string backup = photo + ".old";
    removeLeftoverBackupTemporaries(folderOf(photo));
    std::string temp;
    const mode_t mode = st.st_mode & 07777;
    const int out = createUnnamed(folderOf(photo), nameOf(backup), mode, temp);
    if (out < 0) return false;
    bool ok = copyData(in, out, static_cast<std::uint64_t>(st.st_size), 0);
    if (ok && (mode & processUmask()) != 0) ok = ::fchmod(out, mode) == 0;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ok = ok && ::futimens(out, times) == 0;
    if (ok) {
        ok = linkFile(out, temp, backup);
    } else if (!temp.empty()) {
        ::unlink(temp.c_str());
    }
    if (::close(out) != 0) ok = false;
    return ok;
}

// Checks the write planned for the photo open for writing in w (status st), locked and read (after the
// lock was taken when readUnderLock), and makes it ready: the backup copy, not synced. w.patches stay empty when nothing is to be put in; w.result is
// then final.
void prepareLocked(PreparedWrite& w, const struct stat& st, const WriteOptions& options, bool readUnderLock) {
    WriteResult& result = w.result;
    const PhotoMetadata& read = w.read;
    const TimestampChange& change = w.change;
    std::string why;
    std::vector<BytePatch> patches = datePatches(read, change, why);
    if (!why.empty()) {
        result.error = why;
        return;
    }
    const bool wantOriginal = !change.original.empty() && read.has(ExifOriginal);
    const bool wantDigitized = !change.digitized.empty() && read.has(ExifDigitized);
    auto hasSlot = [&](int field) {
        return std::any_of(read.dateSlots.begin(), read.dateSlots.end(), [&](const DateSlot& d) { return d.field == field; });
    };
    if ((wantOriginal && !hasSlot(ExifOriginal)) || (wantDigitized && !hasSlot(ExifDigitized))) {
        result.error = "a date of this photo lies where it cannot be written in place";
        return;
    }
    if (patches.empty()) {
        result.ok = true;
        return;
    }
    if (!(identityOf(st) == read.identity)) {
        result.error = "the photo was changed or replaced since it was read";
        return;
    }
    // What was read before the lock was taken may have been changed since; what was read under it not.
    for (const BytePatch& p : patches) {
        std::string now;
        if (!readUnderLock && (!readAt(w.fd, p.offset, p.old.size(), now) || now != p.old)) {
            result.error = "the photo no longer holds the date that was read";
            return;
        }
    }
    w.size = static_cast<std::int64_t>(st.st_size);
    w.atime = st.st_atim;
    w.mtime = st.st_mtim;
    w.keepMtime = options.keepMtime;
    if (options.keepMtime) {
        // Only the owner may set a file's times: find out before anything is written.
        const struct timespec times[2] = {w.atime, w.mtime};
        if (::futimens(w.fd, times) != 0) {
            result.error = std::string("its modification time cannot be kept (") + std::strerror(errno) +
                           "; only the photo's owner may set it); nothing was written";
            return;
        }
    }
    if (options.dryRun) {
        result.ok = true;
        result.slotsWritten = static_cast<int>(patches.size());
        return;
    }
    if (options.backup && !makeBackup(w.fd, st, w.path)) {
        result.error = std::string("the backup copy could not be made: ") + std::strerror(errno);
        return;
    }
    result.backupMade = options.backup;
    w.patches = std::move(patches);
}

IntentRecord recordOf(const PreparedWrite& w) {
    return {w.read.identity.device, w.read.identity.inode, w.size, w.patches};
}

// All patches or none: a record lets the next reader finish a write cut off part way; it goes only once
// the patches are on the storage. The photos of one folder share one record when there are several;
// where that cannot be made (another batch's record stands there, or the file system cannot make a
// file without a name), each has its own. Returns the writes whose record is made (a failed one has
// its error set) and fills batchRecords with the open batch record of each folder that has one.
std::vector<PreparedWrite*> writeRecords(const std::vector<PreparedWrite*>& live, std::map<std::string, int>& batchRecords) {
    std::map<std::string, std::vector<PreparedWrite*>> byFolder;
    for (PreparedWrite* w : live) byFolder[folderOf(w->path)].push_back(w);
    std::vector<PreparedWrite*> recorded;
    for (const auto& [folder, writes] : byFolder) {
        if (writes.size() > 1) {
            std::vector<BatchEntry> entries;
            for (const PreparedWrite* w : writes) entries.push_back({nameOf(w->path), recordOf(*w)});
            const int fd = writeBatchIntent(folder, entries);
            if (fd >= 0) {
                batchRecords[folder] = fd;
                for (PreparedWrite* w : writes) {
                    w->inBatchRecord = true;
                    recorded.push_back(w);
                }
                continue;
            }
        }
        for (PreparedWrite* w : writes)
            if (writeIntent(w->path, recordOf(*w), w->result.error, false)) recorded.push_back(w);
    }
    return recorded;
}

void dropRecord(const PreparedWrite& w) {
    if (!w.inBatchRecord) removeIntent(w.path);
}

// Puts on the storage what the photos in hand have had written so far: for a single photo its own
// files (its record and the record's name in the folder, or the photo's data), so that one save does
// not wait on all else its file system holds; for more, one syncfs per file system. Gives each photo
// 0 when it is synced, else the error.
std::vector<int> syncBatch(const std::vector<PreparedWrite*>& live, bool records) {
    std::vector<int> errs(live.size(), 0);
    if (live.size() == 1) {
        const PreparedWrite& w = *live[0];
        bool ok = records ? syncIntent(w.path) : ::fdatasync(w.fd) == 0;
        if (ok && records && w.result.backupMade) {
            // The backup's bytes too: the record may finish the write, and the original is then only there.
            const int old = ::open((w.path + ".old").c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
            ok = old >= 0 && ::fdatasync(old) == 0;
            if (old >= 0) ::close(old);
        }
        if (!ok) errs[0] = errno != 0 ? errno : EIO;
        return errs;
    }
    // The record and the backup lie beside the photo, on its file system.
    std::map<std::uint64_t, int> synced;
    for (std::size_t i = 0; i < live.size(); ++i) {
        const auto [at, fresh] = synced.emplace(live[i]->read.identity.device, 0);
        if (fresh && ::syncfs(live[i]->fd) != 0) at->second = errno != 0 ? errno : EIO;
        errs[i] = at->second;
    }
    return errs;
}

// The photo in w holds its new bytes on the storage: its time is given back when asked, its record
// goes, and what was written is read back through the same descriptor.
void finishWritten(PreparedWrite& w) {
    WriteResult& result = w.result;
    if (w.keepMtime) {
        const struct timespec times[2] = {w.atime, w.mtime};
        if (::futimens(w.fd, times) != 0)
            result.error = std::string("the dates were written, but the modification time could not be kept: ") +
                           std::strerror(errno);
    }
    dropRecord(w);
    result.slotsWritten = static_cast<int>(w.patches.size());
    if (!result.error.empty()) return;

    // Every patched place holds its new bytes, and every changed date shows what was meant. A clip's
    // time shown in the machine's zone may land on the other side of a daylight-saving change (its
    // fields keep the offset they were read with), so for clips the bytes are the proof.
    std::string differs;
    for (const BytePatch& p : w.patches) {
        std::string got;
        if (!readAt(w.fd, p.offset, p.bytes.size(), got) || got != p.bytes) {
            differs = "a written date does not read back as written";
            break;
        }
    }
    const bool wantOriginal = !w.change.original.empty() && w.read.has(ExifOriginal);
    const bool wantDigitized = !w.change.digitized.empty() && w.read.has(ExifDigitized);
    if (differs.empty() && w.read.type != FileType::QuickTime) {
        const PhotoMetadata after = readExifFrom(w.fd, {});  // without a path: its sidecars are not looked for
        auto compare = [&](bool wanted, const std::string& stored, const std::string& meant, const char* what) {
            if (!wanted || last19(stored) == meant) return;
            differs += (differs.empty() ? "" : "; ") + std::string("the ") + what + " date reads back as " + last19(stored);
        };
        compare(wantOriginal, after.fields.DateTimeOriginal, w.change.original, "original");
        compare(wantDigitized, after.fields.DateTimeDigitized, w.change.digitized, "digitized");
    }
    if (!differs.empty()) {
        result.error = differs + (result.backupMade ? " (the backup copy is kept)" : "");
        return;
    }
    result.ok = true;
}

// Opens path for writing and takes its lock; -1 with result filled when that fails.
int openLocked(const std::string& path, const WriteOptions& options, struct stat& st, WriteResult& result) {
    const int fd = openRegular(path, options.dryRun ? O_RDONLY : O_RDWR, st);
    if (fd < 0) {
        result.error = std::string("the photo cannot be opened for writing: ") + std::strerror(errno);
        return -1;
    }
    if (options.dryRun) return fd;
    switch (lockForWrite(fd, options.lockWaitMs, options.stop)) {
    case LockStatus::Locked:
        result.finished = finishInterruptedWriteLocked(fd, path);
        if (!result.finished.empty() && ::fstat(fd, &st) != 0) break;
        return fd;
    case LockStatus::Busy:
        result.busy = true;
        result.error = "busy: another program is writing it";
        break;
    case LockStatus::Stopped: result.error = "stopped while waiting for another program to finish with it"; break;
    case LockStatus::Failed: result.error = std::string("the photo cannot be locked: ") + std::strerror(errno); break;
    }
    ::close(fd);
    return -1;
}

}  // namespace

int createUnnamed(const std::string& folder, const std::string& nameHint, mode_t mode, std::string& tempName) {
    tempName.clear();
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) return -1;
    tempName = folder + "/" + nameHint + ".tmp-XXXXXX";
    const int named = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (named < 0) {
        tempName.clear();
        return -1;
    }
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(named, F_OFD_SETLK, &lock) != 0 || ::fchmod(named, mode & ~processUmask()) != 0) {
        const int err = errno;
        ::close(named);
        ::unlink(tempName.c_str());
        tempName.clear();
        errno = err;
        return -1;
    }
    return named;
}

void removeLeftoverTemporaries(const std::string& folder, const std::string& kind,
                               const std::function<bool(const std::string& name)>& ours) {
    static std::mutex guard;
    static std::set<std::string> done;
    {
        const std::lock_guard<std::mutex> lock(guard);
        if (!done.insert(kind + '\0' + folder).second) return;
    }
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const std::string_view marker = ".tmp-";
    auto mkstempLetters = [](std::string_view s) {
        return s.size() == 6 && std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
    };
    std::vector<std::string> found;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() < marker.size() + 6 || name.compare(name.size() - 6 - marker.size(), marker.size(), marker) != 0) continue;
        if (!mkstempLetters(std::string_view(name).substr(name.size() - 6))) continue;
        if (ours(name.substr(0, name.size() - 6 - marker.size()))) found.push_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : found) {
        const std::string path = folder + "/" + name;
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st {}, named {};
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        // Held by a live writer, or not this user's: not a leftover to remove.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && ::fcntl(fd, F_OFD_SETLK, &lock) == 0 &&
            ::lstat(path.c_str(), &named) == 0 && named.st_dev == st.st_dev && named.st_ino == st.st_ino)
            ::unlink(path.c_str());
        ::close(fd);
    }
}

void removeLeftoverBackupTemporaries(const std::string& folder) {
    removeLeftoverTemporaries(folder, "backup", [&folder](const std::string& name) {
        if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".old") != 0) return false;
        struct stat photo {};
        return ::lstat((folder + "/" + name.substr(0, name.size() - 4)).c_str(), &photo) == 0 && S_ISREG(photo.st_mode);
    });
}

bool linkFile(int fd, const std::string& tempName, const std::string& dest) {
    if (!tempName.empty()) {
        if (::rename(tempName.c_str(), dest.c_str()) == 0) return true;
        const int err = errno;
        ::unlink(tempName.c_str());
        errno = err;
        return false;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, dest.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno != EEXIST) return false;
        // What stands there is replaced: its name goes, and the new file takes it.
        struct stat there {};
        if (::lstat(dest.c_str(), &there) == 0 && S_ISDIR(there.st_mode)) {
            errno = EISDIR;
            return false;
        }
        if (::unlink(dest.c_str()) != 0 && errno != ENOENT) return false;
    }
    errno = EEXIST;
    return false;
}

bool copyPatched(int in, int out, std::uint64_t size, const std::vector<BytePatch>& patches) {
    for (const BytePatch& p : patches)
        if (p.offset < 0 || p.bytes.size() > size || static_cast<std::uint64_t>(p.offset) > size - p.bytes.size())
            return false;
    // The kernel copies the whole file (sharing extents where it can); the few patched bytes then go
    // into the copy through the same descriptor, so the copy is never opened or read a second time.
    if (!copyData(in, out, size, 0)) return false;
    return applyPatches(out, size, patches);
}

WriteResult writeTimestamps(const std::string& path, const PhotoMetadata& read, const TimestampChange& change,
                            const WriteOptions& options) {
    std::vector<PreparedWrite> batch(1);
    PreparedWrite& w = batch[0];
    if (!read.readable) {
        w.result.error = "the photo could not be read";
        return w.result;
    }
    w.path = path;
    struct stat st {};
    w.fd = openLocked(path, options, st, w.result);
    if (w.fd < 0) return w.result;
    w.read = read;
    w.change = change;
    prepareLocked(w, st, options, false);
    commitUpdates(batch);
    return w.result;
}

PreparedWrite prepareUpdate(const std::string& given, const ChangePlan& plan, const WriteOptions& options) {
    PreparedWrite w;
    w.path = given;
    struct stat ls {};
    if (::lstat(given.c_str(), &ls) == 0 && S_ISLNK(ls.st_mode)) {
        if (char* real = ::realpath(given.c_str(), nullptr)) {
            w.path = real;
            std::free(real);
        }
    }
    struct stat st {};
    w.fd = openLocked(w.path, options, st, w.result);
    if (w.fd < 0) return w;
    w.read = readExifFrom(w.fd, given);
    if (!w.read.readable) {
        w.result.error = "the photo could not be read";
    } else if (const std::optional<TimestampChange> change = plan(w.read)) {
        w.change = *change;
        prepareLocked(w, st, options, true);
    } else {
        w.result.ok = true;
    }
    return w;
}

void commitUpdates(std::vector<PreparedWrite>& batch) {
    std::vector<PreparedWrite*> live;
    for (PreparedWrite& w : batch)
        if (w.fd >= 0 && !w.patches.empty()) live.push_back(&w);

    // The records (and the backups) on the storage before any photo changes.
    std::map<std::string, int> batchRecords;
    std::set<std::string> keep;  // folders whose batch record must outlive this run
    const std::vector<PreparedWrite*> recorded = writeRecords(live, batchRecords);
    std::vector<int> errs = syncBatch(recorded, true);
    std::vector<PreparedWrite*> ready;
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        if (errs[i] == 0) {
            ready.push_back(recorded[i]);
            continue;
        }
        recorded[i]->result.error = std::string("the record of the write cannot be made beside the photo: ") + std::strerror(errs[i]);
        dropRecord(*recorded[i]);
    }

    std::vector<int> failed(ready.size(), 0);
    for (std::size_t i = 0; i < ready.size(); ++i)
        if (!applyPatches(ready[i]->fd, static_cast<std::uint64_t>(ready[i]->size), ready[i]->patches))
            failed[i] = errno != 0 ? errno : EIO;
    errs = syncBatch(ready, false);
    for (std::size_t i = 0; i < ready.size(); ++i) {
        PreparedWrite& w = *ready[i];
        const int err = failed[i] != 0 ? failed[i] : errs[i];
        if (err == 0) {
            finishWritten(w);
            continue;
        }
        // Put back what may have gone in; the record stays when even that fails, for the next reader.
        if (applyPatches(w.fd, static_cast<std::uint64_t>(w.size), w.patches, true) && ::fdatasync(w.fd) == 0)
            dropRecord(w);
        else if (w.inBatchRecord)
            keep.insert(folderOf(w.path));
        w.result.error = std::string("the photo could not be written: ") + std::strerror(err);
    }
    for (const auto& [folder, fd] : batchRecords) {
        if (keep.count(folder)) ::close(fd);
        else removeBatchIntent(folder, fd);
    }

    for (PreparedWrite& w : batch) {
        if (w.fd < 0) continue;
        if (::close(w.fd) != 0 && w.result.ok && w.result.slotsWritten > 0) {
            w.result.ok = false;
            w.result.error = std::string("the photo could not be written: ") + std::strerror(errno);
        }
        w.fd = -1;
    }
}

WriteResult updateTimestamps(const std::string& given, const ChangePlan& plan, const WriteOptions& options,
                             PhotoMetadata* readOut) {
    std::vector<PreparedWrite> batch;
    batch.push_back(prepareUpdate(given, plan, options));
    commitUpdates(batch);
    if (readOut) *readOut = std::move(batch[0].read);
    return batch[0].result;
}

}  // namespace kavelora

namespace kavelora {

namespace {

PhotoMetadata sidecarAsPhoto(const Sidecar& sidecar) {
    PhotoMetadata m;
    m.path = sidecar.path;
    m.identity = sidecar.identity;
    m.dateSlots = sidecar.dateSlots;
    m.readable = true;
    return m;
}

}  // namespace

std::vector<BytePatch> sidecarPatches(const Sidecar& sidecar, const TimestampChange& change, std::string& why) {
    if (!sidecar.problem.empty()) {
        why = sidecar.problem;
        return {};
    }
    return datePatches(sidecarAsPhoto(sidecar), change, why);
}

std::vector<SidecarWrite> writeSidecarTimestamps(const PhotoMetadata& read, const TimestampChange& change,
                                                 const WriteOptions& options) {
    std::vector<SidecarWrite> done;
    for (const Sidecar& sidecar : read.sidecars) {
        SidecarWrite w{sidecar.path, {}};
        if (!sidecar.problem.empty()) w.result.error = sidecar.problem;
        else w.result = writeTimestamps(sidecar.path, sidecarAsPhoto(sidecar), change, options);
        done.push_back(std::move(w));
    }
    return done;
}

}  // namespace kavelora

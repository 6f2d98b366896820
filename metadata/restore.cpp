#include "metadata/restore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "metadata/timestamp_writer.h"
#include "metadata/write_intent.h"

namespace kavelora {

namespace {

// The file a path names: a symbolic link is followed; a missing file keeps its path.
std::string realFile(const std::string& photo) {
    struct stat st {};
    if (::lstat(photo.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return photo;
    char* real = ::realpath(photo.c_str(), nullptr);
    if (!real) return photo;
    std::string out = real;
    std::free(real);
    return out;
}

bool readAll(int fd, std::int64_t offset, char* buf, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, buf + got, n - got, static_cast<off_t>(offset + static_cast<std::int64_t>(got)));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

// The byte ranges where photo and backup (of the same size) differ, as patches from the photo's bytes
// to the backup's; false when they cannot be read or differ in more than maxBytes.
bool differences(int photo, int backup, std::uint64_t size, std::vector<BytePatch>& patches, std::size_t maxBytes) {
    constexpr std::size_t Chunk = 1 << 20;
    std::vector<char> a(Chunk), b(Chunk);
    std::size_t total = 0;
    for (std::uint64_t at = 0; at < size; at += Chunk) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(Chunk, size - at));
        if (!readAll(photo, static_cast<std::int64_t>(at), a.data(), n) ||
            !readAll(backup, static_cast<std::int64_t>(at), b.data(), n))
            return false;
        for (std::size_t i = 0; i < n;) {
            if (a[i] == b[i]) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < n && a[j] != b[j]) ++j;
            total += j - i;
            if (total > maxBytes) return false;
            patches.push_back({static_cast<std::int64_t>(at + i), std::string(&a[i], j - i), std::string(&b[i], j - i)});
            i = j;
        }
    }
    return true;
}

bool copyAll(int from, int to, std::uint64_t size) {
    std::vector<char> buf(1 << 20);
    for (std::uint64_t at = 0; at < size;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), size - at));
        if (!readAll(from, static_cast<std::int64_t>(at), buf.data(), n)) return false;
        for (std::size_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(to, buf.data() + done, n - done, static_cast<off_t>(at + done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            done += static_cast<std::size_t>(w);
        }
        at += n;
    }
    return true;
}

// The restore itself, with the photo open for writing and locked, and its backup open.
void restoreLocked(int fd, int old, const struct stat& oldStat, const std::string& path, RestoreResult& r) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        r.error = std::strerror(errno);
        return;
    }
    const auto size = static_cast<std::uint64_t>(oldStat.st_size);
    std::vector<BytePatch> patches;
    if (st.st_size == oldStat.st_size && differences(fd, old, size, patches, 1 << 20)) {
        // A save changes a few dates: the same few places go back, all or none.
        if (!patches.empty()) {
            const IntentRecord record{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                                      static_cast<std::int64_t>(st.st_size), patches};
            if (!writeIntent(path, record, r.error)) return;
            if (!applyPatches(fd, size, patches) || ::fdatasync(fd) != 0) {
                r.error = std::string("the photo could not be written: ") + std::strerror(errno);
                return;  // the record stays: the next program that opens the photo finishes it
            }
            removeIntent(path);
        }
    } else {
        // Anything else is copied whole; the backup stays until the copy is complete, so a restore cut
        // off part way can be run again.
        if (::ftruncate(fd, static_cast<off_t>(size)) != 0 || !copyAll(old, fd, size) || ::fdatasync(fd) != 0) {
            r.error = std::string("the photo could not be written: ") + std::strerror(errno);
            return;
        }
    }
    const struct timespec times[2] = {oldStat.st_atim, oldStat.st_mtim};
    if (::futimens(fd, times) != 0)
        r.error = std::string("its modification time could not be put back: ") + std::strerror(errno);
    r.status = RestoreStatus::Restored;
}

}  // namespace

std::string backupPathOf(const std::string& photo) { return realFile(photo) + ".old"; }

bool hasBackup(const std::string& photo) {
    struct stat st {};
    return ::lstat(backupPathOf(photo).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

RestoreResult restorePhoto(const std::string& given) {
    RestoreResult r;
    const std::string path = realFile(given);
    r.backup = path + ".old";
    struct stat oldStat {};
    if (::lstat(r.backup.c_str(), &oldStat) != 0) {
        r.status = RestoreStatus::NoBackup;
        return r;
    }
    if (!S_ISREG(oldStat.st_mode)) {
        r.status = RestoreStatus::NotRegular;
        return r;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        // Nothing of the photo's own is left to keep: the backup takes its place.
        if (std::rename(r.backup.c_str(), path.c_str()) != 0) {
            r.error = std::strerror(errno);
            return r;
        }
        r.status = RestoreStatus::Restored;
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.status = RestoreStatus::NotRegular;
        return r;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        r.error = std::string("the photo cannot be opened for writing: ") + std::strerror(errno);
        return r;
    }
    const int old = ::open(r.backup.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (old < 0 || ::fstat(old, &oldStat) != 0) {
        r.error = std::strerror(errno);
        ::close(fd);
        if (old >= 0) ::close(old);
        return r;
    }
    switch (lockForWrite(fd, DefaultLockWaitMs)) {
    case LockStatus::Locked:
        r.finished = finishInterruptedWriteLocked(fd, path);
        if (const auto slash = path.rfind('/'); slash == std::string::npos) removeLeftoverBackupTemporaries(".");
        else removeLeftoverBackupTemporaries(slash == 0 ? "/" : path.substr(0, slash));
        restoreLocked(fd, old, oldStat, path, r);
        break;
    case LockStatus::Busy:
        r.status = RestoreStatus::Busy;
        r.error = "busy: another program is writing it";
        break;
    default: r.error = "the photo cannot be locked"; break;
    }
    ::close(old);
    if (::close(fd) != 0 && r.ok()) {
        r.status = RestoreStatus::Failed;
        r.error = std::string("the photo could not be written: ") + std::strerror(errno);
    }
    if (r.ok()) ::unlink(r.backup.c_str());
    return r;
}

}  // namespace kavelora

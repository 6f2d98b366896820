#include "metadata/write_intent.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace kavelora {

namespace {

constexpr std::int64_t MergeGap = 64 * 1024;  // patches closer than this share one write

std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const char c : bytes) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

std::string hex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        out += digits[static_cast<std::uint8_t>(c) >> 4];
        out += digits[static_cast<std::uint8_t>(c) & 15];
    }
    return out;
}

std::optional<std::string> unhex(std::string_view text) {
    if (text.size() % 2) return std::nullopt;
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int a = value(text[i]), b = value(text[i + 1]);
        if (a < 0 || b < 0) return std::nullopt;
        out += static_cast<char>(a * 16 + b);
    }
    return out;
}


bool writeAt(int fd, std::int64_t offset, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += static_cast<std::size_t>(w);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The record's name must be on the storage too before the photo changes.
void syncFolder(const std::string& photo) {
    const int dir = ::open(folderOf(photo).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

std::string readWhole(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return {};
    std::string text;
    char buf[4096];
    for (;;) {
        const ssize_t r = ::read(fd, buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0 || text.size() > (1u << 20)) break;
        text.append(buf, static_cast<std::size_t>(r));
    }
    ::close(fd);
    return text;
}

// The record's work, with the photo open for writing and locked.
std::string finishLocked(int fd, const std::string& photo) {
    const std::string recordPath = intentPathOf(photo);
    struct stat rs {};
    if (::lstat(recordPath.c_str(), &rs) != 0) return {};
    if (!S_ISREG(rs.st_mode)) return {};
    const std::optional<IntentRecord> record = decodeIntent(readWhole(recordPath));
    if (!record) {
        removeIntent(photo);
        return photo + ": removed the record of a write that was cut off before it began; the photo is as it was";
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) return photo + ": an interrupted write could not be looked at: " + std::strerror(errno);
    bool fits = static_cast<std::uint64_t>(st.st_dev) == record->device &&
                static_cast<std::uint64_t>(st.st_ino) == record->inode && st.st_size == record->size;
    int pending = 0;
    for (const BytePatch& p : record->patches) {
        if (!fits) break;
        std::string now;
        if (!readAt(fd, p.offset, p.bytes.size(), now)) fits = false;
        else if (now == p.old) ++pending;
        else if (now != p.bytes) fits = false;
    }
    if (!fits) {
        removeIntent(photo);
        return photo + ": removed the record of an interrupted write that no longer fits the file; the file is left as it is";
    }
    if (pending > 0 &&
        (!applyPatches(fd, static_cast<std::uint64_t>(st.st_size), record->patches) || ::fdatasync(fd) != 0))
        return photo + ": an interrupted write could not be finished: " + std::strerror(errno);
    removeIntent(photo);
    return photo + ": finished a write that was interrupted (" + std::to_string(pending) + " of " +
           std::to_string(record->patches.size()) + " places were still to write)";
}

}  // namespace

bool readAt(int fd, std::int64_t offset, std::size_t n, std::string& out) {
    out.assign(n, '\0');
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, out.data() + got, n - got, static_cast<off_t>(offset + static_cast<std::int64_t>(got)));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

LockStatus lockForWrite(int fd, int waitMs, const std::atomic<bool>* stop) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;  // start 0, length 0: the whole file, however long
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return LockStatus::Locked;
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) return LockStatus::Failed;
        if (stop && stop->load()) return LockStatus::Stopped;
        if (std::chrono::steady_clock::now() >= until) return LockStatus::Busy;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

std::string intentPathOf(const std::string& photo) { return photo + ".kavelora-intent"; }

std::string encodeIntent(const IntentRecord& record) {
    std::string text = "kavelora-intent 1\nfile " + std::to_string(record.device) + " " + std::to_string(record.inode) +
                       " " + std::to_string(record.size) + "\n";
    for (const BytePatch& p : record.patches)
        text += "patch " + std::to_string(p.offset) + " " + hex(p.old) + " " + hex(p.bytes) + "\n";
    char end[32];
    std::snprintf(end, sizeof end, "end %016llx\n", static_cast<unsigned long long>(fnv1a(text)));
    return text + end;
}

std::optional<IntentRecord> decodeIntent(std::string_view text) {
    const auto endAt = text.rfind("end ");
    if (endAt == std::string_view::npos || (endAt > 0 && text[endAt - 1] != '\n')) return std::nullopt;
    char sum[32];
    std::snprintf(sum, sizeof sum, "end %016llx\n", static_cast<unsigned long long>(fnv1a(text.substr(0, endAt))));
    if (text.substr(endAt) != sum) return std::nullopt;
    IntentRecord record;
    std::string_view rest = text.substr(0, endAt);
    auto nextLine = [&rest]() {
        const auto nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        return std::string(line);
    };
    if (nextLine() != "kavelora-intent 1") return std::nullopt;
    unsigned long long dev = 0, ino = 0;
    long long size = 0;
    if (std::sscanf(nextLine().c_str(), "file %llu %llu %lld", &dev, &ino, &size) != 3) return std::nullopt;
    record.device = dev;
    record.inode = ino;
    record.size = size;
    while (!rest.empty()) {
        const std::string line = nextLine();
        long long offset = 0;
        char oldHex[4096], newHex[4096];
        if (line.size() > 8000 || std::sscanf(line.c_str(), "patch %lld %4095s %4095s", &offset, oldHex, newHex) != 3)
            return std::nullopt;
        const auto o = unhex(oldHex), n = unhex(newHex);
        if (!o || !n || o->size() != n->size() || offset < 0) return std::nullopt;
        record.patches.push_back({offset, *o, *n});
    }
    return record;
}

bool writeIntent(const std::string& photo, const IntentRecord& record, std::string& error, bool sync) {
    const std::string path = intentPathOf(photo);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = std::string("the record of the write cannot be made beside the photo: ") + std::strerror(errno);
        return false;
    }
    const std::string text = encodeIntent(record);
    bool ok = writeAt(fd, 0, text) && (!sync || ::fdatasync(fd) == 0);
    const int err = errno;
    if (::close(fd) != 0) ok = false;
    if (ok && sync) {
        syncFolder(photo);
    } else if (!ok) {
        ::unlink(path.c_str());
        error = std::string("the record of the write cannot be made beside the photo: ") + std::strerror(err);
    }
    return ok;
}

bool syncIntent(const std::string& photo) {
    const int fd = ::open(intentPathOf(photo).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool ok = ::fdatasync(fd) == 0;
    const int err = errno;
    ::close(fd);
    syncFolder(photo);
    errno = err;
    return ok;
}

void removeIntent(const std::string& photo) { ::unlink(intentPathOf(photo).c_str()); }

bool applyPatches(int fd, std::uint64_t fileSize, const std::vector<BytePatch>& patches, bool undo) {
    std::vector<const BytePatch*> order;
    for (const BytePatch& p : patches) {
        if (p.offset < 0 || p.bytes.size() > fileSize || static_cast<std::uint64_t>(p.offset) > fileSize - p.bytes.size())
            return false;
        order.push_back(&p);
    }
    std::sort(order.begin(), order.end(), [](const BytePatch* a, const BytePatch* b) { return a->offset < b->offset; });
    for (std::size_t i = 0; i < order.size();) {
        // A span of patches each starting within MergeGap of the end of the one before.
        const std::int64_t start = order[i]->offset;
        std::int64_t end = start + static_cast<std::int64_t>(order[i]->bytes.size());
        std::size_t j = i + 1;
        while (j < order.size() && order[j]->offset - end <= MergeGap) {
            end = std::max(end, order[j]->offset + static_cast<std::int64_t>(order[j]->bytes.size()));
            ++j;
        }
        std::string span;
        if (j - i == 1) {
            span = undo ? order[i]->old : order[i]->bytes;
        } else {
            if (!readAt(fd, start, static_cast<std::size_t>(end - start), span)) return false;
            for (std::size_t k = i; k < j; ++k)
                span.replace(static_cast<std::size_t>(order[k]->offset - start), order[k]->bytes.size(),
                             undo ? order[k]->old : order[k]->bytes);
        }
        if (!writeAt(fd, start, span)) return false;
        i = j;
    }
    return true;
}

std::string finishInterruptedWriteLocked(int fd, const std::string& photo) { return finishLocked(fd, photo); }

std::string finishInterruptedWrite(const std::string& photo) {
    struct stat st {};
    std::string real = photo;
    if (::lstat(intentPathOf(photo).c_str(), &st) != 0) {
        // The record lies beside the file itself; a symbolic link is followed to it.
        if (::lstat(photo.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {};
        char* resolved = ::realpath(photo.c_str(), nullptr);
        if (!resolved) return {};
        real = resolved;
        std::free(resolved);
        if (::lstat(intentPathOf(real).c_str(), &st) != 0) return {};
    }
    const int fd = ::open(real.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return real + ": an interrupted write cannot be finished: " + std::strerror(errno);
    std::string note;
    switch (lockForWrite(fd, DefaultLockWaitMs)) {
    case LockStatus::Locked: note = finishLocked(fd, real); break;
    case LockStatus::Busy: break;  // its writer is still at work
    case LockStatus::Stopped:
    case LockStatus::Failed: note = real + ": an interrupted write cannot be finished: the photo cannot be locked"; break;
    }
    ::close(fd);
    return note;
}

}  // namespace kavelora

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

// A record is small; one of more than 1 MiB is not one of ours and reads as cut off.
std::string readRecord(int fd) {
    std::string text;
    char buf[4096];
    for (std::int64_t at = 0;;) {
        const ssize_t r = ::pread(fd, buf, sizeof buf, static_cast<off_t>(at));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0 || text.size() > (1u << 20)) break;
        text.append(buf, static_cast<std::size_t>(r));
        at += r;
    }
    return text;
}

std::string readWhole(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return {};
    std::string text = readRecord(fd);
    ::close(fd);
    return text;
}

struct Closer {
    int fd;
    ~Closer() {
        if (fd >= 0) ::close(fd);
    }
};

enum class Outcome { Finished, Misfit, Failed };

// Puts into the open, locked file fd what record still lacks; pending receives how many places still
// held their old bytes. Misfit when the record is not of this file, or a place holds neither its old
// nor its new bytes: the file was changed since, and is left as it is.
Outcome finishRecord(int fd, const IntentRecord& record, int& pending) {
    pending = 0;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return Outcome::Failed;
    if (static_cast<std::uint64_t>(st.st_dev) != record.device || static_cast<std::uint64_t>(st.st_ino) != record.inode ||
        st.st_size != record.size)
        return Outcome::Misfit;
    for (const BytePatch& p : record.patches) {
        std::string now;
        if (!readAt(fd, p.offset, p.bytes.size(), now)) return Outcome::Misfit;
        if (now == p.old) ++pending;
        else if (now != p.bytes) return Outcome::Misfit;
    }
    if (pending > 0 &&
        (!applyPatches(fd, static_cast<std::uint64_t>(st.st_size), record.patches) || ::fdatasync(fd) != 0))
        return Outcome::Failed;
    return Outcome::Finished;
}

// Lines of a record after its first line and before its end line: "file" lines (with the photo's
// name in hex when named is set), each followed by its "patch" lines.
std::optional<std::vector<BatchEntry>> decodeBody(std::string_view rest, bool named) {
    std::vector<BatchEntry> entries;
    while (!rest.empty()) {
        const auto nl = rest.find('\n');
        const std::string line(rest.substr(0, nl));
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        if (line.size() > 8000) return std::nullopt;
        if (line.rfind("file ", 0) == 0) {
            unsigned long long dev = 0, ino = 0;
            long long size = 0;
            char nameHex[1024] = "";
            const int fields = std::sscanf(line.c_str(), "file %llu %llu %lld %1023s", &dev, &ino, &size, nameHex);
            if (fields != (named ? 4 : 3)) return std::nullopt;
            BatchEntry e;
            e.record.device = dev;
            e.record.inode = ino;
            e.record.size = size;
            if (named) {
                const auto name = unhex(nameHex);
                if (!name || name->empty() || name->find('/') != std::string::npos || *name == "." || *name == "..")
                    return std::nullopt;
                e.name = *name;
            }
            entries.push_back(std::move(e));
            continue;
        }
        long long offset = 0;
        char oldHex[4096], newHex[4096];
        if (entries.empty() || std::sscanf(line.c_str(), "patch %lld %4095s %4095s", &offset, oldHex, newHex) != 3)
            return std::nullopt;
        const auto o = unhex(oldHex), n = unhex(newHex);
        if (!o || !n || o->size() != n->size() || offset < 0) return std::nullopt;
        entries.back().record.patches.push_back({offset, *o, *n});
    }
    return entries;
}

// The text of a record before its end line, when the end line's checksum holds.
std::optional<std::string_view> checkedBody(std::string_view text) {
    const auto endAt = text.rfind("end ");
    if (endAt == std::string_view::npos || (endAt > 0 && text[endAt - 1] != '\n')) return std::nullopt;
    char sum[32];
    std::snprintf(sum, sizeof sum, "end %016llx\n", static_cast<unsigned long long>(fnv1a(text.substr(0, endAt))));
    if (text.substr(endAt) != sum) return std::nullopt;
    return text.substr(0, endAt);
}

std::string withEnd(std::string text) {
    char end[32];
    std::snprintf(end, sizeof end, "end %016llx\n", static_cast<unsigned long long>(fnv1a(text)));
    return text + end;
}

std::string patchLines(const IntentRecord& record) {
    std::string text;
    for (const BytePatch& p : record.patches)
        text += "patch " + std::to_string(p.offset) + " " + hex(p.old) + " " + hex(p.bytes) + "\n";
    return text;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool lists(const std::vector<BatchEntry>& entries, const struct stat& st) {
    return std::any_of(entries.begin(), entries.end(), [&](const BatchEntry& e) {
        return e.record.device == static_cast<std::uint64_t>(st.st_dev) && e.record.inode == static_cast<std::uint64_t>(st.st_ino);
    });
}

// Whether the batch record of the photo's folder lists the photo (or was cut off, and so may). One
// that cannot be opened is another user's, and not for this program to finish.
bool batchConcerns(const std::string& photo) {
    struct stat rs {}, st {};
    const std::string recordPath = batchIntentPathOf(folderOf(photo));
    if (::lstat(recordPath.c_str(), &rs) != 0 || !S_ISREG(rs.st_mode) || ::stat(photo.c_str(), &st) != 0) return false;
    const int fd = ::open(recordPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    const auto entries = decodeBatchIntent(readRecord(fd));
    ::close(fd);
    return !entries || lists(*entries, st);
}

// The batch record of the folder of the photo open in fd (locked), when it lists the photo: its writer
// is gone (it would hold the photo's lock), so every photo it lists is finished, each under its own
// lock. The record goes once none is left to finish.
std::string finishBatchLocked(int fd, const std::string& photo) {
    const std::string folder = folderOf(photo), recordPath = batchIntentPathOf(folder);
    struct stat rs {}, me {};
    if (::lstat(recordPath.c_str(), &rs) != 0 || !S_ISREG(rs.st_mode) || ::fstat(fd, &me) != 0) return {};
    const int rfd = ::open(recordPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (rfd < 0) return {};
    Closer closeRecord{rfd};
    // The record is whole before it is named; one that does not decode was cut off by a power loss
    // before it was synced, and so before any photo was touched.
    const auto entries = decodeBatchIntent(readRecord(rfd));
    if (entries && !lists(*entries, me)) return {};
    // Another program finishing the same record holds its lock for a moment; its writer never does
    // while this photo is locked here.
    if (lockForWrite(rfd, DefaultLockWaitMs) != LockStatus::Locked) return {};
    struct stat named {}, held {};
    if (::lstat(recordPath.c_str(), &named) != 0 || ::fstat(rfd, &held) != 0 || !sameFile(named, held))
        return {};  // finished and removed meanwhile (perhaps replaced by another batch's record)
    if (!entries) {
        ::unlink(recordPath.c_str());
        return recordPath + ": removed the record of writes that were cut off before they began; the photos are as they were";
    }
    std::string note;
    bool complete = true;
    int others = 0;
    for (const BatchEntry& e : *entries) {
        int pending = 0;
        const bool mine = e.record.device == static_cast<std::uint64_t>(me.st_dev) && e.record.inode == static_cast<std::uint64_t>(me.st_ino);
        Outcome outcome = Outcome::Misfit;
        if (mine) {
            outcome = finishRecord(fd, e.record, pending);
        } else {
            const std::string path = folder + "/" + e.name;
            const int other = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
            if (other < 0) {
                if (errno != ENOENT) complete = false;  // gone: nothing of it is left to finish
                continue;
            }
            Closer closeOther{other};
            if (lockForWrite(other, DefaultLockWaitMs) != LockStatus::Locked) {
                complete = false;
                continue;
            }
            outcome = finishRecord(other, e.record, pending);
        }
        if (outcome == Outcome::Failed) complete = false;
        if (!mine) {
            if (outcome == Outcome::Finished && pending > 0) ++others;
            continue;
        }
        switch (outcome) {
        case Outcome::Finished:
            note = photo + ": finished a write that was interrupted (" + std::to_string(pending) + " of " +
                   std::to_string(e.record.patches.size()) + " places were still to write)";
            break;
        case Outcome::Misfit: note = photo + ": an interrupted write no longer fits the file; the file is left as it is"; break;
        case Outcome::Failed: note = photo + ": an interrupted write could not be finished: " + std::strerror(errno); break;
        }
    }
    if (others > 0)
        note += (note.empty() ? folder + ": finished" : "; and finished") + std::string(" the interrupted write of ") +
                std::to_string(others) + (others == 1 ? " other photo" : " other photos") + " in its folder";
    if (complete) ::unlink(recordPath.c_str());
    return note;
}

// The records' work, with the photo open for writing and locked: its own record, then its folder's.
std::string finishLocked(int fd, const std::string& photo) {
    std::string own;
    const std::string recordPath = intentPathOf(photo);
    struct stat rs {};
    if (::lstat(recordPath.c_str(), &rs) == 0 && S_ISREG(rs.st_mode)) {
        const std::optional<IntentRecord> record = decodeIntent(readWhole(recordPath));
        int pending = 0;
        const Outcome outcome = record ? finishRecord(fd, *record, pending) : Outcome::Misfit;
        if (!record) {
            own = photo + ": removed the record of a write that was cut off before it began; the photo is as it was";
        } else if (outcome == Outcome::Misfit) {
            own = photo + ": removed the record of an interrupted write that no longer fits the file; the file is left as it is";
        } else if (outcome == Outcome::Failed) {
            own = photo + ": an interrupted write could not be finished: " + std::strerror(errno);
        } else {
            own = photo + ": finished a write that was interrupted (" + std::to_string(pending) + " of " +
                  std::to_string(record->patches.size()) + " places were still to write)";
        }
        if (outcome != Outcome::Failed) removeIntent(photo);
    }
    const std::string batch = finishBatchLocked(fd, photo);
    if (own.empty() || batch.empty()) return own + batch;
    return own + "; " + batch;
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
    return withEnd("kavelora-intent 1\nfile " + std::to_string(record.device) + " " + std::to_string(record.inode) + " " +
                   std::to_string(record.size) + "\n" + patchLines(record));
}

std::optional<IntentRecord> decodeIntent(std::string_view text) {
    const auto body = checkedBody(text);
    const std::string_view first = "kavelora-intent 1\n";
    if (!body || body->substr(0, first.size()) != first) return std::nullopt;
    auto entries = decodeBody(body->substr(first.size()), false);
    if (!entries || entries->size() != 1) return std::nullopt;
    return std::move(entries->front().record);
}

std::string batchIntentPathOf(const std::string& folder) { return folder + "/.kavelora-intent"; }

std::string encodeBatchIntent(const std::vector<BatchEntry>& entries) {
    std::string text = "kavelora-intent 2\n";
    for (const BatchEntry& e : entries)
        text += "file " + std::to_string(e.record.device) + " " + std::to_string(e.record.inode) + " " +
                std::to_string(e.record.size) + " " + hex(e.name) + "\n" + patchLines(e.record);
    return withEnd(std::move(text));
}

std::optional<std::vector<BatchEntry>> decodeBatchIntent(std::string_view text) {
    const auto body = checkedBody(text);
    const std::string_view first = "kavelora-intent 2\n";
    if (!body || body->substr(0, first.size()) != first) return std::nullopt;
    return decodeBody(body->substr(first.size()), true);
}

int writeBatchIntent(const std::string& folder, const std::vector<BatchEntry>& entries) {
    // Written and locked while it has no name, so that whoever finds it finds it whole and held.
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    // linkat never replaces: a record standing there (another batch's) leaves this one unnamed.
    if (writeAt(fd, 0, encodeBatchIntent(entries)) && ::fcntl(fd, F_OFD_SETLK, &lock) == 0 &&
        ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, batchIntentPathOf(folder).c_str(), AT_SYMLINK_FOLLOW) == 0)
        return fd;
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
}

void removeBatchIntent(const std::string& folder, int fd) {
    ::unlink(batchIntentPathOf(folder).c_str());
    ::close(fd);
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

bool interruptedWriteBeside(const std::string& photo) {
    struct stat st {};
    return ::lstat(intentPathOf(photo).c_str(), &st) == 0 || batchConcerns(photo);
}

std::string finishInterruptedWrite(const std::string& photo) {
    struct stat st {};
    auto concerns = [&st](const std::string& p) { return ::lstat(intentPathOf(p).c_str(), &st) == 0 || batchConcerns(p); };
    std::string real = photo;
    if (!concerns(photo)) {
        // The record lies beside the file itself; a symbolic link is followed to it.
        if (::lstat(photo.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {};
        char* resolved = ::realpath(photo.c_str(), nullptr);
        if (!resolved) return {};
        real = resolved;
        std::free(resolved);
        if (!concerns(real)) return {};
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

#include "metadata/timestamp_writer.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "metadata/exif_reader.h"

namespace kavelora {

namespace {

constexpr std::uint32_t TimestampBytes = 19;  // a date value's characters, without its NUL

// Writes text without its first character at position of the open file fd of the given size: all of
// it or, when it would reach past the end of the file, nothing.
bool writeAt(int fd, std::uint64_t fileSize, std::string_view text, std::int64_t position, std::uint32_t maxBytes) {
    if (text.size() < 2) return true;
    const std::size_t n = std::min<std::size_t>(text.size() - 1, maxBytes);
    if (position < 0 || static_cast<std::uint64_t>(position) > fileSize ||
        n > fileSize - static_cast<std::uint64_t>(position))
        return false;
    std::size_t done = 0;
    while (done < n) {
        const ssize_t w = ::pwrite(fd, text.data() + 1 + done, n - done, static_cast<off_t>(position + done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += static_cast<std::size_t>(w);
    }
    return true;
}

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

// No O_CREAT, no O_TRUNC: the file is patched in place.
bool openForWrite(const std::string& path, int& fd, std::uint64_t& size) {
    struct stat st {};
    fd = openRegular(path, O_WRONLY, st);
    if (fd < 0) return false;
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool copyData(int in, int out, std::uint64_t size, std::uint64_t from) {
    std::uint64_t done = 0;
    loff_t inPos = static_cast<loff_t>(from);
    if (::lseek(in, static_cast<off_t>(from), SEEK_SET) < 0) return false;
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

// Makes the ".old" copy of the open photo in beside it. The bytes go to a temporary file in the same
// folder that then replaces the previous backup, so a copy that fails part way (a full disk) leaves the
// backup of an earlier save as it was. The copy keeps the photo's permission bits and times, so that
// putting it back gives the file as it was.
bool makeBackup(int in, const struct stat& st, const std::string& photo) {
    const std::string backup = photo + ".old";
    std::string name = backup + ".tmp-XXXXXX";
    const int out = ::mkstemp(name.data());
    if (out < 0) return false;
    bool ok = copyData(in, out, static_cast<std::uint64_t>(st.st_size), 0);
    ok = ok && ::fchmod(out, st.st_mode & 07777) == 0;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ok = ok && ::futimens(out, times) == 0;
    if (::close(out) != 0) ok = false;
    if (ok) ok = ::rename(name.c_str(), backup.c_str()) == 0;
    if (!ok) ::unlink(name.c_str());
    return ok;
}

FileIdentity identityOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool readExactly(int fd, std::int64_t offset, std::size_t n, std::string& out) {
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

bool writeExactly(int fd, std::int64_t offset, std::string_view bytes) {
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

std::string last19(const std::string& stored) { return stored.size() > 19 ? stored.substr(stored.size() - 19) : stored; }

}  // namespace

bool copyFile(const std::string& source, const std::string& dest) {
    struct stat st {};
    const int in = openRegular(source, O_RDONLY, st);
    if (in < 0) return false;
    // Copying a file onto itself would truncate it first and lose it.
    struct stat dst {};
    if (::stat(dest.c_str(), &dst) == 0 && dst.st_dev == st.st_dev && dst.st_ino == st.st_ino) {
        ::close(in);
        return false;
    }
    const int out = ::open(dest.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 0777);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = copyData(in, out, static_cast<std::uint64_t>(st.st_size), 0);
    ::close(in);
    if (::close(out) != 0) ok = false;
    if (!ok) ::unlink(dest.c_str());  // a half copy is no copy
    return ok;
}

bool writeFieldAt(const std::string& path, std::string_view text, std::int64_t position, std::uint32_t maxBytes) {
    int fd = -1;
    std::uint64_t size = 0;
    if (!openForWrite(path, fd, size)) return false;
    bool ok = writeAt(fd, size, text, position, maxBytes);
    if (::close(fd) != 0) ok = false;
    return ok;
}

bool copyPatched(int in, int out, std::uint64_t size, const std::vector<BytePatch>& patches) {
    for (const BytePatch& p : patches)
        if (p.offset < 0 || p.bytes.size() > size || static_cast<std::uint64_t>(p.offset) > size - p.bytes.size())
            return false;
    // The kernel copies the whole file (sharing extents where it can); the few patched bytes then go
    // into the copy through the same descriptor, so the copy is never opened or read a second time.
    if (!copyData(in, out, size, 0)) return false;
    for (const BytePatch& p : patches)
        if (!writeExactly(out, p.offset, p.bytes)) return false;
    return true;
}

WriteResult writeTimestamps(const std::string& path, const PhotoMetadata& read, const TimestampChange& change,
                            const WriteOptions& options) {
    WriteResult result;
    if (!read.readable) {
        result.error = "the photo could not be read";
        return result;
    }
    std::string why;
    const std::vector<BytePatch> patches = datePatches(read, change, why);
    if (!why.empty()) {
        result.error = why;
        return result;
    }
    const bool wantOriginal = !change.original.empty() && read.has(ExifOriginal);
    const bool wantDigitized = !change.digitized.empty() && read.has(ExifDigitized);
    auto hasSlot = [&](int field) {
        return std::any_of(read.dateSlots.begin(), read.dateSlots.end(), [&](const DateSlot& d) { return d.field == field; });
    };
    if ((wantOriginal && !hasSlot(ExifOriginal)) || (wantDigitized && !hasSlot(ExifDigitized))) {
        result.error = "a date of this photo lies where it cannot be written in place";
        return result;
    }
    if (patches.empty()) {
        result.ok = true;
        return result;
    }

    // No O_CREAT, no O_TRUNC: the file is patched in place.
    struct stat st {};
    const int fd = openRegular(path, O_RDWR, st);
    if (fd < 0) {
        result.error = std::string("the photo cannot be opened for writing: ") + std::strerror(errno);
        return result;
    }
    auto fail = [&](std::string message) {
        ::close(fd);
        result.error = std::move(message);
        return result;
    };
    if (!(identityOf(st) == read.identity)) return fail("the photo was changed or replaced since it was read");
    for (const BytePatch& p : patches) {
        std::string now;
        if (!readExactly(fd, p.offset, p.old.size(), now) || now != p.old)
            return fail("the photo no longer holds the date that was read");
    }
    if (options.backup && !makeBackup(fd, st, path)) return fail("the backup copy could not be made");
    result.backupMade = options.backup;

    for (const BytePatch& p : patches) {
        if (!writeExactly(fd, p.offset, p.bytes)) return fail(std::string("the photo could not be written: ") + std::strerror(errno));
        ++result.slotsWritten;
    }
    if (options.keepMtime) {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(fd, times);
    }
    if (::close(fd) != 0) {
        result.error = std::string("the photo could not be written: ") + std::strerror(errno);
        return result;
    }

    // Read back: every patched place holds its new bytes, and every changed date shows what was meant.
    // A clip's time shown in the machine's zone may land on the other side of a daylight-saving change
    // (its fields keep the offset they were read with), so for clips the bytes are the proof.
    std::string differs;
    {
        struct stat now {};
        const int check = openRegular(path, O_RDONLY, now);
        for (const BytePatch& p : patches) {
            std::string got;
            if (check < 0 || !readExactly(check, p.offset, p.bytes.size(), got) || got != p.bytes) {
                differs = "a written date does not read back as written";
                break;
            }
        }
        if (check >= 0) ::close(check);
    }
    if (read.type != FileType::QuickTime) {
        const PhotoMetadata after = readExif(path);
        auto compare = [&](bool wanted, const std::string& stored, const std::string& meant, const char* what) {
            if (!wanted || last19(stored) == meant) return;
            differs += (differs.empty() ? "" : "; ") + std::string("the ") + what + " date reads back as " + last19(stored);
        };
        compare(wantOriginal, after.fields.DateTimeOriginal, change.original, "original");
        compare(wantDigitized, after.fields.DateTimeDigitized, change.digitized, "digitized");
    }
    if (!differs.empty()) {
        result.error = differs + (result.backupMade ? " (the backup copy is kept)" : "");
        return result;
    }
    result.ok = true;
    return result;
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

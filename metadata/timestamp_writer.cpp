#include "metadata/timestamp_writer.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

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

bool copyData(int in, int out, std::uint64_t size) {
    std::uint64_t done = 0;
    // The kernel copies (and may share extents) without the bytes passing through this process.
    bool tryRange = true, trySendfile = true;
    while (done < size) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, 1u << 30));
        ssize_t r = -1;
        if (tryRange) {
            r = ::copy_file_range(in, nullptr, out, nullptr, want, 0);
            if (r < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) && done == 0) {
                tryRange = false;
                continue;
            }
        } else if (trySendfile) {
            r = ::sendfile(out, in, nullptr, want);
            if (r < 0 && (errno == ENOSYS || errno == EINVAL) && done == 0) {
                trySendfile = false;
                continue;
            }
        } else {
            char buf[65536];
            r = ::read(in, buf, std::min(sizeof buf, want));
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
    }
    return true;
}

// Makes the ".old" copy beside the photo. The bytes go to a temporary file in the same folder that
// then replaces the previous backup, so a copy that fails part way (a full disk) leaves the backup of
// an earlier save as it was.
bool makeBackup(const std::string& photo) {
    struct stat st {};
    const int in = openRegular(photo, O_RDONLY, st);
    if (in < 0) return false;
    const std::string backup = photo + ".old";
    std::string name = backup + ".tmp-XXXXXX";
    const int out = ::mkstemp(name.data());
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = ::fchmod(out, st.st_mode & 0777) == 0 && copyData(in, out, static_cast<std::uint64_t>(st.st_size));
    ::close(in);
    if (::close(out) != 0) ok = false;
    if (ok) ok = ::rename(name.c_str(), backup.c_str()) == 0;
    if (!ok) ::unlink(name.c_str());
    return ok;
}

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
    bool ok = copyData(in, out, static_cast<std::uint64_t>(st.st_size));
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

bool writeTimestamps(Declararties& s, std::string& target) {
    const std::string& source = s.CurrentPhotoPath;
    if (target.empty()) {
        // A photo that cannot be written (read-only, immutable, vanished) is left alone, and so is the
        // ".old" copy of an earlier save: no backup is made for a write that cannot happen.
        int probe = -1;
        std::uint64_t probeSize = 0;
        if (!openForWrite(source, probe, probeSize)) return false;
        ::close(probe);
        if (s.BackupCopy && !s.ExportActive && !makeBackup(source)) return false;
        target = source;
    } else if (!copyFile(source, target)) {
        return false;
    }

    // The locations belong to the file the reader read; the target is that file or a fresh copy of it.
    const ExifFieldsRecord& f = s.ExifFields;
    const bool sameFile = !f.LocatedPath.empty() && f.LocatedPath == source;
    auto writable = [&](const FieldLocation& loc) { return sameFile && loc.OutOfLine && loc.Size > 0; };

    const bool comment = s.ExifFound[ExifComment] && writable(f.UserCommentLoc);
    const bool original = s.ExifFound[ExifOriginal];
    const bool digitized = s.ExifFound[ExifDigitized];
    // A date that was found but has no located value in this file cannot be put in: that is a failure.
    bool ok = (!original || writable(f.DateTimeOriginalLoc)) && (!digitized || writable(f.DateTimeDigitizedLoc));
    if (!comment && !original && !digitized) return ok;

    int fd = -1;
    std::uint64_t size = 0;
    if (!openForWrite(target, fd, size)) return false;
    // The comment goes back as it was read: the raw text holds the byte before the value and all but
    // the value's last byte.
    if (comment) ok = writeAt(fd, size, f.UserComment, f.UserCommentLoc.Offset, f.UserCommentLoc.Size) && ok;
    if (original && writable(f.DateTimeOriginalLoc)) {
        const auto n = std::min(TimestampBytes, f.DateTimeOriginalLoc.Size);
        ok = writeAt(fd, size, f.DateTimeOriginal, f.DateTimeOriginalLoc.Offset, n) && ok;
    }
    if (digitized && writable(f.DateTimeDigitizedLoc)) {
        const auto n = std::min(TimestampBytes, f.DateTimeDigitizedLoc.Size);
        ok = writeAt(fd, size, f.DateTimeDigitized, f.DateTimeDigitizedLoc.Offset, n) && ok;
    }
    if (::close(fd) != 0) ok = false;
    return ok;
}

}  // namespace kavelora

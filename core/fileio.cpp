/*
 * Byte-level file helpers over POSIX calls. readFileBytes reads only through
 * openRegularForReading, so a pipe, device or folder is refused before any read.
 * writeFileReplacing first resolves a symbolic link to the file it names, then takes that file's
 * permission bits (or the umask default for a new file), writes a temporary file beside it and
 * renames it over the target. The remaining helpers build paths, find the program's folder and set
 * a file's modification time.
 */
#include "core/fileio.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace kavelora {

int openRegularForReading(const std::string& path) {
    // O_NONBLOCK: opening a named pipe must not wait for a writer; it is refused below in any case.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st {};
    // fstat looks at the descriptor already opened, so the check applies to the very file that
    // will be read, not to a second lookup of the path.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Set after close, which may itself change errno, so the caller sees why the file was
        // refused.
        errno = EINVAL;
        return -1;
    }
    // Reads of a regular file never block; the flag is dropped all the same.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::optional<std::string> readFileBytes(const std::string& path, std::size_t maxBytes) {
    int fd = openRegularForReading(path);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    ::fstat(fd, &st);
    std::string out;
    std::size_t want = static_cast<std::size_t>(st.st_size);
    if (want > maxBytes) want = maxBytes;
    out.reserve(want);
    char buf[65536];
    // Ends at maxBytes or at end of file (a read of 0), whichever comes first; EINTR repeats the
    // read. Example: with maxBytes 100000 the reads ask for 65536 and then 34464 bytes.
    while (out.size() < maxBytes) {
        std::size_t chunk = sizeof buf;
        if (maxBytes - out.size() < chunk) chunk = maxBytes - out.size();
        ssize_t got = ::read(fd, buf, chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) break;
        out.append(buf, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return out;
}

bool writeFileReplacing(const std::string& path, std::string_view bytes) {
    // A symbolic link stays a link: the file it names is the one replaced. Whatever stands there must
    // be a regular file; its permission bits pass to the new file.
    std::string target = path;
    struct stat st {};
    mode_t mode = 0;
    // lstat sees the link itself, where stat would follow it.
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char* real = ::realpath(path.c_str(), nullptr);
        if (real) {
            target = real;
            std::free(real);
        } else {
            // A dangling link: the file it names does not exist yet and is created where it points.
            std::vector<char> buf(4096);
            const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size() - 1);
            if (n <= 0) return false;
            std::string link(buf.data(), static_cast<std::size_t>(n));
            const auto slash = path.rfind('/');
            // A relative link is resolved against the link's own folder: path "a/b.jpg" linking to
            // "c.jpg" gives target "a/c.jpg".
            target = link.front() == '/' || slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
        }
    }
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return false;
        mode = st.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, so it is set to 0 and restored at once; with
        // umask 022 a new file gets mode 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    // The temporary file lies beside the target, so the rename stays on one file system and swaps
    // the name in one step.
    std::string tmpl = target + ".tmp-XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    const std::string tmp(name.data());
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            ok = false;
        } else {
            done += static_cast<std::size_t>(put);
        }
    }
    // Mode and fsync come before the rename, so the file appears under its name with its final
    // permissions and its bytes already on disk.
    if (ok) ok = ::fchmod(fd, mode) == 0;
    if (ok) ok = ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok) ok = ::rename(tmp.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string executableFolder() {
    std::vector<char> buf(4096);
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    // "." when the link cannot be read; "/" for an executable lying directly in the root, such as
    // "/kavelora".
    if (n <= 0) return ".";
    std::string exe(buf.data(), static_cast<std::size_t>(n));
    auto slash = exe.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return exe.substr(0, slash);
}

bool isBareFileName(std::string_view name) {
    return name.find('/') == std::string_view::npos && name != ".." && name != ".";
}

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string out(folder);
    // A single "/" in any case: "photos" or "photos/" joined with "a.jpg" both give
    // "photos/a.jpg".
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
}

bool setModificationTime(const std::string& path, long long seconds) {
    struct timespec times[2] {};
    // tv_nsec of the modification time stays 0, so the time is whole seconds; flags 0 means a
    // symbolic link is followed.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds);
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

}  // namespace kavelora

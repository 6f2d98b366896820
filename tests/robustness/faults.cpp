/*
 * Puts a test process into real failure conditions. Immutable and ReadOnlyMount apply a
 * restriction in the constructor and undo it in the destructor, but only when applying it
 * succeeded. The two fork helpers run body in a child and return its exit code. When the child
 * cannot set itself up, it exits 120 or 121 so that code never comes from body.
 */
#include "tests/robustness/faults.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace kavelora::test {

namespace {

bool setImmutable(const std::string& path, bool on) {
    // O_NONBLOCK keeps the open from hanging on a FIFO or device node.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // Read, modify, write back, so every other inode flag stays as it was.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

int waitChild(pid_t pid) {
    if (pid < 0) return -1;
    int status = 0;
    // Retries while waitpid fails, for example when a signal interrupts it.
    while (::waitpid(pid, &status, 0) < 0) {
    }
    // A child killed by a signal yields -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

Immutable::Immutable(std::string path) : path_(std::move(path)) { ok_ = setImmutable(path_, true); }

Immutable::~Immutable() {
    if (ok_) setImmutable(path_, false);
}

ReadOnlyMount::ReadOnlyMount(std::string folder) : folder_(std::move(folder)) {
    if (::mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) != 0) return;
    // A bind mount cannot be made read-only when it is created, so a second remount is needed. If
    // that remount fails, the bind is detached so nothing stays mounted.
    if (::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        ::umount2(folder_.c_str(), MNT_DETACH);
        return;
    }
    ok_ = true;
}

ReadOnlyMount::~ReadOnlyMount() {
    if (ok_) ::umount2(folder_.c_str(), MNT_DETACH);
}

int inChildWithFileSizeLimit(long limitBytes, const std::function<int()>& body) {
    // Flushing before fork keeps buffered output from being written by both processes.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(limitBytes), static_cast<rlim_t>(limitBytes)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(120);
        const int result = body();
        // _exit skips stdio cleanup, so body's output is flushed by hand.
        std::fflush(nullptr);
        ::_exit(result);
    }
    return waitChild(pid);
}

int inChildAsNobody(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Groups and gid go first, because after setuid the process no longer has the privilege to
        // change them.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(121);
        const int result = body();
        std::fflush(nullptr);
        ::_exit(result);
    }
    return waitChild(pid);
}

void openPathForOthers(const std::string& path) {
    std::string p = path;
    // Walks up one component at a time, for example /tmp/x/f, then /tmp/x, then /tmp. Only
    // directories get o+rx.
    while (!p.empty() && p != "/") {
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ::chmod(p.c_str(), st.st_mode | S_IXOTH | S_IROTH);
        const auto slash = p.rfind('/');
        if (slash == std::string::npos) break;
        p = p.substr(0, slash);
    }
}

std::string describeDifferences(const std::string& a, const std::string& b) {
    std::string out;
    int shown = 0;
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    // At most 20 positions are listed. For example, "abc" and "abd" give "2 ".
    for (std::size_t i = 0; i < n && shown < 20; ++i) {
        if (a[i] != b[i]) {
            out += std::to_string(i) + " ";
            ++shown;
        }
    }
    if (a.size() != b.size()) out += "lengths " + std::to_string(a.size()) + "/" + std::to_string(b.size());
    return out;
}

}  // namespace kavelora::test

// Faults made real for a process that runs as root: an immutable file, a read-only bind mount, a
// file-size limit that gives the error of a full disk, and a child dropped to an unprivileged user.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

namespace kavelora::test {

// chattr +i on a file or folder; removed again on destruction. ok() is false when the file system
// refuses the attribute.
class Immutable {
public:
    explicit Immutable(std::string path);
    ~Immutable();
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
    bool ok() const { return ok_; }

private:
    std::string path_;
    bool ok_ = false;
};

// A folder bind-mounted onto itself and remounted read-only; unmounted on destruction. ok() is false
// when mounting is not permitted here.
class ReadOnlyMount {
public:
    explicit ReadOnlyMount(std::string folder);
    ~ReadOnlyMount();
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;
    bool ok() const { return ok_; }

private:
    std::string folder_;
    bool ok_ = false;
};

// Runs body in a forked child whose files may grow to at most limitBytes (SIGXFSZ ignored, so a write
// past the limit fails with EFBIG as on a full disk). Returns the child's exit status (body's result),
// or -1 when the child did not exit normally.
int inChildWithFileSizeLimit(long limitBytes, const std::function<int()>& body);

// Runs body in a forked child that runs as uid and gid 65534 with no supplementary groups.
int inChildAsNobody(const std::function<int()>& body);

// Makes path and every folder above it up to / traversable by anyone (mode o+x), so a child dropped
// to an unprivileged user can reach it.
void openPathForOthers(const std::string& path);

// Every byte position where a and b differ, and the positions past the shorter one.
std::string describeDifferences(const std::string& a, const std::string& b);

}  // namespace kavelora::test

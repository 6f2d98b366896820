/*
 * POSIX helpers for tests: self-removing temporary folders, whole-file reads and writes, the
 * samples folder, running a program with captured output, and a scoped TZ setting. run gathers the
 * child's stdout and stderr in files of its own TempDir, which are deleted when run returns.
 */
#include "tests/support/testutil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kavelora::test {

TempDir::TempDir() {
    // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable, NUL-terminated copy.
    std::string tmpl = (std::filesystem::temp_directory_path() / "kavelora-test-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ec);
}

void writeBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // One state check after the write catches both a file that could not be opened and a failed
    // write.
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string samplesDir() {
    const std::string dir = KAVELORA_SAMPLES_DIR;
    // The folder counts only when its MANIFEST.tsv exists; otherwise the result is an empty
    // string.
    return exists(dir + "/MANIFEST.tsv") ? dir : std::string();
}

namespace {
// Reads until end of file or a read error, then closes the descriptor it was given.
std::string drain(int fd) {
    std::string out;
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return out;
}
}  // namespace

RunResult run(const std::vector<std::string>& argv) {
    // stdout and stderr go to temporary files so a large output cannot block the child.
    TempDir tmp;
    const std::string outPath = tmp.file("out"), errPath = tmp.file("err");
    pid_t pid = ::fork();
    // In the child, stdout and stderr go to the files and stdin comes from /dev/null. execv does
    // not search PATH, so argv[0] must be a path. Exit code 127 means the exec failed.
    if (pid == 0) {
        int o = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int in = ::open("/dev/null", O_RDONLY);
        ::dup2(o, 1);
        ::dup2(e, 2);
        ::dup2(in, 0);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    RunResult r;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gets status -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The files are read only after waitpid, so the child's output is complete.
    r.out = drain(::open(outPath.c_str(), O_RDONLY));
    r.err = drain(::open(errPath.c_str(), O_RDONLY));
    return r;
}

RunResult runCli(const std::vector<std::string>& args) {
    std::vector<std::string> argv{KAVELORA_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv);
}

ScopedZone::ScopedZone(const char* tz) {
    // The previous TZ is kept so the destructor can restore it. tzset applies each change to this
    // process's time functions.
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", tz, 1);
    ::tzset();
}

ScopedZone::~ScopedZone() {
    // Restores the previous TZ, or removes TZ when none was set before.
    if (old_) ::setenv("TZ", old_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
}

}  // namespace kavelora::test

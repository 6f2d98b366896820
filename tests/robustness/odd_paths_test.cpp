// The program's own files (project, settings, language) at paths that are no regular file, or that the
// user set up in a particular way: nothing waits forever, nothing is written through a wrong name, and
// what the user set (permission bits, a symbolic link) stays as it was.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "core/fileio.h"
#include "i18n/language.h"
#include "project/project_file.h"
#include "session/settings.h"
#include "tests/support/testutil.h"

using namespace kavelora;
using namespace kavelora::test;

namespace {

// Runs body in a child that an alarm ends after a few seconds: a body that blocks fails instead of
// hanging the suite. Returns the child's exit status, or 200 when it had to be stopped.
int withinSeconds(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(5);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

TEST(OddPaths, NoRegularFileIsRefusedAtOnce) {
    TempDir dir;
    const std::string fifo = dir.file("pipe.kvo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string folder = dir.file("folder.kvo");
    ::mkdir(folder.c_str(), 0755);
    for (const std::string& path : {fifo, folder, std::string("/dev/zero")}) {
        EXPECT_EQ(withinSeconds([&] {
                      Project p;
                      if (loadProjectFile(p, path) != ProjectLoadStatus::Unreadable) return 1;
                      if (readFileBytes(path)) return 2;
                      TextTable t;
                      loadLanguageTable(t, dir.path(), std::filesystem::path(path).filename().string());
                      return saveProject(p, path) ? 3 : 0;
                  }),
                  0)
            << path;
        // The command-line tool names the fault and ends.
        const RunResult show = runCli({"show", path});
        EXPECT_NE(show.status, 0) << path;
        EXPECT_NE(show.err.find("not a regular file"), std::string::npos) << show.err;
    }
    struct stat st {};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe is still a pipe";
}

TEST(OddPaths, SavingKeepsPermissionBitsAndSymbolicLinks) {
    TempDir dir;
    Project p;
    clearProject(p);
    const std::string own = dir.file("private.kvo");
    writeBytes(own, "old");
    ASSERT_EQ(::chmod(own.c_str(), 0600), 0);
    ASSERT_TRUE(saveProject(p, own));
    struct stat st {};
    ASSERT_EQ(::stat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A link to a project kept elsewhere: the project there is replaced, the link stays a link.
    ::mkdir(dir.file("elsewhere").c_str(), 0755);
    const std::string target = dir.file("elsewhere/trip.kvo");
    writeBytes(target, "old");
    std::filesystem::create_symlink(target, dir.file("link.kvo"));
    ASSERT_TRUE(saveProject(p, dir.file("link.kvo")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.kvo")));
    EXPECT_EQ(readBytes(target).substr(0, 5), "KVO01");
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 3) << "no temporary file is left beside the link";
}

}  // namespace

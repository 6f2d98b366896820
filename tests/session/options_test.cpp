// The options file beside the settings file: its lines, its folder (the user's one for an installed
// program, also for a user without privileges), and that the settings stay as they are.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "session/options.h"
#include "session/settings.h"
#include "tests/support/testutil.h"

namespace kavelora {
namespace {

using test::TempDir;

TEST(Options, LinesAsWrittenAndAsFoundInTheWild) {
    EXPECT_FALSE(parseOptions("").KeepFileDates);
    EXPECT_TRUE(parseOptions("KEEPFILEDATES=TRUE\r\n").KeepFileDates);
    EXPECT_TRUE(parseOptions("OTHER=1\r\nKEEPFILEDATES=TRUE").KeepFileDates);  // no line end after the last
    EXPECT_TRUE(parseOptions("KEEPFILEDATES=TRUE\n").KeepFileDates);
    EXPECT_FALSE(parseOptions("KEEPFILEDATES=true\r\n").KeepFileDates);
    EXPECT_FALSE(parseOptions("KEEPFILEDATES=TRUE\r\nKEEPFILEDATES=FALSE\r\n").KeepFileDates);
    EXPECT_EQ(optionsText(Options{true}), "KEEPFILEDATES=TRUE\r\n");
    EXPECT_EQ(optionsText(Options{}), "KEEPFILEDATES=FALSE\r\n");
    // The thumbnail grid: written only when on, so the list stays the default.
    EXPECT_TRUE(parseOptions("KEEPFILEDATES=FALSE\r\nTHUMBNAILS=TRUE\r\n").ThumbnailGrid);
    EXPECT_FALSE(parseOptions("THUMBNAILS=FALSE\r\n").ThumbnailGrid);
    Options grid;
    grid.ThumbnailGrid = true;
    EXPECT_EQ(optionsText(grid), "KEEPFILEDATES=FALSE\r\nTHUMBNAILS=TRUE\r\n");
}

TEST(Options, SavedBesideTheSettingsAndLoadedBackLeavingThemAlone) {
    TempDir dir, config;
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    Declararties s;
    s.ProgramFolder = dir.path();
    s.LanguageName = "KaveloraNL.lng";
    ASSERT_EQ(saveSettings(s), dir.file(SettingsFileName));
    const std::string settings = test::readBytes(dir.file(SettingsFileName));

    EXPECT_FALSE(loadOptions(dir.path()).KeepFileDates);  // no file: the default
    ASSERT_EQ(saveOptions(dir.path(), Options{true}), dir.file(OptionsFileName));
    EXPECT_EQ(test::readBytes(dir.file(OptionsFileName)), "KEEPFILEDATES=TRUE\r\n");
    EXPECT_TRUE(loadOptions(dir.path()).KeepFileDates);
    EXPECT_EQ(test::readBytes(dir.file(SettingsFileName)), settings);
    unsetenv("XDG_CONFIG_HOME");
}

TEST(Options, UnwritableProgramFolderFallsBackToConfigFolder) {
    TempDir config;
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    EXPECT_EQ(saveOptions("/proc", Options{true}), config.path() + "/kavelora/" + OptionsFileName);
    EXPECT_EQ(optionsPathForReading("/proc"), config.path() + "/kavelora/" + OptionsFileName);
    EXPECT_TRUE(loadOptions("/proc").KeepFileDates);
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
// The options file follows the settings file: a root run of the installed program writes nothing into
// /usr/bin, and a file an older version left there is not read, so it overrides no user's choice.
TEST(InstallLocation, OptionsOfAnInstalledProgramGoToTheUserFolder) {
    const std::string beside = std::string("/usr/bin/") + OptionsFileName;
    if (test::exists(beside)) GTEST_SKIP() << beside << " exists already";
    test::TempDir config;
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    const std::string user = config.path() + "/kavelora/" + OptionsFileName;
    const std::string written = saveOptions("/usr/bin", Options{false});
    const bool wroteBeside = test::exists(beside);
    if (wroteBeside) ::unlink(beside.c_str());
    EXPECT_FALSE(wroteBeside);
    EXPECT_EQ(written, user);
    EXPECT_EQ(optionsPathForReading("/usr/bin"), user);

    // A leftover /usr/bin file (only root can put one there) is passed over for the user's own.
    if (::geteuid() == 0) {
        test::writeBytes(beside, optionsText(Options{true}));
        const bool kept = !loadOptions("/usr/bin").KeepFileDates;
        const std::string read = optionsPathForReading("/usr/bin");
        ::unlink(beside.c_str());
        EXPECT_TRUE(kept);
        EXPECT_EQ(read, user);
    }
    ::unsetenv("XDG_CONFIG_HOME");
}

// As a user without privileges, as people run it: the installed program, and one in a folder the
// user cannot write, both keep the options in the user's folder and read them back from there. Under
// root (as in CI) the check runs in a child that has become nobody.
TEST(InstallLocation, OptionsAsAnUnprivilegedUser) {
    test::TempDir home, programDir;
    const uid_t nobody = 65534;
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(::chown(home.path().c_str(), nobody, nobody), 0);
        ASSERT_EQ(::chmod(programDir.path().c_str(), 0755), 0);  // root's folder: nobody cannot write it
    } else {
        ASSERT_EQ(::chmod(programDir.path().c_str(), 0555), 0);
    }
    const std::string user = home.path() + "/.config/kavelora/" + OptionsFileName;
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (asRoot && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)) _exit(10);
        ::unsetenv("XDG_CONFIG_HOME");
        ::setenv("HOME", home.path().c_str(), 1);
        int failures = 0;
        for (const std::string& folder : {std::string("/usr/bin"), programDir.path()}) {
            for (const bool keep : {true, false}) {
                failures += saveOptions(folder, Options{keep}) != user;
                failures += optionsPathForReading(folder) != user;
                failures += loadOptions(folder).KeepFileDates != keep;
            }
        }
        failures += test::exists(programDir.file(OptionsFileName));
        _exit(failures == 0 ? 0 : 20 + failures);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::chmod(programDir.path().c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: could not become nobody; 20 + n: n checks failed";
    EXPECT_TRUE(test::exists(user));
    EXPECT_FALSE(test::exists(std::string("/usr/bin/") + OptionsFileName));
}

}  // namespace kavelora

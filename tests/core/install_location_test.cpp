// Installed under /usr the program keeps its settings in the user's configuration folder only.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "core/install_location.h"
#include "core/settings.h"
#include "tests/support/testutil.h"

namespace kavelora {
namespace {

TEST(InstallLocation, UnderUsrIsASystemInstall) {
    for (const char* folder : {"/usr/bin", "/usr/local/bin", "/usr", "/usr/", "/usr/./bin", "/usr/games/../bin"})
        EXPECT_TRUE(isSystemInstall(folder)) << folder;
    for (const char* folder : {"/home/ann/kavelora/build", "/opt/kavelora/bin", "/usrx/bin", "/usr/../home/ann/bin",
                               "usr/bin", "", "/"})
        EXPECT_FALSE(isSystemInstall(folder)) << folder;
}

// /usr/bin is writable for root, as in CI: only the rule keeps the file out of it.
TEST(InstallLocation, SettingsOfAnInstalledProgramGoToTheUserFolder) {
    const std::string beside = "/usr/bin/Kavelora.ini";
    if (test::exists(beside)) GTEST_SKIP() << beside << " exists already";
    test::TempDir config;
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    Declararties s;
    s.ProgramFolder = "/usr/bin";
    s.LanguageName = "KaveloraNL.lng";
    const std::string written = saveSettings(s);
    const bool wroteBeside = test::exists(beside);
    if (wroteBeside) ::unlink(beside.c_str());
    EXPECT_FALSE(wroteBeside);
    EXPECT_EQ(written, config.path() + "/kavelora/Kavelora.ini");
    Declararties t;
    t.ProgramFolder = "/usr/bin";
    loadSettings(t);
    EXPECT_EQ(t.LanguageName, "KaveloraNL.lng");
    ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace kavelora

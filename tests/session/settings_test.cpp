/*
 * Checks how the settings file is read and written. applySettingsBytes turns raw file bytes into
 * the language name, the backup flag and the slide interval, whose code 1, 2 or 3 gives 1000, 5000
 * or 10000 ms; saveSettings writes three CRLF lines into the program folder, or into the user's
 * configuration folder when that cannot be written or the program is installed, and returns the
 * path, empty on failure. loadSettings finds the file in the same place, and startUp runs the
 * layout callback before the language callback. Tests that need a file-size limit run in a child
 * process so the limit ends with it.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include "core/fileio.h"
#include "session/settings.h"
#include "tests/support/testutil.h"

using namespace kavelora;
using kavelora::test::TempDir;

namespace {

// Bytes fed to the reader and the four values expected afterwards; intervalMs is derived from
// code.
struct SettingsCase {
    const char* name;
    std::string bytes;
    std::string language;
    bool backup;
    int code;
    int intervalMs;
};

class SettingsLines : public ::testing::TestWithParam<SettingsCase> {};

// Each case starts from default state, so a rejected line shows as the defaults: no language,
// backup on, code 0 and 5000 ms.
TEST_P(SettingsLines, ReadLikeTheProgramWroteThem) {
    const auto& c = GetParam();
    Declararties s;
    applySettingsBytes(s, c.bytes);
    EXPECT_EQ(s.LanguageName, c.language);
    EXPECT_EQ(s.BackupCopy, c.backup);
    EXPECT_EQ(s.DiaIntervalCode, c.code);
    EXPECT_EQ(s.SlideIntervalMs, c.intervalMs);
}

// Worked examples: lfOnlyLosesLastCharacter shows the reader dropping one character before a bare
// LF as though it were CR, turning KaveloraNL.lng into KaveloraNL.ln; lastLineWithoutLfIgnored
// drops DIAINTERVAL=3 because no line feed ends it; a value that names a path or .. is refused.
INSTANTIATE_TEST_SUITE_P(
    Rules, SettingsLines,
    ::testing::Values(
        SettingsCase{"written", "LANGUAGE=KaveloraEN.lng\r\nBACKUP=TRUE\r\nDIAINTERVAL=2\r\n", "KaveloraEN.lng", true, 2, 5000},
        SettingsCase{"interval10", "DIAINTERVAL=3\r\n", "", true, 3, 10000},
        SettingsCase{"interval1", "DIAINTERVAL=1\r\n", "", true, 1, 1000},
        SettingsCase{"unknownCodeKeepsDefault", "DIAINTERVAL=7\r\n", "", true, 0, 5000},
        SettingsCase{"lastLineWithoutLfIgnored", "BACKUP=FALSE\r\nDIAINTERVAL=3", "", false, 0, 5000},
        SettingsCase{"lfOnlyLosesLastCharacter", "LANGUAGE=KaveloraNL.lng\n", "KaveloraNL.ln", true, 0, 5000},
        SettingsCase{"lowerCaseKeyIgnored", "language=X.lng\r\n", "", true, 0, 5000},
        SettingsCase{"blankBeforeEqualsIgnored", "LANGUAGE =X.lng\r\n", "", true, 0, 5000},
        SettingsCase{"backupLowerCaseClears", "BACKUP=true\r\n", "", false, 0, 5000},
        SettingsCase{"backupShortClears", "BACKUP=TR\r\n", "", false, 0, 5000},
        SettingsCase{"lineWithoutEquals", "LANGUAGE\r\nBACKUP=FALSE\r\n", "", false, 0, 5000},
        SettingsCase{"lastOfTwiceWins", "DIAINTERVAL=1\r\nDIAINTERVAL=3\r\n", "", true, 3, 10000},
        SettingsCase{"emptyLanguageWithoutCr", "LANGUAGE=\nBACKUP=FALSE\r\n", "", false, 0, 5000},
        SettingsCase{"pathLanguageIgnored", "LANGUAGE=../evil.lng\r\n", "", true, 0, 5000},
        SettingsCase{"dotDotIgnored", "LANGUAGE=..\r\n", "", true, 0, 5000}),
    [](const auto& info) { return std::string(info.param.name); });

// 32752 bytes of 'x' plus the 16-byte line make 32768 bytes, so the closing line feed is byte
// 32768, one past the 32767 read, and the line has no end within the limit.
TEST(Settings, OnlyTheFirst32767BytesCount) {
    Declararties s;
    std::string bytes(32767 - 15, 'x');
    bytes += "\nDIAINTERVAL=3\r\n";  // its line feed lies past the limit
    applySettingsBytes(s, bytes);
    EXPECT_EQ(s.DiaIntervalCode, 0);
}

// Code 0 is written as an empty DIAINTERVAL value, as the second save shows.
TEST(Settings, SaveWritesThreeCrLfLinesAndLoadsBack) {
    TempDir dir;
    Declararties s;
    s.ProgramFolder = dir.path();
    s.LanguageName = "KaveloraEN.lng";
    s.DiaIntervalCode = 2;
    ASSERT_EQ(saveSettings(s), dir.file("Kavelora.ini"));
    EXPECT_EQ(test::readBytes(dir.file("Kavelora.ini")),
              "LANGUAGE=KaveloraEN.lng\r\nBACKUP=TRUE\r\nDIAINTERVAL=2\r\n");

    s.BackupCopy = false;
    s.DiaIntervalCode = 0;
    saveSettings(s);
    EXPECT_EQ(test::readBytes(dir.file("Kavelora.ini")), "LANGUAGE=KaveloraEN.lng\r\nBACKUP=FALSE\r\nDIAINTERVAL=\r\n");

    Declararties t;
    t.ProgramFolder = dir.path();
    loadSettings(t);
    EXPECT_EQ(t.LanguageName, "KaveloraEN.lng");
    EXPECT_FALSE(t.BackupCopy);
}

// The layout callback must see ListClickEnabled already set and the language callback a full text
// count; set shifts 1 to 15 start blank while slots 0 and 16 stay empty.
TEST(Settings, StartUpWithoutFileGivesDefaultsInOrder) {
    TempDir dir, config;
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    Declararties s;
    s.ProgramFolder = dir.path();
    std::vector<std::string> order;
    startUp(s, [&] { order.push_back("layout:" + std::to_string(s.ListClickEnabled)); },
            [&] { order.push_back("language:" + std::to_string(s.LanguageTextCount)); });
    EXPECT_EQ(order, (std::vector<std::string>{"layout:1", "language:" + std::to_string(LanguageLastIndex)}));
    EXPECT_EQ(s.project.EntryCount(), 0);
    EXPECT_TRUE(s.BackupCopy);
    EXPECT_EQ(s.DiaIntervalCode, 0);
    EXPECT_EQ(s.SlideIntervalMs, 5000);
    EXPECT_TRUE(s.project.SetShift[0].empty());
    EXPECT_TRUE(s.project.SetShift[16].empty());
    for (int n = 1; n <= 15; ++n) EXPECT_EQ(s.project.SetShift[n], BlankMask);
    unsetenv("XDG_CONFIG_HOME");
}

// Save returns the fallback path it used, and load must look in the same fallback to find the
// language again.
TEST(Settings, UnwritableProgramFolderFallsBackToConfigFolder) {
    TempDir config;
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    Declararties s;
    s.ProgramFolder = "/proc";  // cannot be written, even by root
    s.LanguageName = "KaveloraNL.lng";
    const std::string written = saveSettings(s);
    EXPECT_EQ(written, config.path() + "/kavelora/Kavelora.ini");
    Declararties t;
    t.ProgramFolder = "/proc";
    loadSettings(t);
    EXPECT_EQ(t.LanguageName, "KaveloraNL.lng");
    unsetenv("XDG_CONFIG_HOME");
}

// A full disk, made real for root with a file-size limit: the previous settings file stays whole.
TEST(Settings, FailedSaveKeepsPreviousFile) {
    TempDir dir;
    const std::string ini = dir.file("Kavelora.ini");
    const std::string before = "LANGUAGE=KaveloraEN.lng\r\nBACKUP=TRUE\r\nDIAINTERVAL=1\r\n";
    test::writeBytes(ini, before);
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit lim{10, 10};
        setrlimit(RLIMIT_FSIZE, &lim);
        Declararties s;
        s.ProgramFolder = dir.path();
        s.LanguageName = "AnotherLanguageFile.lng";
        // The fallback folder must fail as well for this check; point it somewhere unwritable.
        setenv("XDG_CONFIG_HOME", "/proc/kavelora-none", 1);
        _exit(saveSettings(s).empty() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(test::readBytes(ini), before);
}

// Installed under /usr the program keeps its settings in the user's configuration folder only.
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

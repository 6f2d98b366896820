// The options file beside the settings file: its lines, its folder, and that the settings stay as
// they are.
#include <gtest/gtest.h>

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
}  // namespace kavelora

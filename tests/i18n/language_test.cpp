#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <utility>
#include <vector>

#include "core/fileio.h"
#include "i18n/language.h"
#include "tests/support/testutil.h"

using namespace kavelora;
using kavelora::test::TempDir;

namespace {

// A state as start-up leaves it, with the program's folder in a temporary folder.
Declararties startedState(const std::string& folder) {
    Declararties s;
    s.ProgramFolder = folder;
    s.LanguageTextCount = 100;
    loadLanguageTable(s);
    return s;
}

std::vector<std::string> crlfLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at; (at = bytes.find("\r\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(bytes.substr(start, at - start));
    EXPECT_EQ(start, bytes.size()) << "bytes after the last CR LF";
    return lines;
}

TEST(LanguageTemplate, BuiltInTableWritesTheTemplateByteForByte) {
    TempDir dir;
    Declararties s = startedState(dir.path());
    ASSERT_TRUE(writeLanguageFile(s));
    const std::string bytes = test::readBytes(dir.file("KaveloraEN.lng"));
    EXPECT_EQ(bytes, languageFileText(s));

    const std::vector<std::string> lines = crlfLines(bytes);
    ASSERT_EQ(lines.size(), 101u);
    EXPECT_EQ(lines[0], "<EN>English");
    EXPECT_EQ(lines[1], "<01>File");
    EXPECT_EQ(lines[9], "<09>Select Folder");
    EXPECT_EQ(lines[10], "<10>Set language");
    EXPECT_EQ(lines[16], "<16>");
    EXPECT_EQ(lines[27], "<27><<< Add");
    EXPECT_EQ(lines[74],
              "<74>Use the buttons to sort, change exif information of (multiple) picture(s). You can always save "
              "your project in the Menu of show your current project in a diashow.");
    EXPECT_EQ(lines[76], std::string("<76>If you have problems with the program then please contact me(") +
                             MakerContact + "). Then I might be able to make the program better.");
    EXPECT_EQ(lines[100], "<100>");

    // Indexes without a built-in text are written empty; the others carry their text.
    for (int i : {0, 16, 20, 43, 49, 56, 69, 77, 79, 94, 97, 100}) EXPECT_FALSE(hasBuiltInText(i)) << i;
    for (int i : {1, 15, 21, 42, 50, 55, 70, 76, 80, 93, 95, 96}) EXPECT_TRUE(hasBuiltInText(i)) << i;
}

TEST(LanguageTemplate, HeaderStaysEnglishWhateverTheTableHolds) {
    TempDir dir;
    Declararties s = startedState(dir.path());
    s.LanguageTable[0] = "Nederlands";
    s.LanguageTable[1] = "Bestand";
    const std::vector<std::string> lines = crlfLines(languageFileText(s));
    EXPECT_EQ(lines[0], "<EN>English");
    EXPECT_EQ(lines[1], "<01>Bestand");
}

// Reading the template back gives the table that wrote it (entry 100 aside, which no file can set).
TEST(LanguageTemplate, ReadsBackAsTheSameTable) {
    TempDir dir;
    Declararties s = startedState(dir.path());
    for (int i = 0; i < LanguageTableSize; ++i) s.LanguageTable[i] = "text " + std::to_string(i);
    ASSERT_TRUE(writeLanguageFile(s));
    Declararties t;
    t.ProgramFolder = dir.path();
    t.LanguageName = "KaveloraEN.lng";
    loadLanguageTable(t);
    EXPECT_EQ(t.LanguageTable[0], "English");
    for (int i = 1; i < 100; ++i) EXPECT_EQ(t.LanguageTable[i], s.LanguageTable[i]) << i;
    EXPECT_EQ(t.LanguageTable[100], "");
}

// A failed write (a real full-disk error, through a file-size limit) keeps the previous template whole.
TEST(LanguageTemplate, FailedWriteKeepsPreviousFile) {
    TempDir dir;
    const std::string path = dir.file("KaveloraEN.lng");
    const std::string before = "<EN>English\r\n<01>Old file\r\n";
    test::writeBytes(path, before);
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit lim{100, 100};
        setrlimit(RLIMIT_FSIZE, &lim);
        Declararties s = startedState(dir.path());
        _exit(writeLanguageFile(s) ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write should have failed and said so";
    EXPECT_EQ(test::readBytes(path), before);
    // No temporary file is left behind.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1);
}

struct ReaderCase {
    const char* name;
    std::string bytes;
    std::vector<std::pair<int, std::string>> changed;  // entries that differ from the built-in table
};

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class LanguageReader : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(LanguageReader, AppliesOnlyWellFormedLines) {
    const ReaderCase& c = GetParam();
    Declararties s = startedState("/nonexistent");
    std::array<std::string, LanguageTableSize> expected = s.LanguageTable;
    for (const auto& [index, text] : c.changed) expected[index] = text;
    applyLanguageBytes(s, c.bytes);
    for (int i = 0; i < LanguageTableSize; ++i) EXPECT_EQ(s.LanguageTable[i], expected[i]) << "entry " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LanguageReader,
    ::testing::Values(
        ReaderCase{"HeaderAndOneEntry", "<EN>English\r\n<01>Bestand\r\n", {{0, "English"}, {1, "Bestand"}}},
        ReaderCase{"LastLineWithoutCrIsDropped", "<EN>English\r\n<01>Bestand", {{0, "English"}}},
        ReaderCase{"LfOnlyFileChangesNothing", "<EN>English\n<01>Bestand\n", {}},
        ReaderCase{"CrAloneEndsALine", "<01>Bestand\r<02>Openen\r", {{1, "Bestand"}, {2, "Openen"}}},
        ReaderCase{"LfInsideALineIsDropped", "<0\n1>Best\nand\r\n", {{1, "Bestand"}}},
        ReaderCase{"OneDigitIndexIsSkipped", "<5>Over\r\n", {}},
        ReaderCase{"BlanksAroundTheTextBelongToIt", "<05> About \r\n", {{5, " About "}}},
        ReaderCase{"LaterLineWins", "<24>Eerste\r\n<24>Tweede\r\n", {{24, "Tweede"}}},
        ReaderCase{"EntryHundredIsNeverRead", "<100>Honderd\r\n", {}},
        ReaderCase{"NegativeIndexIsSkipped", "<-5>Min\r\n<-1>Min\r\n", {}},
        ReaderCase{"LeadingBlankBeforeDigit", "< 7>Zeven\r\n", {{7, "Zeven"}}},
        ReaderCase{"TrailingGarbageAfterDigit", "<7x>Zeven\r\n", {{7, "Zeven"}}},
        ReaderCase{"NoNumberReadsZero", "<xx>Nul\r\n", {{0, "Nul"}}},
        ReaderCase{"FractionRounds", "<.9>Een\r\n<3.>Drie\r\n", {{1, "Een"}, {3, "Drie"}}},
        ReaderCase{"ExactlyFourCharactersGiveEmptyText", "<03>\r\n", {{3, ""}}},
        ReaderCase{"ShortAndFreeLinesAreSkipped", "\r\n<0\r\nfree text\r\n<01\r\n01>x\r\n", {}},
        ReaderCase{"EntryWithoutBuiltInTextIsStored", "<16>Zestien\r\n<99>Negenennegentig\r\n",
                   {{16, "Zestien"}, {99, "Negenennegentig"}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct EncodingCase {
    const char* name;
    std::string bytes;
    int index;
    std::string text;  // UTF-8
};

void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

class LanguageEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(LanguageEncoding, DecodesIntoUtf8) {
    const EncodingCase& c = GetParam();
    Declararties s = startedState("/nonexistent");
    applyLanguageBytes(s, c.bytes);
    EXPECT_EQ(s.LanguageTable[c.index], c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, LanguageEncoding,
    ::testing::Values(
        EncodingCase{"Utf8StaysAsItIs", "<FR>Fran\xC3\xA7" "ais\r\n<01>Caf\xC3\xA9 \xE2\x82\xAC\r\n", 1,
                     "Caf\xC3\xA9 \xE2\x82\xAC"},
        EncodingCase{"Windows1252WhenNotUtf8", "<FR>Fran\xE7" "ais\r\n<01>Caf\xE9 \x80\r\n", 1,
                     "Caf\xC3\xA9 \xE2\x82\xAC"},
        EncodingCase{"Windows1252Header", "<FR>Fran\xE7" "ais\r\n", 0, "Fran\xC3\xA7" "ais"},
        // One stray byte makes the whole file Windows-1252, so a valid pair elsewhere reads as two letters.
        EncodingCase{"OneBadByteDecidesForTheFile", "<01>\xC3\xA9\r\n<02>\xE9\r\n", 1, "\xC3\x83\xC2\xA9"},
        // Positions count characters: the 4th character of "<0é>x" is ">" although its 4th byte is not.
        EncodingCase{"PositionsCountCharacters", "<0\xC3\xA9>Nul\r\n", 0, "Nul"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LanguageLoad, FileReplacesBuiltInTextsAndKeepsEntriesWithoutOne) {
    TempDir dir;
    test::writeBytes(dir.file("KaveloraAA.lng"), "<AA>Eerste\r\n<01>Bestand\r\n<16>Zestien\r\n");
    test::writeBytes(dir.file("KaveloraBB.lng"), "<BB>Tweede\r\n<02>Openen\r\n");
    Declararties s = startedState(dir.path());
    s.LanguageName = "KaveloraAA.lng";
    loadLanguageTable(s);
    EXPECT_EQ(s.LanguageTable[1], "Bestand");
    EXPECT_EQ(s.LanguageTable[16], "Zestien");

    // The built-in texts come back first; entries without one keep the earlier file's text.
    s.LanguageName = "KaveloraBB.lng";
    loadLanguageTable(s);
    EXPECT_EQ(s.LanguageTable[0], "Tweede");
    EXPECT_EQ(s.LanguageTable[1], "File");
    EXPECT_EQ(s.LanguageTable[2], "Openen");
    EXPECT_EQ(s.LanguageTable[16], "Zestien");

    s.LanguageName.clear();
    loadLanguageTable(s);
    EXPECT_EQ(s.LanguageTable[2], "Load project");
    EXPECT_EQ(s.LanguageTable[0], "Tweede");
}

TEST(LanguageLoad, MissingFileOrPathNameLeavesBuiltInTexts) {
    TempDir outside;
    TempDir dir;
    test::writeBytes(outside.file("evil.lng"), "<01>Buiten\r\n");
    const std::string relative = "../" + outside.path().substr(outside.path().rfind('/') + 1) + "/evil.lng";
    ASSERT_TRUE(test::exists(dir.path() + "/" + relative));
    for (const std::string& name : {std::string("KaveloraXX.lng"), outside.file("evil.lng"), relative}) {
        Declararties s = startedState(dir.path());
        s.LanguageName = name;
        loadLanguageTable(s);
        EXPECT_EQ(s.LanguageTable[1], "File") << name;
    }
}

std::string dutchFile() { return test::readBytes(std::string(KAVELORA_DATA_DIR) + "/KaveloraNL.lng"); }

TEST(DutchLanguage, SwitchesTheCaptionsToDutch) {
    const std::string bytes = dutchFile();
    ASSERT_FALSE(bytes.empty());
    TempDir dir;
    test::writeBytes(dir.file("KaveloraNL.lng"), bytes);
    Declararties s = startedState(dir.path());
    s.LanguageName = "KaveloraNL.lng";
    loadLanguageTable(s);
    EXPECT_EQ(s.LanguageTable[0], "Nederlands");
    EXPECT_EQ(s.LanguageTable[1], "Bestand");
    EXPECT_EQ(s.LanguageTable[2], "Project openen");
    EXPECT_EQ(s.LanguageTable[8], "Annuleren");
    EXPECT_EQ(s.LanguageTable[24], "Sorteer op datum");
    EXPECT_EQ(s.LanguageTable[27], "<<< Toevoegen");
    EXPECT_EQ(s.LanguageTable[80], "Jaar");
    // Every entry that has a built-in text has a Dutch one.
    Declararties english = startedState(dir.path());
    for (int i = 1; i < LanguageTableSize; ++i) {
        if (!hasBuiltInText(i)) continue;
        EXPECT_FALSE(s.LanguageTable[i].empty()) << i;
        std::string line = (i < 10 ? "<0" : "<") + std::to_string(i) + ">";
        EXPECT_NE(bytes.find("\r\n" + line), std::string::npos) << "no line for " << i;
    }
    int differing = 0;
    for (int i = 1; i < LanguageTableSize; ++i) differing += s.LanguageTable[i] != english.LanguageTable[i];
    EXPECT_GT(differing, 60);

    // CR LF everywhere, the program's header layout, listed under its Dutch name.
    const std::vector<std::string> lines = crlfLines(bytes);
    EXPECT_EQ(lines.front(), "<NL>Nederlands");
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), static_cast<long>(lines.size()));
    const auto listed = listLanguageFiles(dir.path());
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].text, "Nederlands - KaveloraNL.lng");
    EXPECT_EQ(languageNameFromChoice(listed[0].text, listed), "KaveloraNL.lng");
}

TEST(LanguageDialog, ListsLngFilesWithTheirDisplayNames) {
    TempDir dir;
    Declararties s = startedState(dir.path());
    ASSERT_TRUE(writeLanguageFile(s));
    test::writeBytes(dir.file("KaveloraNL.lng"), "<NL>Nederland\n<01>Bestand\n");     // LF only: last letter cut
    test::writeBytes(dir.file("KaveloraFR.lng"), "<FR>Fran\xE7" "ais\r\n");           // Windows-1252
    test::writeBytes(dir.file("short.lng"), "<E>");                                   // shorter than 5
    test::writeBytes(dir.file("four.lng"), "<EN>\r\n");                               // nothing between
    test::writeBytes(dir.file("notes.lng"), "Some notes\r\n");                        // not listed
    test::writeBytes(dir.file("empty.lng"), "");                                      // not listed
    test::writeBytes(dir.file("readme.txt"), "<TX>Text\r\n");                         // not *.lng
    ASSERT_EQ(::mkdir(dir.file("folder.lng").c_str(), 0755), 0);                      // not a file

    std::vector<std::string> texts;
    for (const auto& item : listLanguageFiles(dir.path())) {
        texts.push_back(item.text);
        EXPECT_EQ(item.text.substr(item.text.size() - item.fileName.size()), item.fileName);
    }
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{" - four.lng", " - short.lng", "English - KaveloraEN.lng",
                                               "Fran\xC3\xA7" "ais - KaveloraFR.lng", "Nederlan - KaveloraNL.lng"}));
    EXPECT_TRUE(listLanguageFiles(dir.file("missing")).empty());
}

struct ChoiceCase {
    const char* name;
    std::string text;
    std::string expected;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class LanguageChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(LanguageChoice, TakesTheFileName) {
    const std::vector<LanguageListItem> listed = {
        {"English - KaveloraEN.lng", "KaveloraEN.lng"},
        {"Mine - MyOwnLanguage.lng", "MyOwnLanguage.lng"},
    };
    EXPECT_EQ(languageNameFromChoice(GetParam().text, listed), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, LanguageChoice,
    ::testing::Values(
        ChoiceCase{"EmptyTextDoesNothing", "", ""},
        ChoiceCase{"ListedItem", "English - KaveloraEN.lng", "KaveloraEN.lng"},
        ChoiceCase{"ListedItemWithLongerName", "Mine - MyOwnLanguage.lng", "MyOwnLanguage.lng"},
        ChoiceCase{"TypedTextLastFourteen", "Deutsch - KaveloraDE.lng", "KaveloraDE.lng"},
        ChoiceCase{"TypedShortTextWhole", "nl.lng", "nl.lng"},
        ChoiceCase{"LastFourteenCountCharacters", "x\xC3\xA9" "abcdefghijklm", "\xC3\xA9" "abcdefghijklm"},
        ChoiceCase{"PathIsIgnored", "../../etc/x", ""},
        ChoiceCase{"PathInLastFourteenIsIgnored", "folder/a/b.lng", ""},
        ChoiceCase{"DotDotIsIgnored", "..", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

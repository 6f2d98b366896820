/*
 * Tests how the language table is built, written, read and listed. startedTable gives the built-in
 * English table that most cases start from, and crlfLines splits written or shipped bytes the way
 * the template lays them out. Writing checks the exact template, its English header, a round trip
 * through loadLanguageTable and a failed write that must leave the old file alone. Reading checks
 * which lines are applied and how UTF-8 and Windows-1252 bytes are told apart. The shipped data
 * files are found by name pattern and checked for completeness, and the dialog helpers turn files
 * into list texts and a chosen text back into a file name.
 */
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

// Start-up writes the template up to the last index.
constexpr int StartedTextCount = LanguageLastIndex;

// The table as start-up leaves it without a language file: the built-in texts.
TextTable startedTable() {
    // No file named and a folder that does not exist, so the load leaves only the built-in texts;
    // later tests use this as their baseline.
    TextTable table{};
    loadLanguageTable(table, "/nonexistent", "");
    return table;
}

std::vector<std::string> crlfLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Each CR LF ends one line and the search resumes two bytes after it, so "a\r\nb\r\n" gives
    // "a" and "b" with start ending at 6, the size; an LF without a CR stays inside a line.
    for (std::size_t at; (at = bytes.find("\r\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(bytes.substr(start, at - start));
    // Any bytes after the last CR LF are dropped from the result, so this check is what reports
    // them.
    EXPECT_EQ(start, bytes.size()) << "bytes after the last CR LF";
    return lines;
}

TEST(LanguageTemplate, BuiltInTableWritesTheTemplateByteForByte) {
    TempDir dir;
    const TextTable table = startedTable();
    ASSERT_TRUE(writeLanguageFile(table, StartedTextCount, dir.path()));
    const std::string bytes = test::readBytes(dir.file("KaveloraEN.lng"));
    // The file on disk and languageFileText must agree byte for byte, so either one can be checked
    // in place of the other.
    EXPECT_EQ(bytes, languageFileText(table, StartedTextCount));

    const std::vector<std::string> lines = crlfLines(bytes);
    // Below 100 every index gets its own line, so a line's position in the vector equals its
    // index; that is why lines[97] is the bare tag of an entry with no text.
    ASSERT_GE(lines.size(), 100u);
    EXPECT_EQ(lines[0], "<EN>English");
    EXPECT_EQ(lines[1], "<01>File");
    EXPECT_EQ(lines[9], "<09>Select Folder");
    EXPECT_EQ(lines[10], "<10>Set language");
    EXPECT_EQ(lines[16], "<16>Export finished");
    EXPECT_EQ(lines[97], "<97>");
    // A text may itself begin with '<', since everything after the four-character tag belongs to
    // the text.
    EXPECT_EQ(lines[27], "<27><<< Add");
    EXPECT_EQ(lines[74],
              "<74>Use the buttons to sort, change exif information of (multiple) picture(s). You can always save "
              "your project in the menu, or show your current project as a slide show.");
    EXPECT_EQ(lines[76], std::string("<76>If you have problems with the program then please contact me(") +
                             MakerContact + "). Then I might be able to make the program better.");
    // Below 100 indexes without a built-in text are written empty; from 100 up only the texts there are,
    // as three-digit lines.
    for (std::size_t n = 100; n < lines.size(); ++n) {
        // Three-digit lines have '>' at position 4, and requiring more than five characters also
        // means none of them is written with empty text.
        ASSERT_EQ(lines[n].size() > 5 ? lines[n][4] : ' ', '>') << lines[n];
        const int index = std::stoi(lines[n].substr(1, 3));
        EXPECT_GE(index, 100);
        EXPECT_TRUE(hasBuiltInText(index)) << lines[n];
    }
    // These lists mark the edges of the built-in table: the header and the gaps at 78, 79, 94 and
    // 97 to 99, beside neighbours that do have a text.
    for (int i : {0, 78, 79, 94, 97, 98, 99}) EXPECT_FALSE(hasBuiltInText(i)) << i;
    for (int i : {1, 15, 16, 20, 21, 42, 43, 49, 50, 55, 56, 62, 63, 69, 70, 76, 77, 80, 93, 95, 96}) EXPECT_TRUE(hasBuiltInText(i)) << i;
}

// The English texts say what they mean.
TEST(BuiltInTexts, WordsAreEnglish) {
    const std::pair<int, const char*> whole[] = {{13, "Slide show"},     {26, "Shift date"}, {33, "Length x width"},
                                                 {35, "Date digitized"}, {88, "Relative"},   {91, "digitized date"}};
    for (const auto& [index, text] : whole) EXPECT_EQ(builtInText(index), text) << index;
    const std::pair<int, const char*> parts[] = {
        {71, "without losing quality"}, {73, "Click one to see it and change its times"},
        {74, "save your project in the menu, or show your current project as a slide show."}};
    for (const auto& [index, text] : parts) EXPECT_NE(builtInText(index).find(text), std::string::npos) << index;
}

TEST(LanguageTemplate, HeaderStaysEnglishWhateverTheTableHolds) {
    TextTable table = startedTable();
    // Entry 0 and entry 1 are both changed, yet only entry 1's new text reaches the file.
    table[0] = "Nederlands";
    table[1] = "Bestand";
    const std::vector<std::string> lines = crlfLines(languageFileText(table, StartedTextCount));
    EXPECT_EQ(lines[0], "<EN>English");
    EXPECT_EQ(lines[1], "<01>Bestand");
}

// Reading the template back gives the table that wrote it, two-digit and three-digit lines alike.
TEST(LanguageTemplate, ReadsBackAsTheSameTable) {
    TempDir dir;
    TextTable s = startedTable();
    // Every entry gets a distinct non-empty text, so a line written under a wrong index or read
    // into a wrong slot shows up as a mismatch.
    for (int i = 0; i < LanguageTableSize; ++i) s[i] = "text " + std::to_string(i);
    ASSERT_TRUE(writeLanguageFile(s, StartedTextCount, dir.path()));
    TextTable t{};
    loadLanguageTable(t, dir.path(), "KaveloraEN.lng");
    // Entry 0 comes back as "English" and not "text 0" because the header line is always written
    // in English.
    EXPECT_EQ(t[0], "English");
    for (int i = 1; i < LanguageTableSize; ++i) EXPECT_EQ(t[i], s[i]) << i;
}

// A failed write (a real full-disk error, through a file-size limit) keeps the previous template whole.
TEST(LanguageTemplate, FailedWriteKeepsPreviousFile) {
    TempDir dir;
    const std::string path = dir.file("KaveloraEN.lng");
    const std::string before = "<EN>English\r\n<01>Old file\r\n";
    test::writeBytes(path, before);
    // The write runs in a child process so that the file-size limit applies only there and not to
    // the test runner.
    pid_t pid = fork();
    if (pid == 0) {
        // Without ignoring SIGXFSZ, going over the limit would kill the child; ignored, the write
        // fails with an error that writeLanguageFile must report.
        signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limits of 100 bytes, far below the size of the full template.
        rlimit lim{100, 100};
        setrlimit(RLIMIT_FSIZE, &lim);
        // The exit code is inverted: 0 means the write returned false. _exit skips the atexit
        // handlers and stdio flushes that the child copied from the parent.
        _exit(writeLanguageFile(startedTable(), StartedTextCount, dir.path()) ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write should have failed and said so";
    EXPECT_EQ(test::readBytes(path), before);
    // No temporary file is left behind.
    int files = 0;
    // Only the old KaveloraEN.lng may be in the folder, so a leftover temporary file raises the
    // count above one.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1);
}

struct ReaderCase {
    const char* name;
    std::string bytes;
    // Every entry not listed here must keep its built-in text after the bytes are applied.
    std::vector<std::pair<int, std::string>> changed;  // entries that differ from the built-in table
};

// Makes gtest print the case name instead of the raw bytes, which may hold control characters.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class LanguageReader : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(LanguageReader, AppliesOnlyWellFormedLines) {
    const ReaderCase& c = GetParam();
    TextTable s = startedTable();
    TextTable expected = s;
    for (const auto& [index, text] : c.changed) expected[index] = text;
    // The whole table is compared afterwards, so a line that is wrongly applied to any index also
    // fails.
    applyLanguageBytes(s, c.bytes);
    for (int i = 0; i < LanguageTableSize; ++i) EXPECT_EQ(s[i], expected[i]) << "entry " << i;
}

// As the cases show, a line ends at a CR, an LF is dropped wherever it stands, and a text without
// a final CR is lost. A line must start with '<' and have '>' as its fourth character. The two
// characters between are read leniently: a leading blank or a trailing letter is ignored, no
// number gives 0, and a fraction rounds, so "<.9>" gives 1. The text starts at the fifth
// character, blanks included.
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
        ReaderCase{"ThreeDigitLines", "<100>Honderd\r\n<999>Laatste\r\n<123> \r\n",
                   {{100, "Honderd"}, {999, "Laatste"}, {123, " "}}},
        // Three-digit lines are exact: below 100, a fourth digit, blanks or signs are not an index.
        ReaderCase{"MalformedThreeDigitLinesAreSkipped",
                   "<099>x\r\n<1000>x\r\n< 12>x\r\n<+12>x\r\n<1.5>x\r\n<12a>x\r\n<100\r\n", {}},
        ReaderCase{"NegativeIndexIsSkipped", "<-5>Min\r\n<-1>Min\r\n", {}},
        ReaderCase{"LeadingBlankBeforeDigit", "< 7>Zeven\r\n", {{7, "Zeven"}}},
        ReaderCase{"TrailingGarbageAfterDigit", "<7x>Zeven\r\n", {{7, "Zeven"}}},
        ReaderCase{"NoNumberReadsZero", "<xx>Nul\r\n", {{0, "Nul"}}},
        ReaderCase{"FractionRounds", "<.9>Een\r\n<3.>Drie\r\n", {{1, "Een"}, {3, "Drie"}}},
        ReaderCase{"ExactlyFourCharactersGiveEmptyText", "<03>\r\n", {{3, ""}}},
        ReaderCase{"ShortAndFreeLinesAreSkipped", "\r\n<0\r\nfree text\r\n<01\r\n01>x\r\n", {}},
        ReaderCase{"EntryWithoutBuiltInTextIsStored", "<97>Zevenennegentig\r\n<99>Negenennegentig\r\n",
                   {{97, "Zevenennegentig"}, {99, "Negenennegentig"}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct EncodingCase {
    const char* name;
    std::string bytes;
    int index;
    // The entry's expected text after decoding, in UTF-8 whatever the file's own encoding.
    std::string text;  // UTF-8
};

void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

class LanguageEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(LanguageEncoding, DecodesIntoUtf8) {
    const EncodingCase& c = GetParam();
    TextTable s = startedTable();
    applyLanguageBytes(s, c.bytes);
    EXPECT_EQ(s[c.index], c.text);
}

// The encoding is decided once for the whole file: valid UTF-8 is kept as it is, otherwise every
// byte is read as Windows-1252, so "\xE9" becomes "\xC3\xA9" and "\x80" becomes the three-byte
// euro sign.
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

// Entry 97 has no built-in text, so it shows what happens to entries that a built-in reset cannot
// restore.
TEST(LanguageLoad, FileReplacesBuiltInTextsAndKeepsEntriesWithoutOne) {
    TempDir dir;
    test::writeBytes(dir.file("KaveloraAA.lng"), "<AA>Eerste\r\n<01>Bestand\r\n<97>Zevenennegentig\r\n");
    test::writeBytes(dir.file("KaveloraBB.lng"), "<BB>Tweede\r\n<02>Openen\r\n");
    TextTable s = startedTable();
    loadLanguageTable(s, dir.path(), "KaveloraAA.lng");
    EXPECT_EQ(s[1], "Bestand");
    EXPECT_EQ(s[97], "Zevenennegentig");

    // The built-in texts come back first; entries without one keep the earlier file's text.
    loadLanguageTable(s, dir.path(), "KaveloraBB.lng");
    // Entry 1 is back to "File" because the second load resets the built-in texts before applying
    // KaveloraBB.lng, while 97 keeps the first file's text.
    EXPECT_EQ(s[0], "Tweede");
    EXPECT_EQ(s[1], "File");
    EXPECT_EQ(s[2], "Openen");
    EXPECT_EQ(s[97], "Zevenennegentig");

    // An empty name restores the built-in texts. Entry 0, which has none, keeps the last header
    // read.
    loadLanguageTable(s, dir.path(), "");
    EXPECT_EQ(s[2], "Load project");
    EXPECT_EQ(s[0], "Tweede");
}

TEST(LanguageLoad, MissingFileOrPathNameLeavesBuiltInTexts) {
    TempDir outside;
    TempDir dir;
    test::writeBytes(outside.file("evil.lng"), "<01>Buiten\r\n");
    // Builds "../<outside's folder name>/evil.lng", a relative name that leads from dir to the
    // file in outside.
    const std::string relative = "../" + outside.path().substr(outside.path().rfind('/') + 1) + "/evil.lng";
    ASSERT_TRUE(test::exists(dir.path() + "/" + relative));
    // The three names are a missing file, an absolute path and a relative path. The last two do
    // reach a real file, so only the refusal of path names can keep "File" in entry 1.
    for (const std::string& name : {std::string("KaveloraXX.lng"), outside.file("evil.lng"), relative}) {
        TextTable s = startedTable();
        loadLanguageTable(s, dir.path(), name);
        EXPECT_EQ(s[1], "File") << name;
    }
}

std::string dutchFile() { return test::readBytes(std::string(KAVELORA_DATA_DIR) + "/KaveloraNL.lng"); }

TEST(DutchLanguage, SwitchesTheCaptionsToDutch) {
    const std::string bytes = dutchFile();
    ASSERT_FALSE(bytes.empty());
    TempDir dir;
    test::writeBytes(dir.file("KaveloraNL.lng"), bytes);
    TextTable s = startedTable();
    loadLanguageTable(s, dir.path(), "KaveloraNL.lng");
    EXPECT_EQ(s[0], "Nederlands");
    EXPECT_EQ(s[1], "Bestand");
    EXPECT_EQ(s[2], "Project openen");
    EXPECT_EQ(s[8], "Annuleren");
    EXPECT_EQ(s[24], "Sorteer op datum");
    EXPECT_EQ(s[27], "<<< Toevoegen");
    EXPECT_EQ(s[80], "Jaar");
}

// The language files the program ships (data/Kavelora??.lng), found in the folder so that a new one is
// checked without being named here.
std::vector<std::string> shippedLanguageFiles() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(KAVELORA_DATA_DIR)) {
        const std::string name = entry.path().filename().string();
        // Accepts exactly "Kavelora" plus two characters plus ".lng", 14 characters in all. The
        // sort gives a fixed order for the instantiated tests.
        if (name.size() == 14 && name.rfind("Kavelora", 0) == 0 && name.substr(10) == ".lng") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The %1, %2 ... a text carries, in the order they stand; a translation needs the same set.
std::vector<std::string> placeholders(const std::string& text) {
    std::vector<std::string> found;
    // Collects every '%' followed by a digit from 1 to 9. The sort makes the comparison ignore
    // order, so "%2 of %1" and "%1 of %2" both give {"%1", "%2"}.
    for (std::size_t at = text.find('%'); at != std::string::npos && at + 1 < text.size(); at = text.find('%', at + 1))
        if (text[at + 1] >= '1' && text[at + 1] <= '9') found.push_back(text.substr(at, 2));
    std::sort(found.begin(), found.end());
    return found;
}

class ShippedLanguage : public ::testing::TestWithParam<std::string> {};

// Every shipped file is complete: a line, with a text, for every index that has a built-in English
// text, no line for an index that has none (a mistyped number), the same placeholders as the English
// text, CR LF line ends and the program's header layout; it is listed under its own name.
TEST_P(ShippedLanguage, IsCompleteAndWellFormed) {
    const std::string name = GetParam();
    // Characters 8 and 9 of the file name are the language code, which the header tag must repeat.
    const std::string code = name.substr(8, 2);
    const std::string bytes = test::readBytes(std::string(KAVELORA_DATA_DIR) + "/" + name);
    ASSERT_FALSE(bytes.empty());
    const std::vector<std::string> lines = crlfLines(bytes);
    // When the count of LF bytes equals the count of CR LF lines, every LF belongs to a CR LF.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), static_cast<long>(lines.size())) << "a bare LF";
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().substr(0, 4), "<" + code + ">");
    EXPECT_GT(lines.front().size(), 4u) << "no display name";

    TempDir dir;
    test::writeBytes(dir.file(name), bytes);
    TextTable s = startedTable();
    loadLanguageTable(s, dir.path(), name);
    const TextTable english = startedTable();
    int differing = 0;
    for (int i = 1; i < LanguageTableSize; ++i) {
        // Indexes below 10 get a leading zero, so the tags read "<05>", "<42>" and "<100>".
        // Prefixing CR LF matches the tag only at the start of a line and never the header.
        const std::string line = (i < 10 ? "<0" : "<") + std::to_string(i) + ">";
        const bool hasLine = bytes.find("\r\n" + line) != std::string::npos;
        if (!hasBuiltInText(i)) {
            EXPECT_FALSE(hasLine) << name << ": a line for " << i << ", which has no English text";
            continue;
        }
        EXPECT_TRUE(hasLine) << name << ": no line for " << i << " (" << english[i] << ")";
        EXPECT_FALSE(s[i].empty()) << name << ": " << i;
        EXPECT_EQ(placeholders(s[i]), placeholders(english[i])) << name << ": " << i << " " << s[i];
        // Counts the entries that differ from English; more than 60 of them are required.
        differing += s[i] != english[i];
    }
    EXPECT_GT(differing, 60) << name << " is mostly English";

    // Listing a folder that holds only this file must give one item, whose text is the header's
    // display name, " - " and the file name. Choosing that text must lead back to the same file.
    const auto listed = listLanguageFiles(dir.path());
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].text, lines.front().substr(4) + " - " + name);
    EXPECT_EQ(languageNameFromChoice(listed[0].text, listed), name);
}

// Each instantiated test is named by its two-letter language code.
INSTANTIATE_TEST_SUITE_P(Shipped, ShippedLanguage, ::testing::ValuesIn(shippedLanguageFiles()),
                         [](const auto& info) { return info.param.substr(8, 2); });

TEST(ShippedLanguages, GermanFrenchSpanishAndDutchAmongThem) {
    const std::vector<std::string> shipped = shippedLanguageFiles();
    for (const char* name : {"KaveloraDE.lng", "KaveloraES.lng", "KaveloraFR.lng", "KaveloraNL.lng"})
        EXPECT_NE(std::find(shipped.begin(), shipped.end(), name), shipped.end()) << name;
}

TEST(LanguageDialog, ListsLngFilesWithTheirDisplayNames) {
    TempDir dir;
    ASSERT_TRUE(writeLanguageFile(startedTable(), StartedTextCount, dir.path()));
    // With LF endings the display name loses its last character: "Nederland" is listed as
    // "Nederlan".
    test::writeBytes(dir.file("KaveloraNL.lng"), "<NL>Nederland\n<01>Bestand\n");     // LF only: last letter cut
    test::writeBytes(dir.file("KaveloraFR.lng"), "<FR>Fran\xE7" "ais\r\n");           // Windows-1252
    test::writeBytes(dir.file("short.lng"), "<E>");                                   // shorter than 5
    test::writeBytes(dir.file("four.lng"), "<EN>\r\n");                               // nothing between
    test::writeBytes(dir.file("notes.lng"), "Some notes\r\n");                        // not listed
    test::writeBytes(dir.file("empty.lng"), "");                                      // not listed
    test::writeBytes(dir.file("readme.txt"), "<TX>Text\r\n");                         // not *.lng
    // A folder named like a language file, which must not be listed.
    ASSERT_EQ(::mkdir(dir.file("folder.lng").c_str(), 0755), 0);                      // not a file

    std::vector<std::string> texts;
    for (const auto& item : listLanguageFiles(dir.path())) {
        texts.push_back(item.text);
        // Each list text ends with its own file name, which is what languageNameFromChoice relies
        // on for listed items.
        EXPECT_EQ(item.text.substr(item.text.size() - item.fileName.size()), item.fileName);
    }
    std::sort(texts.begin(), texts.end());
    // A first line of four characters or fewer lists with an empty display name, a first line
    // without a tag or an empty file is left out, and the Windows-1252 name is shown in UTF-8.
    EXPECT_EQ(texts, (std::vector<std::string>{" - four.lng", " - short.lng", "English - KaveloraEN.lng",
                                               "Fran\xC3\xA7" "ais - KaveloraFR.lng", "Nederlan - KaveloraNL.lng"}));
    // A folder that does not exist gives an empty list and no error.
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
    // A text that matches a listed item gives that item's file name. Typed text gives its last 14
    // characters, or all of it when shorter, and any '/' or ".." gives an empty name.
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

// The project list: display lines, adding photos, deleting, moving, sorting and selecting.
#include <gtest/gtest.h>

#include <functional>

#include "metadata/exif_reader.h"
#include "project/project_list.h"
#include "tests/project/project_fixture.h"

namespace kavelora {
namespace {

using namespace kavelora::test;

// The fileName is formatted into a list line, and nameField is the 30 bytes expected from position
// 49 to the end.
struct LineCase {
    const char* name;
    std::string fileName;
    std::string nameField;  // positions 50 to 79
};

class DisplayLine : public ::testing::TestWithParam<LineCase> {};

// The 49-byte prefix is the number in four digits after a blank, then the set text, then the
// stored timestamp with its leading byte dropped and split into date and time columns. With the
// 30-byte name field, the line is 79 bytes long; for example, 12 becomes " 0012".
TEST_P(DisplayLine, NameFieldIsCutOrPaddedToThirtyBytes) {
    const std::string line = formatListLine(12, "SET 07", " 2011:09:24 15:11:15", GetParam().fileName);
    EXPECT_EQ(line.substr(0, 49), " 0012  |  SET 07  |  2011:09:24  |  15:11:15  |  ");
    EXPECT_EQ(line.substr(49), GetParam().nameField);
    EXPECT_EQ(line.size(), 79u);
}

// Short names are padded with blanks and long names are cut at byte 30. A multi-byte character
// that would cross byte 30 is dropped, and each of its bytes that would have fitted becomes a
// blank. The two-byte "é" at bytes 30 and 31 leaves one blank, and a three-byte character at bytes
// 29 to 31 leaves two.
INSTANTIATE_TEST_SUITE_P(
    Names, DisplayLine,
    ::testing::Values(
        LineCase{"short", "IMG_4711.JPG", "IMG_4711.JPG" + std::string(18, ' ')},
        LineCase{"eight", "ABCD.JPG", "ABCD.JPG" + std::string(22, ' ')},
        LineCase{"exactly30", std::string(26, 'x') + ".JPG", std::string(26, 'x') + ".JPG"},
        LineCase{"long35", std::string(31, 'y') + ".JPG", std::string(30, 'y')},
        LineCase{"empty", "", std::string(30, ' ')},
        // "é" is two bytes; the second would be byte 31, so the character goes and a blank takes its place.
        LineCase{"utf8AtTheCut", std::string(29, 'a') + "\xC3\xA9" + "b.jpg", std::string(29, 'a') + " "},
        LineCase{"utf8BeforeTheCut", std::string(28, 'a') + "\xC3\xA9" + "b.jpg", std::string(28, 'a') + "\xC3\xA9"},
        // A three-byte character from byte 29 to 31.
        LineCase{"utf8ThreeBytes", std::string(28, 'a') + "\xE2\x82\xAC" + ".jpg", std::string(28, 'a') + "  "}),
    [](const auto& info) { return std::string(info.param.name); });

// renumberLine replaces only the first five bytes, so the rest of the line is unchanged. On an
// empty line it gives just the number field.
TEST(DisplayLine, ZeroTimestampAndRenumbering) {
    const std::string line = formatListLine(1, "SET 01", ZeroStoredTimestamp, "n.jpg");
    EXPECT_EQ(line.substr(0, 49), " 0001  |  SET 01  |  0000:00:00  |  00:00:00  |  ");
    const std::string renumbered = renumberLine(line, 9999);
    EXPECT_EQ(renumbered.substr(0, 5), " 9999");
    EXPECT_EQ(renumbered.substr(5), line.substr(5));
    EXPECT_EQ(renumberLine("", 3), " 0003");
}

// b.jpg and c.jpg are given dates, a.jpg has none, and all 15 set masks start blank.
class AddFiles : public ::testing::Test {
protected:
    void SetUp() override {
        writePhoto(dir.file("b.jpg"), "2011:09:24 15:11:15");
        writePhoto(dir.file("a.jpg"), "");
        writePhoto(dir.file("c.jpg"), "2010:01:01 00:00:00");
        for (int n = 1; n <= 15; ++n) s.SetShift[n] = BlankMask;
    }
    TempDir dir;
    Project s;
};

// Entries keep the order the names are given in, not name order. A photo without a date is stored
// as ZeroStoredTimestamp, and its line shows zeros.
TEST_F(AddFiles, AddsInGivenOrderWithSetOneWhenNoneChosen) {
    EXPECT_EQ(addSelectedFiles(s, dir.path(), {"b.jpg", "a.jpg", "c.jpg"}, ""), 3);
    ASSERT_EQ(s.EntryCount(), 3);
    expectInvariants(s);
    const auto& t = s.ProjectTable;
    EXPECT_EQ(t[0].ProjectLine, formatListLine(1, "SET 01", " 2011:09:24 15:11:15", "b.jpg"));
    EXPECT_EQ(t[1].ProjectLine.substr(0, 49), " 0002  |  SET 01  |  0000:00:00  |  00:00:00  |  ");
    EXPECT_EQ(t[1].ProjectDate, ZeroStoredTimestamp);
    EXPECT_EQ(t[2].ProjectDate.substr(1), "2010:01:01 00:00:00");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t[i].ProjectShift, BlankMask);
        EXPECT_EQ(t[i].ProjectRemark, "");
    }
    EXPECT_EQ(t[0].ProjectPath, dir.file("b.jpg"));

    // The same file again is a further entry; the set text is taken as given.
    addSelectedFiles(s, dir.path(), {"a.jpg"}, "SET 12");
    EXPECT_EQ(s.ProjectTable[3].ProjectLine.substr(0, 16), " 0004  |  SET 12");
    EXPECT_EQ(s.ProjectTable[3].ProjectDate, ZeroStoredTimestamp);
}

// With MaxEntries - 2 entries already present, only a.jpg and b.jpg fit and c.jpg is dropped. The
// last entry is numbered 9999, the largest four-digit number.
TEST_F(AddFiles, StopsAtTheLastFourDigitNumber) {
    for (int i = 0; i < MaxEntries - 2; ++i) s.ProjectTable.push_back(makeEntry(i + 1, "SET 01", "2001:01:01 00:00:00", "x"));
    EXPECT_EQ(addSelectedFiles(s, dir.path(), {"a.jpg", "b.jpg", "c.jpg"}, "SET 02"), 2);
    EXPECT_EQ(s.EntryCount(), MaxEntries);
    EXPECT_EQ(s.ProjectTable.back().ProjectLine.substr(0, 5), " 9999");
    EXPECT_EQ(s.ProjectTable.back().ProjectPath, dir.file("b.jpg"));
}

// The order of the original rows after an operation, and which positions are selected.
struct MoveCase {
    // order[i] is the original row now at row i, and selectedAfter lists the rows selected once op
    // has run.
    const char* name;
    std::vector<int> selected;
    std::function<void(Project&)> op;
    std::vector<int> order;
    std::vector<int> selectedAfter;
};

class SelectionOps : public ::testing::TestWithParam<MoveCase> {};

// Row k of projectWithDates has path p<k> and year 2001+k in both its line, which holds the date
// from byte 21, and its stored date. Checking all three shows that every field of an entry moved
// together.
TEST_P(SelectionOps, RowsFollowTheirLinesAndSelectionIsExact) {
    Project s = projectWithDates({"2001:01:01 00:00:00", "2002:01:01 00:00:00", "2003:01:01 00:00:00",
                                       "2004:01:01 00:00:00", "2005:01:01 00:00:00"});
    for (int i : GetParam().selected) s.ProjectTable[i].Selected = true;
    GetParam().op(s);
    expectInvariants(s);
    ASSERT_EQ(s.EntryCount(), static_cast<int>(GetParam().order.size()));
    std::vector<int> sel;
    for (int i = 0; i < s.EntryCount(); ++i) {
        const int from = GetParam().order[i];
        const auto& e = s.ProjectTable[i];
        EXPECT_EQ(e.ProjectPath, "/photos/p" + std::to_string(from) + ".jpg") << "row " << i;
        EXPECT_EQ(e.ProjectLine.substr(21, 4), std::to_string(2001 + from)) << "row " << i;
        EXPECT_EQ(e.ProjectDate.substr(1, 4), std::to_string(2001 + from)) << "row " << i;
        if (e.Selected) sel.push_back(i);
    }
    EXPECT_EQ(sel, GetParam().selectedAfter);
}

// A run of selected lines moves past its unselected neighbour as one block, and a selected line
// already at the edge stays put. In downScattered, rows 0 and 2 each swap with the row below,
// while row 4 is last and stays, giving {1, 0, 3, 2, 4}. Deleting lines leaves nothing selected.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectionOps,
    ::testing::Values(
        MoveCase{"deleteOneAndThree", {1, 3}, deleteSelectedEntries, {0, 2, 4}, {}},
        MoveCase{"deleteAll", {0, 1, 2, 3, 4}, deleteSelectedEntries, {}, {}},
        MoveCase{"deleteNone", {}, deleteSelectedEntries, {0, 1, 2, 3, 4}, {}},
        // Marks go with their photos: the first two lines exchange places and both stay selected.
        MoveCase{"upFirstTwo", {0, 1}, moveSelectedUp, {1, 0, 2, 3, 4}, {0, 1}},
        MoveCase{"upBlock", {2, 3}, moveSelectedUp, {0, 2, 3, 1, 4}, {1, 2}},
        MoveCase{"upFirstOnly", {0}, moveSelectedUp, {0, 1, 2, 3, 4}, {0}},
        MoveCase{"upNone", {}, moveSelectedUp, {0, 1, 2, 3, 4}, {}},
        MoveCase{"downLastTwo", {3, 4}, moveSelectedDown, {0, 1, 2, 4, 3}, {3, 4}},
        MoveCase{"downBlock", {1, 2}, moveSelectedDown, {0, 3, 1, 2, 4}, {2, 3}},
        MoveCase{"downScattered", {0, 2, 4}, moveSelectedDown, {1, 0, 3, 2, 4}, {1, 3, 4}},
        MoveCase{"selectAll", {1}, selectAllEntries, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
        MoveCase{"deselectAll", {1, 4}, deselectAllEntries, {0, 1, 2, 3, 4}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Sorting p0 (2011), p1 (2010) and p2 (2011) gives p1, p0, p2: the two equal dates keep their
// order and the mark on p2 stays with it. The callback runs exactly once.
TEST(SortOnDate, StableOnEqualKeysAndRunsPendingEventsOnce) {
    Project s = projectWithDates({"2011:09:24 15:11:15", "2010:01:01 00:00:00", "2011:09:24 15:11:15"});
    s.ProjectTable[2].Selected = true;
    int passes = 0;
    sortOnDate(s, [&] { ++passes; });
    EXPECT_EQ(passes, 1);
    expectInvariants(s);
    EXPECT_EQ(s.ProjectTable[0].ProjectPath, "/photos/p1.jpg");
    EXPECT_EQ(s.ProjectTable[1].ProjectPath, "/photos/p0.jpg");
    EXPECT_EQ(s.ProjectTable[2].ProjectPath, "/photos/p2.jpg");
    EXPECT_TRUE(s.ProjectTable[2].Selected);
    EXPECT_FALSE(s.ProjectTable[0].Selected);
}

// The selection and the window's current line follow the photos: each reordering says where every
// line came from, and the marks travel with their entries.
struct OriginsCase {
    // op returns the reordering, and from[p] is the original row now at line p.
    const char* name;
    std::vector<std::string> dates;
    std::vector<int> selected;
    std::function<LineOrigins(Project&)> op;
    LineOrigins from;
};

class Reordering : public ::testing::TestWithParam<OriginsCase> {};

// The returned origins must match where each path actually ended up and whether its line is
// selected.
TEST_P(Reordering, NamesWhereEachLineCameFromAndMarksFollow) {
    Project s = projectWithDates(GetParam().dates);
    for (int i : GetParam().selected) s.ProjectTable[i].Selected = true;
    const LineOrigins from = GetParam().op(s);
    EXPECT_EQ(from, GetParam().from);
    ASSERT_EQ(from.size(), s.ProjectTable.size());
    for (std::size_t p = 0; p < from.size(); ++p) {
        EXPECT_EQ(s.ProjectTable[p].ProjectPath, "/photos/p" + std::to_string(from[p]) + ".jpg") << "line " << p;
        const bool wasSelected = std::count(GetParam().selected.begin(), GetParam().selected.end(), from[p]) > 0;
        EXPECT_EQ(s.ProjectTable[p].Selected, wasSelected) << "line " << p;
    }
}

// The years run 2004, 2002, 2003, 2001, so sorting by date gives rows 3, 1, 2, 0.
const std::vector<std::string> FourDates = {"2004:01:01 00:00:00", "2002:01:01 00:00:00", "2003:01:01 00:00:00",
                                            "2001:01:01 00:00:00"};

INSTANTIATE_TEST_SUITE_P(
    Cases, Reordering,
    ::testing::Values(OriginsCase{"sortMovesMarks", FourDates, {0, 2}, [](Project& s) { return sortOnDate(s); }, {3, 1, 2, 0}},
                      OriginsCase{"sortedAlready", {"2001:01:01 00:00:00", "2002:01:01 00:00:00"}, {1},
                                  [](Project& s) { return sortOnDate(s); }, {0, 1}},
                      OriginsCase{"upBlock", FourDates, {2, 3}, moveSelectedUp, {0, 2, 3, 1}},
                      OriginsCase{"downOne", FourDates, {1}, moveSelectedDown, {0, 2, 1, 3}},
                      OriginsCase{"nothingSelected", FourDates, {}, moveSelectedDown, {0, 1, 2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// Of b, c, a and c, only the first c is new; b, a and the repeated c count as already there, which
// gives 3. The folder matches even when written as "/./" or with a doubled slash.
TEST_F(AddFiles, FilesAlreadyInTheProjectAreCountedNotAddedAgain) {
    addSelectedFiles(s, dir.path(), {"a.jpg", "b.jpg"}, "");
    // The same folder written otherwise, and a name given twice, still name the same photos.
    const FilesToAdd fresh = filesNotInProject(s, dir.path() + "/./", {"b.jpg", "c.jpg", "a.jpg", "c.jpg"});
    EXPECT_EQ(fresh.names, std::vector<std::string>{"c.jpg"});
    EXPECT_EQ(fresh.alreadyInProject, 3);
    EXPECT_EQ(filesNotInProject(s, dir.path() + "//", {"a.jpg"}).alreadyInProject, 1);
    EXPECT_EQ(filesNotInProject(Project{}, dir.path(), {"a.jpg"}).names, std::vector<std::string>{"a.jpg"});
}

// Lines as a file may hold them: numbers that are not their positions, short lines, bytes above 127.
// Only lines that an exchange sort would swap are renumbered.
TEST(SortOnDate, MatchesExchangeSortOnLinesAsLoaded) {
    // Renumbering rows 0 and 3 makes the line numbers differ from the positions. Setting byte 21,
    // the first digit of the year, to 0xE9 on row 4 makes it sort last when bytes are compared
    // unsigned.
    Project s = projectWithDates({"2003:01:01 00:00:00", "2001:01:01 00:00:00", "2002:01:01 00:00:00",
                                       "2004:01:01 00:00:00", "2004:01:01 00:00:00"});
    s.ProjectTable[0].ProjectLine = renumberLine(s.ProjectTable[0].ProjectLine, 42);
    s.ProjectTable[3].ProjectLine = renumberLine(s.ProjectTable[3].ProjectLine, 77);
    s.ProjectTable[4].ProjectLine[21] = '\xE9';
    // A short line: its key is cut short and sorts before the longer keys it begins like.
    s.ProjectTable.insert(s.ProjectTable.begin(), makeEntry(6, "SET 02", "2001:01:01 00:00:00", "short"));
    // Cutting the line to 30 bytes leaves only "2001:01:0" of its date, starting at byte 21.
    s.ProjectTable.front().ProjectLine.resize(30);
    // exchangeSorted is the reference order that sortOnDate must reproduce entry for entry.
    const auto want = exchangeSorted(s.ProjectTable);
    sortOnDate(s);
    expectSameEntries(s.ProjectTable, want);
    // The short line sorts first and is already at the front, so it keeps 6. The entry numbered 77
    // is also never moved, at row 4.
    EXPECT_EQ(s.ProjectTable[0].ProjectLine.substr(0, 5), " 0006");  // never swapped: keeps its number
    EXPECT_EQ(s.ProjectTable[4].ProjectLine.substr(0, 5), " 0077");
    EXPECT_EQ(s.ProjectTable[5].ProjectLine[21], '\xE9');  // character codes compare as unsigned bytes
}

}  // namespace
}  // namespace kavelora

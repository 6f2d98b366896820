// Sets: the corrected timestamp of an entry, selecting a set, and giving a set a new mask.
#include <gtest/gtest.h>

#include "project/project_file.h"
#include "project/sets.h"
#include "tests/project/project_fixture.h"

namespace kavelora {
namespace {

using namespace kavelora::test;

// Date and time come from two separate column ranges, 21–30 and 36–43, and the characters between
// them are left out.
std::string shownTime(const ProjectEntry& e) { return e.ProjectLine.substr(21, 10) + " " + e.ProjectLine.substr(36, 8); }

// Sets exist only from 1 to 15, so "SET 99" gives 0, and so does a line too short to hold the set
// field.
TEST(Sets, SetNumberFromTheLine) {
    EXPECT_EQ(entrySetNumber(makeEntry(1, "SET 07", "2001:01:01 00:00:00", "a")), 7);
    EXPECT_EQ(entrySetNumber(makeEntry(1, "SET 15", "2001:01:01 00:00:00", "a")), 15);
    EXPECT_EQ(entrySetNumber(makeEntry(1, "SET 99", "2001:01:01 00:00:00", "a")), 0);
    ProjectEntry shortLine;
    shortLine.ProjectLine = " 0001  |  SE";
    EXPECT_EQ(entrySetNumber(shortLine), 0);
}

// name labels the generated test; date is the entry's original time, own its shift, setMask the
// mask of set 12, and want the expected result.
struct CorrectionCase {
    const char* name;
    std::string date, own, setMask, want;
};

class Corrected : public ::testing::TestWithParam<CorrectionCase> {};

// The entry's line is rebuilt so that it belongs to set 12, which makes set 12's mask apply while
// set 1's is ignored.
TEST_P(Corrected, OwnMaskFirstThenTheSetsMask) {
    Project s = projectWithDates({GetParam().date});
    s.ProjectTable[0].ProjectLine = makeEntry(1, "SET 12", GetParam().date, "a").ProjectLine;
    s.ProjectTable[0].ProjectShift = GetParam().own;
    s.SetShift[12] = GetParam().setMask;
    s.SetShift[1] = "+0000+00+00+05+00+00";  // another set's mask plays no part
    EXPECT_EQ(correctedTimestamp(s, 0), GetParam().want);
}

// hourAndHour: 15:11:15 plus one hour from the entry's own shift and one from the set's mask gives
// 17:11:15. dayRunsOn: 2009:03:31 minus one month is February 31, which runs on three days past
// February 28 to 03-03.
INSTANTIATE_TEST_SUITE_P(
    Cases, Corrected,
    ::testing::Values(
        CorrectionCase{"blank", "2011:09:24 15:11:15", BlankMask, BlankMask, "2011:09:24 15:11:15"},
        CorrectionCase{"hourAndHour", "2011:09:24 15:11:15", "+0000+00+00+01+00+00", "+0000+00+00+01+00+00",
                       "2011:09:24 17:11:15"},
        // 2009:03:31 + 1 month runs on to 05-01, then back a month: 04-01. The other order would give 04-03.
        CorrectionCase{"orderMatters", "2009:03:31 00:00:00", "+0000+01+00+00+00+00", "+0000-01+00+00+00+00",
                       "2009:04:01 00:00:00"},
        CorrectionCase{"dayRunsOn", "2009:03:31 00:00:00", BlankMask, "+0000-01+00+00+00+00",
                       "2009:03:03 00:00:00"}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows 1 and 4 are moved into set 3 while row 2 is already selected; choosing set 3 adds to the
// selection instead of replacing it.
TEST(Sets, SelectSetAddsToTheSelection) {
    Project s = projectWithDates({"2001:01:01 00:00:00", "2002:01:01 00:00:00", "2003:01:01 00:00:00",
                                       "2004:01:01 00:00:00", "2005:01:01 00:00:00"});
    for (int i : {1, 4}) s.ProjectTable[i] = makeEntry(i + 1, "SET 03", "2001:01:01 00:00:00", "x");
    s.ProjectTable[2].Selected = true;
    selectSet(s, 3);
    std::vector<bool> sel;
    for (const auto& e : s.ProjectTable) sel.push_back(e.Selected);
    EXPECT_EQ(sel, (std::vector<bool>{false, true, true, false, true}));
    // Set 0 is no set, so selecting it changes nothing.
    selectSet(s, 0);  // no choice: nothing changes
    EXPECT_EQ(s.ProjectTable[0].Selected, false);
}

// The shown time is recomputed from each entry's stored date plus its own shift plus the set's
// mask, never from the time the line already shows.
TEST(Sets, NewMaskRewritesOnlyTheSetsLinesFromEachEntrysOwnTime) {
    Project s;
    clearProject(s);
    s.ProjectTable = {makeEntry(1, "SET 02", "1999:12:31 23:30:00", "a"), makeEntry(2, "SET 01", "2005:05:05 05:05:05", "b"),
                      makeEntry(3, "SET 02", "2011:09:24 15:11:15", "c")};
    s.ProjectTable[2].ProjectShift = "+0000+00+00+00+10+00";
    const auto before = s.ProjectTable;

    applySetMask(s, 2, "+0000+00+00+01+00+00");
    EXPECT_EQ(s.SetShift[2], "+0000+00+00+01+00+00");
    // 1999:12:31 23:30:00 plus one hour crosses midnight and the new year, and the line shows the
    // full new date.
    EXPECT_EQ(shownTime(s.ProjectTable[0]), "2000:01:01 00:30:00");  // the whole new year is shown
    // 15:11:15 plus ten minutes from the entry's own shift and one hour from the set's mask gives
    // 16:21:15.
    EXPECT_EQ(shownTime(s.ProjectTable[2]), "2011:09:24 16:21:15");
    EXPECT_TRUE(sameEntry(s.ProjectTable[1], before[1]));

    // A new mask replaces the old one rather than adding to it.
    applySetMask(s, 2, "+0000+00+00+02+00+00");
    // With the mask at two hours, 23:30 becomes 01:30, not 02:30: the new mask replaces the old
    // one and does not add to it.
    EXPECT_EQ(shownTime(s.ProjectTable[0]), "2000:01:01 01:30:00");
    // Only the date columns 21–30 and time columns 36–43 may change; the number, set, name, stored
    // date and own shift stay as they were.
    for (int i = 0; i < 3; ++i) {
        const auto& e = s.ProjectTable[i];
        EXPECT_EQ(e.ProjectDate, before[i].ProjectDate);
        EXPECT_EQ(e.ProjectShift, before[i].ProjectShift);
        EXPECT_EQ(e.ProjectLine.substr(0, 21), before[i].ProjectLine.substr(0, 21));
        EXPECT_EQ(e.ProjectLine.substr(31, 5), before[i].ProjectLine.substr(31, 5));
        EXPECT_EQ(e.ProjectLine.substr(44), before[i].ProjectLine.substr(44));
    }

    // A set without lines keeps its mask too; the date sort then sees the shifted times.
    applySetMask(s, 9, "-0001+00+00+00+00+00");
    EXPECT_EQ(s.SetShift[9], "-0001+00+00+00+00+00");
    // Ten years moves a to 2009 and c to 2021, so b's 2005 now sorts first, which shows the sort
    // uses the corrected times.
    applySetMask(s, 2, "+0010+00+00+00+00+00");
    sortOnDate(s);
    EXPECT_EQ(s.ProjectTable[0].ProjectPath, "/photos/b");
}

}  // namespace
}  // namespace kavelora

// Aligning a set from same-moment pairs: the mask between two timestamps, and the drift correction.
#include <gtest/gtest.h>

#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <random>

#include "metadata/timestamps.h"
#include "project/align.h"
#include "project/sets.h"

namespace kavelora {
namespace {

// A display line as adding a photo writes it: number, "SET nn", date, time, name, 79 characters.
ProjectEntry entry(int number, int set, const std::string& date, const std::string& own = BlankMask) {
    // The date part is the first 10 characters of the date, and the time is the 8 characters after
    // the space at index 10. The name is padded to 30 characters. ProjectDate gets a leading
    // space, so it is the 20-character stored form whose last 19 characters are the timestamp.
    char line[96];
    std::snprintf(line, sizeof line, " %04d  |  SET %02d  |  %.10s  |  %.8s  |  %-30s", number, set, date.c_str(),
                  date.c_str() + 11, ("p" + std::to_string(number) + ".jpg").c_str());
    ProjectEntry e;
    e.ProjectLine = line;
    e.ProjectPath = "/photos/p" + std::to_string(number) + ".jpg";
    e.ProjectDate = " " + date;
    e.ProjectShift = own;
    return e;
}

// Sets 1 to SetCount start with blank masks, so every test begins from a project that no set mask
// has moved.
Project project(const std::vector<ProjectEntry>& entries) {
    Project p;
    for (int n = 1; n <= SetCount; ++n) p.SetShift[std::size_t(n)] = BlankMask;
    p.ProjectTable = entries;
    return p;
}

// The corrected timestamp as the lines and the export compute it: own mask, then the set's mask.
std::string corrected(const Project& p, int i) { return correctedTimestamp(p, i); }

// Own masks go in before the set mask, the same order correctedTimestamp applies them. The project
// is taken by value, so the caller keeps the unaligned project to compare with.
Project applied(Project p, const AlignResult& r) {
    applyOwnMasks(p, r);
    applySetMask(p, r.set, r.setMask);
    return p;
}

struct MaskCase {
    const char* name;
    std::string from, to, mask;
};

class AlignmentMask : public ::testing::TestWithParam<MaskCase> {};

// Applying the mask must land exactly on the reference. Only the last 19 characters of the
// reference are compared, so the 20-character stored form passes too.
TEST_P(AlignmentMask, MovesTheLineOntoTheReferenceToTheSecond) {
    const MaskCase& c = GetParam();
    const auto mask = alignmentMask(c.from, c.to);
    ASSERT_TRUE(mask);
    EXPECT_EQ(*mask, c.mask);
    EXPECT_EQ(applyShift(c.from, *mask), c.to.substr(c.to.size() - 19));
}

// Differences under 100 days are given in days. NinetyNineDays ends at +99 days 23:59:59. At
// exactly 100 days the mask switches to months and days: 2021:01:01 plus 3 months is 04:01, plus
// 10 days is 04:11. MonthEnd is 28 days and 3 hours, because January 31 22:00 plus 28 days is
// February 28 22:00.
INSTANTIATE_TEST_SUITE_P(Table, AlignmentMask, ::testing::Values(
    MaskCase{"Same", "2020:05:10 12:00:00", "2020:05:10 12:00:00", "+0000+00+00+00+00+00"},
    MaskCase{"Negative", "2020:05:10 12:00:00", "2020:05:09 10:30:15", "+0000+00-01-01-29-45"},
    MaskCase{"Midnight", "2019:12:31 23:59:30", "2020:01:01 00:00:10", "+0000+00+00+00+00+40"},
    MaskCase{"MidnightBack", "2020:01:01 00:00:10", "2019:12:31 23:59:30", "+0000+00+00+00+00-40"},
    MaskCase{"MonthEnd", "2021:01:31 22:00:00", "2021:03:01 01:00:00", "+0000+00+28+03+00+00"},
    MaskCase{"LeapDay", "2024:02:28 20:00:00", "2024:03:01 04:00:00", "+0000+00+01+08+00+00"},
    MaskCase{"NinetyNineDays", "2021:01:01 00:00:00", "2021:04:10 23:59:59", "+0000+00+99+23+59+59"},
    MaskCase{"HundredDaysTakeMonths", "2021:01:01 00:00:00", "2021:04:11 00:00:00", "+0000+03+10+00+00+00"},
    MaskCase{"HundredDaysBack", "2021:04:11 00:00:00", "2021:01:01 00:00:00", "+0000-03-10+00+00+00"},
    MaskCase{"MonthsFromAMonthEnd", "2021:01:31 12:00:00", "2021:06:01 12:00:00", "+0000+04+01+00+00+00"},
    MaskCase{"LeapDayAYearOn", "2020:02:29 10:00:00", "2021:03:01 10:00:00", "+0001+00+00+00+00+00"},
    MaskCase{"Years", "2015:06:15 08:00:00", "2023:02:03 07:59:59", "+0007+07+18+23+59+59"},
    MaskCase{"YearsBack", "2023:02:03 07:59:59", "2015:06:15 08:00:00", "-0007-07-17-23-59-59"},
    MaskCase{"Centuries", "1900:03:01 00:00:00", "2100:02:28 23:59:59", "+0199+11+27+23+59+59"},
    MaskCase{"StoredFormsTakeTheirLast19", " 2009:07:15 10:00:00", " 2009:07:15 11:00:00", "+0000+00+00+01+00+00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AlignmentMask, AnyTwoTimesMatchToTheSecondWithPiecesInRange) {
    // The seed is fixed, so every run checks the same 20000 pairs and any failure can be repeated.
    std::mt19937_64 rng(12);
    auto randomTime = [&](long firstYear, long lastYear) {
        const long y = std::uniform_int_distribution<long>(firstYear, lastYear)(rng);
        const long m = std::uniform_int_distribution<long>(1, 12)(rng);
        const long d = std::uniform_int_distribution<long>(1, daysInMonth(m, y))(rng);
        // The time of day is drawn as one second count and then split. For example, s = 45296
        // gives 12:34:56.
        const long s = std::uniform_int_distribution<long>(0, 86399)(rng);
        return padNumber(y, 4) + ":" + padNumber(m, 2) + ":" + padNumber(d, 2) + " " + padNumber(s / 3600, 2) + ":" +
               padNumber(s / 60 % 60, 2) + ":" + padNumber(s % 60, 2);
    };
    // Every piece of the mask carries the same sign. Years and months stay zero, days go up to
    // maxDays, and the other pieces stay within their own ranges.
    auto randomMask = [&](char sign, int maxDays) {
        auto n = [&](int top) { return std::uniform_int_distribution<int>(0, top)(rng); };
        return sign + std::string("0000") + sign + "00" + sign + padNumber(n(maxDays), 2) + sign + padNumber(n(23), 2) +
               sign + padNumber(n(59), 2) + sign + padNumber(n(59), 2);
    };
    for (int i = 0; i < 20000; ++i) {
        const std::string from = randomTime(1, 9998);
        // Half the pairs lie within about 200 days of each other, across the 99-day edge.
        std::string to = randomTime(1, 9998);
        // On odd i the second time is the first moved by two masks of up to 99 days and 23:59:59
        // each. When i % 4 is 1 both masks go forward; when it is 3 both go back.
        if (i % 2) {
            const char sign = i % 4 == 1 ? '+' : '-';
            to = applyShift(applyShift(from, randomMask(sign, 99)), randomMask(sign, 99));
        }
        const auto mask = alignmentMask(from, to);
        ASSERT_TRUE(mask) << from << " -> " << to;
        // The mask must be exact: applying it to from gives to, down to the second.
        ASSERT_EQ(applyShift(from, *mask), to) << from << " + " << *mask;
        // Every piece that is not zero has the sign of the difference; zero carries "+".
        const char sign = *timestampSeconds(to) < *timestampSeconds(from) ? '-' : '+';
        for (const TextPiece& piece : MaskPieces) {
            const char want = readNumberPiece(*mask, piece.first, piece.length) == 0 ? '+' : sign;
            // piece.first is 1-based, and the sign is the first character of each piece.
            ASSERT_EQ((*mask)[std::size_t(piece.first - 1)], want) << *mask;
        }
        // The pieces starting at positions 6, 9, 12, 15 and 18 are months, days, hours, minutes
        // and seconds. Only the day piece may reach 99.
        EXPECT_LT(std::labs(readNumberPiece(*mask, 6, 3)), 12) << *mask;
        EXPECT_LE(std::labs(readNumberPiece(*mask, 9, 3)), 99) << *mask;
        EXPECT_LT(std::labs(readNumberPiece(*mask, 12, 3)), 24) << *mask;
        EXPECT_LT(std::labs(readNumberPiece(*mask, 15, 3)), 60) << *mask;
        EXPECT_LT(std::labs(readNumberPiece(*mask, 18, 3)), 60) << *mask;
        // Years or months appear only when the two times are at least 100 days apart. Below that
        // the mask keeps to days.
        if (std::labs(readNumberPiece(*mask, 1, 5)) + std::labs(readNumberPiece(*mask, 6, 3)) > 0) {
            EXPECT_GE(std::labs(*timestampSeconds(to) - *timestampSeconds(from)), 100 * 86400) << *mask;
        }
    }
}

// A zero date, a blank date and February 29 of the non-leap year 2021 name no moment, so no mask
// is made from or to them.
TEST(AlignmentMask, NoMaskFromOrToAMissingDate) {
    EXPECT_FALSE(alignmentMask("0000:00:00 00:00:00", "2020:01:01 00:00:00"));
    EXPECT_FALSE(alignmentMask("2020:01:01 00:00:00", "    :  :     :  :  "));
    EXPECT_FALSE(alignmentMask("2021:02:29 00:00:00", "2020:01:01 00:00:00"));
}

TEST(AlignSets, OnePairGivesTheLinesSetTheMaskAndKeepsOwnMasks) {
    Project p = project({entry(1, 1, "2022:12:31 23:50:00", "+0000+00+00+00+05+00"),
                         entry(2, 3, "2023:01:01 01:10:00", "+0000+00+00+00+00+30"),
                         entry(3, 3, "2023:02:01 00:00:00")});
    p.SetShift[1] = "+0000+00+00+00+00+10";
    p.SetShift[3] = "+0000+00+05+00+00+00";  // replaced, not added to
    const AlignResult r = alignFromPair(p, 0, 1);
    ASSERT_TRUE(r.ok()) << alignErrorText(r.error);
    EXPECT_EQ(r.set, 3);
    EXPECT_EQ(r.referenceSet, 1);
    EXPECT_TRUE(r.ownMasks.empty());
    const Project q = applied(p, r);
    EXPECT_EQ(corrected(q, 1), "2022:12:31 23:55:10");
    EXPECT_EQ(corrected(q, 1), corrected(q, 0));
    EXPECT_EQ(q.ProjectTable[1].ProjectShift, "+0000+00+00+00+00+30");
    EXPECT_EQ(r.setMask, "+0000+00+00-01-15-20");
    EXPECT_EQ(corrected(q, 2), "2023:01:31 22:44:40");
}

struct DriftCase {
    const char* name;
    // Set 1 keeps its time; set 2 drifts. Pairs: (ref1, line1) and (ref2, line2) by original time.
    std::string ref1, line1, ref2, line2;
    std::vector<std::string> others;  // further entries of set 2 (some between the pairs, some beyond)
};

class Drift : public ::testing::TestWithParam<DriftCase> {};

TEST_P(Drift, BothPairsAgreeAndTheOthersLieOnTheLine) {
    const DriftCase& c = GetParam();
    std::vector<ProjectEntry> rows = {entry(1, 1, c.ref1, "+0000+00+00+00+00+07"), entry(2, 2, c.line1, "+0000+00+00+02+00+00"),
                                      entry(3, 1, c.ref2), entry(4, 2, c.line2)};
    for (std::size_t i = 0; i < c.others.size(); ++i) rows.push_back(entry(int(i) + 5, 2, c.others[i], i == 0 ? "-0000-00-00-00-00-09" : BlankMask));
    rows.push_back(entry(int(rows.size()) + 1, 2, "0000:00:00 00:00:00", "+0000+00+00+00+00+03"));  // no date: left alone
    Project p = project(rows);
    p.SetShift[1] = "+0000+00+00+00+01+00";

    const AlignResult r = alignFromTwoPairs(p, 0, 1, 2, 3);
    ASSERT_TRUE(r.ok()) << alignErrorText(r.error);
    EXPECT_EQ(r.set, 2);
    EXPECT_EQ(r.replacedOwnMasks, 2);  // line 2's and the first other's; blank masks change nothing
    // One own mask for each dated line of set 2: the two pair lines and every other. The dateless
    // row is not among them.
    EXPECT_EQ(r.ownMasks.size(), 2 + c.others.size());
    const Project q = applied(p, r);
    EXPECT_EQ(corrected(q, 1), corrected(q, 0));
    EXPECT_EQ(corrected(q, 3), corrected(q, 2));
    EXPECT_EQ(q.ProjectTable.back().ProjectShift, "+0000+00+00+00+00+03");

    // The straight line through the two pairs, original time to corrected time.
    const double o1 = double(*timestampSeconds(c.line1)), o2 = double(*timestampSeconds(c.line2));
    const double c1 = double(*timestampSeconds(corrected(q, 0))), c2 = double(*timestampSeconds(corrected(q, 2)));
    for (std::size_t i = 0; i < c.others.size(); ++i) {
        const double o = double(*timestampSeconds(c.others[i]));
        const double want = c1 + (o - o1) * (c2 - c1) / (o2 - o1);
        const double got = double(*timestampSeconds(corrected(q, int(i) + 4)));
        EXPECT_LE(std::abs(got - want), 1.0) << c.others[i] << " -> " << corrected(q, int(i) + 4);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Drift, ::testing::Values(
    // A camera an hour slow whose clock lost a minute in three weeks.
    DriftCase{"MinuteInThreeWeeks", "2021:07:01 10:00:00", "2021:07:01 09:00:00", "2021:07:22 10:00:00",
              "2021:07:22 08:59:00", {"2021:07:11 12:34:56", "2021:07:15 00:00:01", "2021:08:30 18:00:00", "2021:06:01 00:00:00"}},
    // Pairs given later one first, and a fast clock: the extra correction is negative.
    DriftCase{"SecondPairFirst", "2021:07:22 10:00:00", "2021:07:22 10:00:40", "2021:07:01 10:00:00",
              "2021:07:01 10:00:05", {"2021:07:10 07:07:07"}},
    // A camera set two years and a few months wrong: the set's mask has years and months.
    DriftCase{"YearsAndDrift", "2023:03:30 12:00:00", "2021:01:31 11:00:00", "2023:05:02 12:00:00",
              "2021:03:04 11:00:20", {"2021:02:15 06:00:00", "2021:02:28 23:59:59", "2021:03:31 00:00:00"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ErrorCase {
    const char* name;
    std::vector<int> lines;  // one pair or two, 0-based
    AlignError want;
};

class AlignErrors : public ::testing::TestWithParam<ErrorCase> {};

// Two indices go to alignFromPair and four go to alignFromTwoPairs.
TEST_P(AlignErrors, RefusedWithItsReason) {
    const Project p = project({entry(1, 1, "2021:07:01 10:00:00"), entry(2, 2, "2021:07:01 09:00:00"),
                               entry(3, 1, "2021:07:02 10:00:00"), entry(4, 2, "2021:07:01 09:00:00"),
                               entry(5, 3, "2021:07:03 10:00:00"), entry(6, 2, "0000:00:00 00:00:00")});
    const auto& l = GetParam().lines;
    const AlignResult r = l.size() == 2 ? alignFromPair(p, l[0], l[1]) : alignFromTwoPairs(p, l[0], l[1], l[2], l[3]);
    EXPECT_EQ(r.error, GetParam().want);
    EXPECT_FALSE(alignErrorText(r.error).empty());
}

// PairsAtTheSameMoment fails because set 2's two pair lines share one original moment, so no drift
// between them can be measured. OtherSets pairs set 3 with set 2 after a first pair of sets 1 and
// 2.
INSTANTIATE_TEST_SUITE_P(Table, AlignErrors, ::testing::Values(
    ErrorCase{"SameSet", {0, 2}, AlignError::SameSet},
    ErrorCase{"OutOfRange", {0, 6}, AlignError::OutOfRange},
    ErrorCase{"Negative", {-1, 1}, AlignError::OutOfRange},
    ErrorCase{"NoDate", {0, 5}, AlignError::NoDate},
    ErrorCase{"PairsAtTheSameMoment", {0, 1, 2, 3}, AlignError::SameMoment},
    ErrorCase{"OtherSets", {0, 1, 4, 3}, AlignError::NotSameSets},
    ErrorCase{"PairInOneSet", {0, 1, 2, 0}, AlignError::SameSet}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AlignSets, SelectionOrdersPairsByTheUpperLinesSet) {
    Project p = project({entry(1, 1, "2021:07:01 10:00:00"), entry(2, 2, "2021:07:01 09:00:00"),
                         entry(3, 2, "2021:07:22 08:59:00"), entry(4, 1, "2021:07:22 10:00:00"),
                         entry(5, 2, "2021:07:10 00:00:00")});
    const AlignResult r = alignSelection(p, {3, 2, 1, 0});
    ASSERT_TRUE(r.ok()) << alignErrorText(r.error);
    EXPECT_EQ(r.set, 2);
    const Project q = applied(p, r);
    EXPECT_EQ(corrected(q, 1), corrected(q, 0));
    EXPECT_EQ(corrected(q, 2), corrected(q, 3));
    EXPECT_EQ(alignSelection(p, {0, 1, 2}).error, AlignError::Selection);
    EXPECT_EQ(alignSelection(p, {1, 4}).error, AlignError::SameSet);
    const AlignResult pair = alignSelection(p, {1, 0});
    ASSERT_TRUE(pair.ok());
    EXPECT_EQ(pair.set, 2);  // the upper line's set is the reference
}

// The user says which camera was right: that set keeps its times and the other moves, whichever line
// stands above; a set that is not among the lines leaves the upper line's set as the reference.
TEST(AlignSets, ChosenReferenceSetKeepsItsTimes) {
    Project p = project({entry(1, 2, "2021:07:01 09:00:00"), entry(2, 1, "2021:07:01 10:00:00"),
                         entry(3, 2, "2021:07:22 08:59:00"), entry(4, 1, "2021:07:22 10:00:00")});
    for (const auto& lines : {std::vector<int>{0, 1}, std::vector<int>{0, 1, 2, 3}}) {
        const AlignResult r = alignSelection(p, lines, 1);
        ASSERT_TRUE(r.ok()) << alignErrorText(r.error);
        EXPECT_EQ(r.set, 2);
        EXPECT_EQ(r.referenceSet, 1);
        const Project q = applied(p, r);
        EXPECT_EQ(corrected(q, 0), "2021:07:01 10:00:00");
        EXPECT_EQ(corrected(q, 1), "2021:07:01 10:00:00");
        EXPECT_EQ(alignSelection(p, lines, 2).set, 1);
        EXPECT_EQ(alignSelection(p, lines, 7).set, 1);  // not among the lines: the upper line's set stays
    }
}

}  // namespace
}  // namespace kavelora

// Timestamp text and its arithmetic: every carry, the month wrap, the day run-on and the year limit.
#include <gtest/gtest.h>

#include "metadata/timestamps.h"
#include "session/declararties.h"

namespace kavelora {
namespace {

// One row of the applyShift table. The mask has 20 characters: a sign and four digits of years,
// then a sign and two digits each for months, days, hours, minutes and seconds. The target
// (ChangeFile, ChangeEntry or ChangeSet) selects the mode, and only ChangeSet shows a mask on the
// zero timestamp.
struct ShiftCase {
    const char* name;
    const char* timestamp;
    const char* mask;
    int target;
    const char* expected;
};

class ApplyShift : public testing::TestWithParam<ShiftCase> {};

TEST_P(ApplyShift, Table) {
    const ShiftCase& c = GetParam();
    const std::string ts = c.timestamp, mask = c.mask;
    EXPECT_EQ(applyShift(ts, mask, c.target), c.expected);
    EXPECT_EQ(ts, c.timestamp);  // arguments untouched
}

// Months move first, and the day then runs on past the month's end. For example, 2009:01:31 plus
// one month is February 31, which is 3 days past February 28 in 2009 and so becomes 2009:03:03.
// Minus 17 months from 2009:05 gives 2007:12. A 20-character stored form with a leading space is
// read by its last 19 characters, and the result is 19 characters long.
const ShiftCase shiftCases[] = {
    {"BlankMaskChangesNothing", "2009:07:15 10:20:30", "    :  :     :  :  ", ChangeFile, "2009:07:15 10:20:30"},
    {"ZeroMaskChangesNothing", "2009:07:15 10:20:30", "+0000+00+00+00+00+00", ChangeFile, "2009:07:15 10:20:30"},
    {"StoredFormTakesLast19", " 2009:07:15 10:20:30", "+0000+00+00+01+00+00", ChangeFile, "2009:07:15 11:20:30"},
    {"SecondCarriesIntoNewYear", "2009:12:31 23:59:59", "+0000+00+00+00+00+01", ChangeFile, "2010:01:01 00:00:00"},
    {"HourBorrowsIntoLeapDay", "2008:03:01 00:30:00", "+0000+00+00-01+00+00", ChangeFile, "2008:02:29 23:30:00"},
    {"MinusSixtySeconds", "2009:07:15 10:00:00", "+0000+00+00+00+00-60", ChangeFile, "2009:07:15 09:59:00"},
    {"MinutesAndSecondsBorrow", "2009:07:15 10:00:00", "+0000+00+00+00-59-01", ChangeFile, "2009:07:15 09:00:59"},
    {"DayRunsOnThroughFebruary", "2009:01:31 10:00:00", "+0000+01+00+00+00+00", ChangeFile, "2009:03:03 10:00:00"},
    {"MinusSeventeenMonths", "2009:05:10 12:00:00", "+0000-17+00+00+00+00", ChangeFile, "2007:12:10 12:00:00"},
    // Past the ends of the years 0 to 9999 the result stops at the last or first moment.
    {"YearStopsAtTheLastMoment", "9999:12:31 23:59:59", "+0000+00+00+00+00+01", ChangeFile, "9999:12:31 23:59:59"},
    {"SixtyDaysPastTheLastDay", "9999:12:31 00:00:00", "+0000+00+60+00+00+00", ChangeFile, "9999:12:31 23:59:59"},
    {"YearsPast9999", "9990:06:01 00:00:00", "+0020+00+00+00+00+00", ChangeFile, "9999:12:31 23:59:59"},
    {"YearNotBelowZero", "0001:03:01 00:00:00", "-0005+00+00+00+00+00", ChangeFile, "0000:01:01 00:00:00"},
    {"DayBelowOneRunsBack", "2009:03:01 00:00:00", "+0000+00-01+00+00+00", ChangeFile, "2009:02:28 00:00:00"},
    {"DaysBackOverNewYear", "2009:01:01 00:00:00", "+0000+00-32+00+00+00", ChangeFile, "2008:11:30 00:00:00"},
    {"SeventyHoursForward", "2009:07:15 10:00:00", "+0000+00+00+70+00+00", ChangeFile, "2009:07:18 08:00:00"},
    // A month of 0 after the month step is December of the year before.
    {"JanuaryMinusOneMonth", "2009:01:15 10:00:00", "+0000-01+00+00+00+00", ChangeFile, "2008:12:15 10:00:00"},
    {"DecemberPlusTwelveMonths", "2009:12:15 10:00:00", "+0000+12+00+00+00+00", ChangeEntry, "2010:12:15 10:00:00"},
    {"DecemberPlusOneMonth", "2009:12:15 10:00:00", "+0000+01+00+00+00+00", ChangeFile, "2010:01:15 10:00:00"},
    {"JanuaryMinusThirteenMonths", "2009:01:15 10:00:00", "+0000-13+00+00+00+00", ChangeFile, "2007:12:15 10:00:00"},
    // A date that names no moment is never moved: no mask invents a date.
    {"ZeroTimestampOutsideSetMode", "0000:00:00 00:00:00", "+0000+00+00+01+00+00", ChangeFile, "0000:00:00 00:00:00"},
    {"BlankTimestamp", "    :  :     :  :  ", "+0001+00+00+00+00+00", ChangeEntry, "    :  :     :  :  "},
    // A set's mask shown on the zero timestamp: months and days stay differences.
    {"SetMaskShown", "0000:00:00 00:00:00", "+0000+00+05+02+00+00", ChangeSet, "0000:00:05 02:00:00"},
    {"SetZeroMask", "0000:00:00 00:00:00", "+0000+00+00+00+00+00", ChangeSet, "0000:00:00 00:00:00"},
    {"SetNegativeDayShownAsMagnitude", "0000:00:00 00:00:00", "+0000+00-03+00+00+00", ChangeSet, "0000:00:03 00:00:00"},
    {"SetDayBeyondTwoDigitsKeepsLayout", "0000:00:00 00:00:00", "+0000+00+99+99+00+00", ChangeSet, "0000:00:99 03:00:00"},
};

// Each row's name becomes the test name, so every name must be unique and made only of letters,
// digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Examples, ApplyShift, testing::ValuesIn(shiftCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Rows are month, year, expected days. 1900 is not a leap year and 2000 is, which covers the
// century rule. Months 13 and 0 fall outside 1 to 12 and give 30.
TEST(TimestampText, DaysInMonth) {
    const int table[][3] = {{2, 1900, 28}, {2, 2000, 29}, {2, 2004, 29}, {2, 2009, 28}, {13, 2004, 30},
                            {0, 2004, 30}, {1, 2009, 31}, {4, 2009, 30}, {12, 2009, 31}, {11, 2009, 30}};
    for (const auto& row : table) EXPECT_EQ(daysInMonth(row[0], row[1]), row[2]) << row[0] << "/" << row[1];
}

// Numbers are zero-padded on the left to the width. A number wider than the width, such as 12345
// at width 2, is kept whole and not cut.
TEST(TimestampText, PadNumber) {
    EXPECT_EQ(padNumber(7, 2), "07");
    EXPECT_EQ(padNumber(2009, 4), "2009");
    EXPECT_EQ(padNumber(0, 4), "0000");
    EXPECT_EQ(padNumber(15, 2), "15");
    EXPECT_EQ(padNumber(3, 4), "0003");
    EXPECT_EQ(padNumber(12345, 2), "12345");
}

// The arguments are the text, a 1-based first position and a length. Spaces read as nothing, so a
// blank piece gives 0. A non-digit after the number ends it, so " -7x" gives -7. A start past the
// end, such as position 9 of "2009", gives 0.
TEST(TimestampText, ReadNumberPiece) {
    EXPECT_EQ(readNumberPiece("+01", 1, 3), 1);
    EXPECT_EQ(readNumberPiece("01:", 1, 3), 1);
    EXPECT_EQ(readNumberPiece("-12", 1, 3), -12);
    EXPECT_EQ(readNumberPiece("  :", 1, 3), 0);
    EXPECT_EQ(readNumberPiece(" -7x", 1, 4), -7);
    EXPECT_EQ(readNumberPiece("2009:07", 6, 5), 7);  // runs past the end: read as far as it goes
    EXPECT_EQ(readNumberPiece("2009", 9, 2), 0);
}

}  // namespace
}  // namespace kavelora

// Masks typed as durations give the composed mask the change dialog would; wrong ones are refused.
#include <gtest/gtest.h>

#include "metadata/mask_text.h"
#include "metadata/timestamps.h"

namespace kavelora::test {
namespace {

// One parsing case; its name becomes the suffix of the test's name.
struct MaskCase {
    const char* name;
    const char* text;
    const char* mask;  // nullptr: refused
};

class MaskText : public testing::TestWithParam<MaskCase> {};

// Accepted text must give the expected composed mask, and that output must itself be recognised as
// composed.
TEST_P(MaskText, ComposedOrRefused) {
    const MaskCase& c = GetParam();
    const auto mask = parseMaskText(c.text);
    if (c.mask == nullptr) {
        EXPECT_FALSE(mask.has_value()) << c.text << " gave " << mask.value_or("");
    } else {
        ASSERT_TRUE(mask.has_value()) << c.text;
        EXPECT_EQ(*mask, c.mask);
        EXPECT_TRUE(isComposedMaskText(*mask));
    }
}

// A composed mask is a signed 4-digit year followed by signed 2-digit months, days, hours, minutes
// and seconds. Durations carry into higher units: +150m becomes 2 h 30 m, and +99m99s becomes 1 m
// 39 s plus 99 m, which is 1 h 40 m. Negative durations keep "+0000" for the year and sign each
// field that is not zero. Limits apply after carrying, so +100h (4 d 4 h) is accepted while
// +99d24h (100 days) is refused.
const MaskCase Cases[] = {
    {"Composed", "+0000+00+00+01+00+00", "+0000+00+00+01+00+00"},
    {"ComposedMixedSigns", "-0001+02-03+04-05+06", "-0001+02-03+04-05+06"},
    {"OneHour", "+1h", "+0000+00+00+01+00+00"},
    {"MinusThirtyMinutes", "-30m", "+0000+00+00+00-30+00"},
    {"DayAndHours", "+1d2h", "+0000+00+01+02+00+00"},
    {"EveryUnit", "-1y2mo3d4h5m6s", "-0001-02-03-04-05-06"},
    {"MonthIsNoMinute", "+1mo", "+0000+01+00+00+00+00"},
    {"MaximaOfEachUnit", "+9999y99mo99d", "+9999+99+99+00+00+00"},
    {"LeadingZeros", "+0001h", "+0000+00+00+01+00+00"},
    {"Zero", "-0s", "+0000+00+00+00+00+00"},
    {"MinutesCarry", "+150m", "+0000+00+00+02+30+00"},
    {"SecondsCarryTwice", "+99m99s", "+0000+00+00+01+40+39"},
    {"HoursCarryIntoDays", "-99h", "+0000+00-04-03+00+00"},
    {"CarryUpToDay99", "+95d99h", "+0000+00+99+03+00+00"},
    {"ClockOneDigitHour", "+0:59:30", "+0000+00+00+00+59+30"},
    {"ClockTwoDigitHour", "-12:00:05", "+0000+00+00-12+00-05"},
    {"ClockHoursCarry", "+30:00:00", "+0000+00+01+06+00+00"},
    {"DaysPast99", "+100d", nullptr},
    {"CarryPast99Days", "+99d24h", nullptr},
    {"HoursPast99Carry", "+100h", "+0000+00+04+04+00+00"},
    {"ADayOfSeconds", "+86400s", "+0000+00+01+00+00+00"},
    {"MonthsPast99", "+100mo", nullptr},
    {"TenDigits", "+1234567890s", nullptr},
    {"YearPast9999", "+10000y", nullptr},
    {"NoSign", "1h", nullptr},
    {"SignOnly", "+", nullptr},
    {"NumberWithoutUnit", "+30", nullptr},
    {"UnitWithoutNumber", "+h", nullptr},
    {"UnitsOutOfOrder", "+1h1d", nullptr},
    {"UnitTwice", "+1h2h", nullptr},
    {"UpperCaseUnit", "+1H", nullptr},
    {"UnknownUnit", "+1w", nullptr},
    {"InnerBlank", "+1d 2h", nullptr},
    {"SecondSign", "+1d-2h", nullptr},
    {"ClockMinutes60", "+0:60:00", nullptr},
    {"ClockSeconds60", "+0:00:60", nullptr},
    {"ClockShortMinutes", "+1:5:00", nullptr},
    {"ClockThreeDigitHour", "+100:00:00", nullptr},
    {"ClockWithoutSeconds", "+1:00", nullptr},
    {"ClockAndUnits", "+1d1:00:00", nullptr},
    {"ComposedTooShort", "+0000+00+00+01+00", nullptr},
    {"Empty", "", nullptr},
};

// Cases are named by their name field, so a failure reads as
// Forms/MaskText.ComposedOrRefused/OneHour; names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(Forms, MaskText, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<MaskCase>& i) { return std::string(i.param.name); });

// A duration moves a timestamp as its composed mask does, across a month's and a year's end.
TEST(MaskTextShift, DurationMovesAsComposedMask) {
    // From 23:30 on 31 December, 2 h 30 m crosses both a day's end and a year's end, giving 02:00
    // on 1 January.
    EXPECT_EQ(applyShift("2009:12:31 23:30:00", *parseMaskText("+150m")), "2010:01:01 02:00:00");
    // 2010 is not a leap year, so 20 minutes before 00:10 on 1 March lands on 28 February.
    EXPECT_EQ(applyShift("2010:03:01 00:10:00", *parseMaskText("-0:20:00")), "2010:02:28 23:50:00");
}

}  // namespace
}  // namespace kavelora::test

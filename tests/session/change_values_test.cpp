// The timestamp change dialog's values, driven the way the dialog drives them: a small stand-in holds
// what the widgets hold (the view box and the hand-entry box) and calls the core in the same order.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "session/change_values.h"

using namespace kavelora;

namespace {

// The mask every test expects once the dialog has rewritten a blank, unshifted or reset mask: each
// piece present and zero, unlike BlankMask.
constexpr const char* ZeroMask = "+0000+00+00+00+00+00";

// Holds what the dialog's widgets hold (the view flag, whether switching is allowed, the
// hand-entry box and the snapshot taken at opening) and shares the core's state by reference, so
// each test reads its results straight from s. Every action but cancel first commits a pending
// typed value, as a click on another control would.
struct Dialog {
    explicit Dialog(Declararties& state) : s(state) {}
    Declararties& s;
    bool relative = false;
    // open() hands this and relative to activateChangeValues by reference, so activation may
    // rewrite both; switchView does nothing while it is false, which the SwitchIsDisabledForSets
    // case relies on.
    bool viewEnabled = true;
    HandEntryBox box;  // the hand-entry box while a value is typed
    // Taken before activation, so it holds the fields as the caller filled them; cancel() restores
    // these, which is why the Cancel cases expect six zero values and the caller's own mask.
    ChangeExchange atOpen;

    // ChangeEditField is nonzero only while a box is open, so text from a closed or dropped box
    // never reaches the core; after a commit the field reads 0 again, as
    // TypingReplacesAndEnterCommits checks.
    void commitPending() {
        if (s.ChangeEditField != 0) commitHandEntry(s, box.text, relative);
    }
    // The order matters: a snapshot taken after activation would hold the values activation filled
    // in, and cancel could then no longer hand back the caller's fields.
    void open() {
        atOpen = saveChangeExchange(s);
        activateChangeValues(s, relative, viewEnabled);
    }
    // Committing first means a typed value is the one stepped: in MonthStepLeavesDayAt31 the day
    // typed as 31 is stored before the month goes up.
    void step(int field, bool up) {
        commitPending();
        stepChangeValue(s, field, up, relative);
    }
    // The previous field's typed text is committed before ChangeEditField moves on. The box opens
    // on the core's current text with the caret at the end and the whole text selected, so the
    // first digit typed replaces it.
    void clickValue(int field) {
        commitPending();
        s.ChangeEditField = field;
        const std::string text = changeValueText(s, field);
        box = {text, text.size(), 0, text.size()};  // opens with the value selected
    }
    // Only the action matters beyond the new box: Commit pushes the text into the core, and Drop
    // clears ChangeEditField so the later commitPending skips the text and the old value stays.
    void key(char c) {
        const KeyFilterResult r = filterHandEntryKey(box, c, relative);
        box = r.box;
        if (r.action == HandEntryAction::Commit) commitPending();
        if (r.action == HandEntryAction::Drop) s.ChangeEditField = 0;
    }
    // When Enter has already committed or Escape has dropped the value, ChangeEditField is 0 and
    // the closing commitPending does nothing, so no value is applied twice.
    void type(int field, const std::string& keys) {
        clickValue(field);  // typing replaces the selected value
        for (char c : keys) key(c);
        commitPending();  // a click elsewhere
    }
    // The commit comes before the enabled check, so a typed value is kept even where the view
    // cannot switch.
    void switchView() {
        commitPending();
        if (!viewEnabled) return;
        relative = !relative;
        switchChangeView(s, relative);
    }
    void reset() {
        commitPending();
        resetChangeValues(s, relative);
    }
    // The edit field is cleared first so the text in an open box is discarded instead of being
    // committed by a later action.
    void cancel() {
        s.ChangeEditField = 0;
        restoreChangeExchange(s, atOpen);
    }
    // Field numbers 1 to 6 run from year to second, in the same order as the values arrays of the
    // cases.
    std::array<long, 6> values() const {
        return {changeValue(s, 1), changeValue(s, 2), changeValue(s, 3),
                changeValue(s, 4), changeValue(s, 5), changeValue(s, 6)};
    }
};

// One scripted user step: field is read by Up, Down and Type; text only by Type.
struct Action {
    enum Kind { Up, Down, Type, Switch, Reset, Cancel } kind;
    int field = 0;
    std::string text;
};
Action up(int f) { return {Action::Up, f, {}}; }
Action down(int f) { return {Action::Down, f, {}}; }
Action type(int f, std::string keys) { return {Action::Type, f, std::move(keys)}; }
const Action switchView{Action::Switch, 0, {}};
const Action reset{Action::Reset, 0, {}};
const Action cancel{Action::Cancel, 0, {}};

// In the case names target 1 is a file, 2 an entry and 3 a set; mask is loaded before open(), and
// relative is the view expected after all actions.
struct DialogCase {
    const char* name;
    int target;
    std::string base;
    std::string mask;
    std::vector<Action> actions;
    std::array<long, 6> values;
    bool relative;
    std::string expectedMask;    // empty: not checked
    std::string expectedResult;  // empty: not checked
};

// Makes gtest print only the case name for a failing parameter, not the raw bytes of the struct.
void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }

class ChangeDialog : public ::testing::TestWithParam<DialogCase> {};

// Each case opens the dialog on a fresh state, replays its actions in order, then checks the
// values, the view and the optional mask and result.
TEST_P(ChangeDialog, Values) {
    const DialogCase& c = GetParam();
    Declararties s;
    s.ChangeTarget = c.target;
    s.ChangeBase = c.base;
    s.ChangeMask = c.mask;
    Dialog d(s);
    d.open();
    for (const Action& a : c.actions) {
        switch (a.kind) {
        case Action::Up: d.step(a.field, true); break;
        case Action::Down: d.step(a.field, false); break;
        case Action::Type: d.type(a.field, a.text); break;
        case Action::Switch: d.switchView(); break;
        case Action::Reset: d.reset(); break;
        case Action::Cancel: d.cancel(); break;
        }
    }
    EXPECT_EQ(d.values(), c.values);
    EXPECT_EQ(d.relative, c.relative);
    // Every script ends without an open box: type() closes with a commit and cancel clears the
    // field.
    EXPECT_EQ(s.ChangeEditField, 0);
    // Whatever the steps, the mask stays 20 characters long; only a case expecting the blank mask
    // skips this.
    if (c.expectedMask != BlankMask) {
        EXPECT_EQ(s.ChangeMask.size(), 20u) << s.ChangeMask;
    }
    if (!c.expectedMask.empty()) {
        EXPECT_EQ(s.ChangeMask, c.expectedMask);
    }
    if (!c.expectedResult.empty()) {
        EXPECT_EQ(s.ChangeResult, c.expectedResult);
    }
    // The base is what both views and reset measure against, so no step may write it.
    EXPECT_EQ(s.ChangeBase, c.base) << "the base is never written";
}

const std::string Base = "2009:07:15 10:20:30";
// Short names keep each case's action list on one line.
constexpr int Y = FieldYear, Mo = FieldMonth, D = FieldDay, H = FieldHour, Mi = FieldMinute, S = FieldSecond;

// Worked examples: TypedSecondsAbsoluteClampTo59 types 75 over 30 seconds, stores 59 and gives
// mask +29 (59 − 30); MonthStepLeavesDayAt31 keeps day 31 after January becomes February, while
// the result normalises 2009:02:31 to 2009:03:03 with mask +01 month and +16 days (31 − 15);
// OddValuesStepWithoutCorrection steps second 75 up to 59, a mask piece of −16.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, ChangeDialog,
    ::testing::Values(
        DialogCase{"FileOpensAbsoluteOnBase", 1, Base, BlankMask, {}, {2009, 7, 15, 10, 20, 30}, false, ZeroMask, Base},
        DialogCase{"EntryOpensOnShiftedBase", 2, Base, "+0000+00+00+02+00+00", {},
                   {2009, 7, 15, 12, 20, 30}, false, "+0000+00+00+02+00+00", "2009:07:15 12:20:30"},
        DialogCase{"SetOpensRelativeOnMask", 3, Base, "+0000+00+00+02+00+00", {}, {0, 0, 0, 2, 0, 0}, true,
                   "+0000+00+00+02+00+00", ""},
        DialogCase{"SetWithBlankMaskReadsZeros", 3, "0000:00:00 00:00:00", BlankMask, {}, {0, 0, 0, 0, 0, 0}, true,
                   ZeroMask, ""},
        DialogCase{"MinuteUpStopsAt59WithoutCarry", 1, "2009:07:15 10:59:30", BlankMask, {up(Mi), up(Mi)},
                   {2009, 7, 15, 10, 59, 30}, false, ZeroMask, "2009:07:15 10:59:30"},
        DialogCase{"AbsoluteUpperCorrections", 1, "2009:12:31 23:59:59", BlankMask,
                   {up(Y), up(Mo), up(D), up(H), up(S)}, {2010, 12, 31, 23, 59, 59}, false, "+0001+00+00+00+00+00",
                   "2010:12:31 23:59:59"},
        DialogCase{"AbsoluteYearStopsAt9999", 1, "9999:01:01 00:00:00", BlankMask, {up(Y)}, {9999, 1, 1, 0, 0, 0},
                   false, ZeroMask, ""},
        DialogCase{"AbsoluteLowerCorrections", 1, "0000:01:01 00:00:00", BlankMask,
                   {down(Y), down(Mo), down(D), down(H), down(Mi), down(S)}, {0, 1, 1, 0, 0, 0}, false, ZeroMask, ""},
        DialogCase{"DayUpStopsAtDaysOfCurrentMonth", 1, "2008:02:28 10:20:30", BlankMask, {up(D), up(D)},
                   {2008, 2, 29, 10, 20, 30}, false, "+0000+00+01+00+00+00", "2008:02:29 10:20:30"},
        // "Exactly" tests only the one value a step past the bound gives: odd loaded values step on.
        DialogCase{"OddValuesStepWithoutCorrection", 1, "2009:13:00 24:60:75", BlankMask,
                   {up(Mo), up(H), up(Mi), down(D), up(S)}, {2009, 14, -1, 25, 61, 59}, false,
                   "+0000+01-01+01+01-16", ""},
        DialogCase{"TypedDayClampedToMonth", 1, "2009:04:15 10:20:30", BlankMask, {type(D, "31")},
                   {2009, 4, 30, 10, 20, 30}, false, "+0000+00+15+00+00+00", "2009:04:30 10:20:30"},
        DialogCase{"MonthStepLeavesDayAt31", 1, "2009:01:15 10:20:30", BlankMask, {type(D, "31"), up(Mo)},
                   {2009, 2, 31, 10, 20, 30}, false, "+0000+01+16+00+00+00", "2009:03:03 10:20:30"},
        DialogCase{"RelativeLimits", 3, Base, "-9998+00+98-98+00+00", {down(Y), down(Y), up(D), up(D), down(H), down(H)},
                   {-9999, 0, 99, -99, 0, 0}, true, "-9999+00+99-99+00+00", ""},
        DialogCase{"RelativeDayDownStopsAtMinus99", 3, Base, "+0000+00-98+00+00+00", {down(D), down(D)},
                   {0, 0, -99, 0, 0, 0}, true, "+0000+00-99+00+00+00", ""},
        DialogCase{"RelativeUpperLimits", 3, Base, "+9999+99+00+00+99+99", {up(Y), up(Mo), up(Mi), up(S)},
                   {9999, 99, 0, 0, 99, 99}, true, "+9999+99+00+00+99+99", ""},
        DialogCase{"TypedSecondsAbsoluteClampTo59", 1, Base, BlankMask, {type(S, "75")}, {2009, 7, 15, 10, 20, 59},
                   false, "+0000+00+00+00+00+29", ""},
        DialogCase{"TypedSecondsRelativeClampTo99", 3, Base, BlankMask, {type(S, "150")}, {0, 0, 0, 0, 0, 99}, true,
                   "+0000+00+00+00+00+99", ""},
        DialogCase{"SecondsBeyond16BitClamp", 3, Base, BlankMask, {type(S, "99999"), type(Mi, "-99999")},
                   {0, 0, 0, 0, -99, 99}, true, "", ""},
        DialogCase{"SecondsBeyond16BitAbsolute", 1, Base, BlankMask, {type(S, "99999")}, {2009, 7, 15, 10, 20, 59},
                   false, "", ""},
        DialogCase{"TypedValuesClampAbsolute", 1, Base, BlankMask,
                   {type(Y, "123456789012345678901234"), type(Mo, "0"), type(H, "24"), type(Mi, "\b")},
                   {9999, 1, 15, 23, 0, 30}, false, "", ""},
        DialogCase{"TypedValuesClampRelative", 3, Base, BlankMask,
                   {type(Y, "-12345"), type(Mo, "-"), type(D, "100"), type(H, "-5")}, {-9999, 0, 99, -5, 0, 0}, true,
                   "-9999+00+99-05+00+00", ""},
        DialogCase{"MinusIsDroppedInAbsoluteView", 1, Base, BlankMask, {type(H, "-5")}, {2009, 7, 15, 5, 20, 30},
                   false, "", ""},
        // Cancel hands back the fields as the caller filled them, for every target.
        DialogCase{"CancelOnFileGivesNoChange", 1, Base, BlankMask, {up(Y), type(H, "3"), cancel},
                   {0, 0, 0, 0, 0, 0}, false, BlankMask, ""},
        DialogCase{"CancelOnEntryGivesNoChange", 2, Base, "+0000+00+00+02+00+00", {up(H), cancel},
                   {0, 0, 0, 0, 0, 0}, false, "+0000+00+00+02+00+00", ""},
        DialogCase{"CancelOnSetGivesNoChange", 3, Base, BlankMask, {up(D), cancel}, {0, 0, 0, 0, 0, 0}, true,
                   BlankMask, ""},
        DialogCase{"SwitchToRelativeAndBack", 1, Base, BlankMask, {up(Y), switchView},
                   {1, 0, 0, 0, 0, 0}, true, "+0001+00+00+00+00+00", "2010:07:15 10:20:30"},
        DialogCase{"SwitchBackGivesAbsoluteValues", 1, Base, BlankMask, {up(Y), switchView, switchView},
                   {2010, 7, 15, 10, 20, 30}, false, "+0001+00+00+00+00+00", "2010:07:15 10:20:30"},
        DialogCase{"SwitchToAbsoluteShowsNormalisedTime", 1, "2009:02:20 10:20:30", BlankMask,
                   {switchView, type(D, "11"), switchView}, {2009, 3, 3, 10, 20, 30}, false, "+0000+01-17+00+00+00",
                   "2009:03:03 10:20:30"},
        DialogCase{"SwitchIsDisabledForSets", 3, Base, "+0000+00+00+02+00+00", {switchView}, {0, 0, 0, 2, 0, 0}, true,
                   "", ""},
        DialogCase{"ResetAbsolute", 1, Base, BlankMask, {up(Y), down(Mi), reset}, {2009, 7, 15, 10, 20, 30}, false,
                   ZeroMask, Base},
        DialogCase{"ResetRelative", 3, Base, "-0001+02+03-04+05-06", {reset}, {0, 0, 0, 0, 0, 0}, true, ZeroMask,
                   Base}),
    [](const auto& info) { return std::string(info.param.name); });

// Typing only changes the box; the click on the month commits 2011, shifting the mask by +2 years
// (2011 − 2009), and reopens the box on the month's plain text "7".
TEST(ChangeDialog, ClickingAnotherValueCommitsTheTypedOne) {
    Declararties s;
    s.ChangeTarget = ChangeFile;
    s.ChangeBase = Base;
    s.ChangeMask = BlankMask;
    Dialog d(s);
    d.open();
    d.clickValue(FieldYear);
    EXPECT_EQ(d.box.text, "2009");
    for (char c : std::string("2011")) d.key(c);
    EXPECT_EQ(s.ChangeYear, 2009) << "typing alone changes nothing";
    d.clickValue(FieldMonth);
    EXPECT_EQ(s.ChangeYear, 2011);
    EXPECT_EQ(s.ChangeEditField, FieldMonth);
    EXPECT_EQ(d.box.text, "7");
    EXPECT_EQ(s.ChangeMask, "+0002+00+00+00+00+00");
    EXPECT_EQ(s.ChangeResult, "2011:07:15 10:20:30");
}

// For a target of none, activation returns false and leaves the view flags and values alone, yet
// its closing refresh still rewrites the mask from the values: year 2012 and month 3 become
// +2012+03.
TEST(ChangeDialog, OtherTargetsLeaveValuesAndView) {
    Declararties s;
    s.ChangeBase = Base;
    s.ChangeYear = 2012;
    s.ChangeMonth = 3;
    bool relative = true, enabled = false;
    s.ChangeTarget = ChangeNone;
    EXPECT_FALSE(activateChangeValues(s, relative, enabled));
    EXPECT_TRUE(relative);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(s.ChangeYear, 2012);
    EXPECT_EQ(s.ChangeMask, "+2012+03+00+00+00+00") << "activation ends with a refresh";
}

// A box before one key, the key, the view, and the text, caret and action expected after it; every
// case also expects the selection to be gone afterwards.
struct KeyCase {
    const char* name;
    HandEntryBox box;
    char typed;
    bool relative;
    std::string after;
    std::size_t caret;
    HandEntryAction action;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class HandEntryKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(HandEntryKeys, Filter) {
    const KeyCase& c = GetParam();
    const KeyFilterResult r = filterHandEntryKey(c.box, c.typed, c.relative);
    EXPECT_EQ(r.box.text, c.after);
    EXPECT_EQ(r.box.caret, c.caret);
    EXPECT_EQ(r.action, c.action);
    EXPECT_EQ(r.box.selectionLength, 0u);
}

constexpr auto Edit = HandEntryAction::Edit;
// Boxes: caret at the end, nothing selected; or the whole text selected, as the box opens.
HandEntryBox atEnd(const std::string& t) { return {t, t.size(), t.size(), 0}; }
// Built like the box Dialog::clickValue opens: caret at the end and everything selected.
HandEntryBox selected(const std::string& t) { return {t, t.size(), 0, t.size()}; }

// Worked examples: DigitNeverBeforeTheSign puts '7' with the caret at 0 in "-12" after the sign,
// giving "-712" with the caret at 2; SeventhDigitDropped keeps six digits; PlacesBeyondTheTextHeld
// pulls a caret of 9 and a selection past "12" back to the end, so '5' is appended.
INSTANTIATE_TEST_SUITE_P(
    Keys, HandEntryKeys,
    ::testing::Values(KeyCase{"DigitInserted", atEnd("12"), '7', false, "127", 3, Edit},
                      KeyCase{"DigitReplacesTheOpenedValue", selected("30"), '4', false, "4", 1, Edit},
                      KeyCase{"DigitAtTheCaret", {"12", 1, 1, 0}, '7', false, "172", 2, Edit},
                      KeyCase{"DigitNeverBeforeTheSign", {"-12", 0, 0, 0}, '7', true, "-712", 2, Edit},
                      KeyCase{"SeventhDigitDropped", atEnd("-123456"), '7', true, "-123456", 7, Edit},
                      KeyCase{"MinusTogglesOn", atEnd("12"), '-', true, "-12", 3, Edit},
                      KeyCase{"MinusTogglesOff", atEnd("-12"), '-', true, "12", 2, Edit},
                      KeyCase{"MinusOnEmpty", atEnd(""), '-', true, "-", 1, Edit},
                      KeyCase{"MinusAbsoluteDropped", atEnd("12"), '-', false, "12", 2, Edit},
                      KeyCase{"BackspaceRemovesBeforeCaret", atEnd("123"), '\b', true, "12", 2, Edit},
                      KeyCase{"BackspaceAtStartKeeps", {"12", 0, 0, 0}, '\b', true, "12", 0, Edit},
                      KeyCase{"BackspaceRemovesSelection", selected("45"), '\b', false, "", 0, Edit},
                      KeyCase{"DeleteRemovesAfterCaret", {"123", 1, 1, 0}, '\x7f', false, "13", 1, Edit},
                      KeyCase{"LetterDropped", atEnd("12"), 'a', true, "12", 2, Edit},
                      KeyCase{"PlusDropped", atEnd("12"), '+', true, "12", 2, Edit},
                      KeyCase{"EnterCommits", atEnd("12"), '\r', false, "12", 2, HandEntryAction::Commit},
                      KeyCase{"EscapeDrops", atEnd("12"), '\x1b', true, "12", 2, HandEntryAction::Drop},
                      KeyCase{"PlacesBeyondTheTextHeld", {"12", 9, 7, 5}, '5', false, "125", 3, Edit}),
    [](const auto& info) { return std::string(info.param.name); });

// "45" typed over an opened 30 gives 45; Enter commits it; Escape while typing keeps the old value.
TEST(ChangeDialog, TypingReplacesAndEnterCommits) {
    Declararties s;
    s.ChangeTarget = ChangeFile;
    s.ChangeBase = Base;
    s.ChangeMask = BlankMask;
    Dialog d(s);
    d.open();
    // "45" replaces the selected 30 and Enter both commits it and closes the box.
    d.clickValue(FieldSecond);
    for (char c : std::string("45\r")) d.key(c);
    EXPECT_EQ(s.ChangeSecond, 45);
    EXPECT_EQ(s.ChangeEditField, 0);
    d.clickValue(FieldMinute);
    // 5 is typed and erased, 7 is typed, then Escape drops the box, so the minute keeps its 20 and
    // only the earlier 45 seconds show in the result.
    for (char c : std::string("5\b7\x1b")) d.key(c);
    EXPECT_EQ(s.ChangeMinute, 20);
    EXPECT_EQ(s.ChangeEditField, 0);
    EXPECT_EQ(s.ChangeResult, "2009:07:15 10:20:45");
}

// Labels carry no padding and no plus sign: −5, 7 and −99 print as written.
TEST(ChangeDialog, ValueLabelsArePlainDecimal) {
    Declararties s;
    s.ChangeYear = -5;
    s.ChangeMonth = 7;
    s.ChangeSecond = -99;
    EXPECT_EQ(changeValueText(s, FieldYear), "-5");
    EXPECT_EQ(changeValueText(s, FieldMonth), "7");
    EXPECT_EQ(changeValueText(s, FieldSecond), "-99");
}

// A set's mask read as what it does to the set's times: the pieces of a day and below taken together.
TEST(ChangeDialog, MaskEffectTakesDayAndTimeTogether) {
    // The sign the effect text puts before negative amounts, held as its UTF-8 bytes.
    const std::string minus = "\xE2\x88\x92";
    const struct {
        const char* mask;
        std::string shown;
    } cases[] = {
        {"+0000+00+00-01-13+00", minus + "01:13:00"},     // Align's result for a clock 1 h 13 min fast
        {"+0000+00+00+02+07+00", "+02:07:00"},
        {"+0000+00+00-01+13+00", minus + "00:47:00"},     // pieces of both signs: their sum
        {"+0000+00+01+02+00+00", "+26:00:00"},            // a day is 24 hours
        {"-0001+02+00+00+00-05", minus + "1 Year +2 Month " + minus + "00:00:05"},
        {"    :  :     :  :  ", "+00:00:00"},             // the blank mask of a set never shifted
    };
    // "Year" and "Month" are the labels for the year and month pieces, which are shown apart from
    // the combined day-and-time amount.
    for (const auto& c : cases) EXPECT_EQ(maskEffectText(c.mask, "Year", "Month"), c.shown) << c.mask;
}

}  // namespace

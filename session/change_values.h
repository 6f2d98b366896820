// The value logic of the timestamp change dialog: six values (year, month, day, hour, minute, second)
// held in ChangeYear..ChangeSecond, shown either as the components of the new timestamp (absolute view)
// or as differences to add to ChangeBase (relative view), their bounds, the step buttons, the hand
// entry, and the composed mask.
//
// The dialog keeps the view (its check box) and the hand-entry box; every function here takes the view
// as `relative` and works on the exchange fields of the state only. How the dialog uses them:
//   activation          activateChangeValues, then show ChangeBase, the six values and ChangeResult
//   a step button       commit a pending hand entry (commitHandEntry), then stepChangeValue
//   click on a value    commit a pending hand entry, set ChangeEditField, open the box with its caption
//   a typed key         filterHandEntryKey; Enter commits, Escape drops the entry
//   view box clicked    commit a pending hand entry, then switchChangeView with the box's new state
//   Reset               commit a pending hand entry, then resetChangeValues
//   OK                  commit a pending hand entry, hide
//   Cancel, Escape, the close control: drop a pending hand entry, restoreChangeExchange, hide
// Every function that changes a value or the view ends with refreshChangeDialog, so ChangeMask and
// ChangeResult always describe the six values; the dialog then shows changeValueText and ChangeResult.
//
// Where a value lies in the texts that are read (1-based characters; a piece is read as a number with
// leading blanks skipped, an optional sign and digits, no digits reading 0):
//   value     timestamp YYYY:MM:DD HH:MM:SS    composed mask +YYYY+MM+DD+hh+mm+ss
//   year      1-4                              1-5
//   month     6-7                              6-8
//   day       9-10                             9-11
//   hour      12-13                            12-14
//   minute    15-16                            15-17
//   second    18-19                            18-20
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "session/declararties.h"

namespace kavelora {

enum ChangeField : int { FieldYear = 1, FieldMonth, FieldDay, FieldHour, FieldMinute, FieldSecond };

// The six values read from a timestamp, or from a mask, at the positions above; nothing is clamped.
void loadValuesFromTimestamp(Declararties& s, std::string_view timestamp);
void loadValuesFromMask(Declararties& s, std::string_view mask);

// Activation by ChangeTarget:
//   1  absolute view, view box enabled; values from ChangeBase; ChangeResult = ChangeBase
//   2  ChangeResult = ChangeBase shifted by ChangeMask; absolute view, box disabled; values from ChangeResult
//   3  relative view, box disabled; values from ChangeMask
//   any other target: values, view and box stay as they are.
// Every activation ends with refreshChangeDialog. Returns false (relative and viewEnabled untouched) for
// a target other than 1, 2 or 3.
bool activateChangeValues(Declararties& s, bool& relative, bool& viewEnabled);

// The 20-character mask for the six values: for year, month, day, hour, minute and second a sign ("+"
// for zero or more) and the magnitude zero-padded to 4 digits (year) or 2. In the absolute view each
// value is first made a difference to the same component of ChangeBase. A magnitude wider than its
// field (only reachable from values loaded out of range) is held at 9999 or 99 so the layout stays.
std::string composeShiftMask(const Declararties& s, bool relative);

// ChangeMask = composeShiftMask, ChangeResult = applyShift(ChangeBase, ChangeMask).
void refreshChangeDialog(Declararties& s, bool relative);

// One click of a step button: the value moves by one and is corrected for the view, then refresh.
// Values neither wrap nor carry. Absolute: year 0..9999, month "exactly 13 -> 12" and "exactly 0 -> 1",
// day above daysInMonth(month, year) -> that number and "exactly 0 -> 1", hour "exactly 24 -> 23" and
// below 0 -> 0, minute "exactly 60 -> 59" and below 0 -> 0, second 0..59. Relative: year -9999..9999,
// the others -99..99. The "exactly" corrections test only the one value a single step past the bound
// gives, so a value loaded out of range is stepped without correction.
void stepChangeValue(Declararties& s, int field, bool up, bool relative);

// The view box was clicked and now shows `relative`: checked reads the values from ChangeMask, unchecked
// from ChangeResult; then refresh. The new time stays the same.
void switchChangeView(Declararties& s, bool relative);

// Reset: all six values 0 (relative) or read from ChangeBase (absolute); then refresh.
void resetChangeValues(Declararties& s, bool relative);

// The hand-entry box as the key rules see it: its text, the caret, and the selected range
// [selectionStart, selectionStart + selectionLength) (length 0 when nothing is selected). The box opens
// with its whole text selected, so the first digit typed replaces the value.
struct HandEntryBox {
    std::string text;
    std::size_t caret = 0;
    std::size_t selectionStart = 0;
    std::size_t selectionLength = 0;
};

enum class HandEntryAction {
    Edit,    // the box keeps going with `box`
    Commit,  // Enter: the box's text becomes the value (commitHandEntry)
    Drop,    // Escape: the hand entry ends, the value stays as it was; the dialog stays open
};

// The key rules of the hand-entry box, for one typed key:
//   '0'..'9'                 replaces the selection, or is inserted at the caret
//   '-' in the relative view toggles the leading minus (the caret keeps its place among the digits)
//   Backspace (8)            removes the selection, or the character before the caret
//   Delete (127)             removes the selection, or the character after the caret
//   Enter (13)               Commit;  Escape (27): Drop
//   anything else            ('-' in the absolute view, letters, blanks ...) changes nothing
// The box never holds more than a sign and HandEntryMaxDigits digits: a digit beyond them is dropped.
inline constexpr std::size_t HandEntryMaxDigits = 6;
struct KeyFilterResult {
    HandEntryBox box;
    HandEntryAction action = HandEntryAction::Edit;
};
KeyFilterResult filterHandEntryKey(const HandEntryBox& box, char typed, bool relative);

// The exchange fields as the caller filled them, kept at activation so that Cancel, Escape and the
// close control hand them back untouched: backing out of the dialog changes nothing.
struct ChangeExchange {
    std::string mask;
    std::string result;
    long values[6] = {};
};
ChangeExchange saveChangeExchange(const Declararties& s);
void restoreChangeExchange(Declararties& s, const ChangeExchange& saved);

// Ends a hand entry of ChangeEditField (nothing when it is 0): the typed text is read as a number and
// stored, then clamped into the view's bounds (upper bound first, then lower; the absolute day against
// daysInMonth(month, year), then 1); ChangeEditField becomes 0 and the dialog refreshes. A number beyond
// the range of its field (the seconds are 16-bit) is held at that range's end before it is clamped, so
// 99999 as the seconds gives 59 (absolute) or 99 (relative).
void commitHandEntry(Declararties& s, const std::string& typed, bool relative);

// What a set's mask does to its photos' times, as the set-mode dialog and the information panel show it:
// the days, hours, minutes and seconds taken together as one signed time "+HH:MM:SS" or "−HH:MM:SS"
// (U+2212; hours past 24 when days are in it), preceded by the years and months, each signed, when they
// are not zero ("+1 Year −2 Month +00:00:00", with the words given). "+0000-01+13..." is "−00:47:00".
std::string maskEffectText(std::string_view mask, const std::string& yearWord, const std::string& monthWord);

// The value of a field, and the text its value label shows (plain decimal, "-" when negative).
long changeValue(const Declararties& s, int field);
std::string changeValueText(const Declararties& s, int field);

}  // namespace kavelora

/*
 * Turns the dialog's six values into a shift mask and back. loadValues reads them from a timestamp
 * or a mask at fixed pieces, and setValue and changeValue map a field number to its member. Each
 * action (activation, step, view switch, reset, hand entry) changes the values and then calls
 * refreshChangeDialog, which composes ChangeMask and recomputes ChangeResult from ChangeBase.
 * filterHandEntryKey edits a copy of the hand-entry box, and commitHandEntry ends the entry,
 * clamping by upperBound and lowerBound.
 */
#include "session/change_values.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "metadata/timestamps.h"

namespace kavelora {

namespace {

// Holds a value at the int16 range of ChangeSecond, so 40000 becomes 32767 instead of wrapping;
// the view's own bounds are applied afterwards.
std::int16_t toSecond(long value) {
    if (value > std::numeric_limits<std::int16_t>::max()) return std::numeric_limits<std::int16_t>::max();
    if (value < std::numeric_limits<std::int16_t>::min()) return std::numeric_limits<std::int16_t>::min();
    return static_cast<std::int16_t>(value);
}

// Field numbers outside FieldYear..FieldSecond are ignored; only the seconds go through toSecond,
// since only ChangeSecond is 16-bit.
void setValue(Declararties& s, int field, long value) {
    switch (field) {
    case FieldYear: s.ChangeYear = value; break;
    case FieldMonth: s.ChangeMonth = value; break;
    case FieldDay: s.ChangeDay = value; break;
    case FieldHour: s.ChangeHour = value; break;
    case FieldMinute: s.ChangeMinute = value; break;
    case FieldSecond: s.ChangeSecond = toSecond(value); break;
    default: break;
    }
}

// pieces is indexed by field minus one, so pieces[0] is the year; each piece is stored as read,
// unclamped.
void loadValues(Declararties& s, std::string_view text, const TextPiece (&pieces)[6]) {
    for (int f = FieldYear; f <= FieldSecond; ++f)
        setValue(s, f, readNumberPiece(text, pieces[f - 1].first, pieces[f - 1].length));
}

// Bounds of a field in a view; the absolute day's upper bound depends on the month and year values.
long upperBound(const Declararties& s, int field, bool relative) {
    // The year's upper bound is 9999 in both views; only the other fields differ between the
    // views.
    if (field == FieldYear) return 9999;
    if (relative) return 99;
    switch (field) {
    case FieldMonth: return 12;
    // Reads the current ChangeMonth and ChangeYear, so a day committed after the month changed is
    // clamped against the new month.
    case FieldDay: return daysInMonth(s.ChangeMonth, s.ChangeYear);
    case FieldHour: return 23;
    default: return 59;
    }
}

long lowerBound(int field, bool relative) {
    // Relative values may go down to the negative of their upper bound; in the absolute view month
    // and day start at 1, the other fields at 0.
    if (relative) return field == FieldYear ? -9999 : -99;
    return field == FieldMonth || field == FieldDay ? 1 : 0;
}

// The typed text as a number: leading blanks skipped, an optional sign, then digits. A number too
// large for a long is held at the long's range; the clamps then bring it into the field's bounds.
long readTyped(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // Accumulation stops once value reaches limit, so value * 10 + 9 never exceeds the long's
    // range; later digits are read but dropped.
    constexpr long limit = std::numeric_limits<long>::max() / 10 - 9;
    long value = 0;
    // Reading ends at the first non-digit, so "12a3" reads 12, and text with no digits reads 0.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value < limit) value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

// Zero and positive values get '+'; for example -5 at width 2 gives "-05", and 0 gives "+00".
void appendSigned(std::string& out, long value, int width) {
    out += value < 0 ? '-' : '+';
    long magnitude = value < 0 ? -value : value;
    const long widest = width == 4 ? 9999 : 99;
    if (magnitude > widest) magnitude = widest;
    out += padNumber(magnitude, width);
}

}  // namespace

void loadValuesFromTimestamp(Declararties& s, std::string_view timestamp) { loadValues(s, timestamp, TimestampPieces); }

void loadValuesFromMask(Declararties& s, std::string_view mask) { loadValues(s, mask, MaskPieces); }

// Folds day, hour, minute and second into one signed count of seconds; years and months are
// written separately and only when non-zero. For example day +1 and hour +2 give 93600 seconds,
// shown as "+26:00:00".
std::string maskEffectText(std::string_view mask, const std::string& yearWord, const std::string& monthWord) {
    long piece[6];
    for (int f = 0; f < 6; ++f) piece[f] = readNumberPiece(mask, MaskPieces[f].first, MaskPieces[f].length);
    const char* const minus = "\xE2\x88\x92";
    const auto sign = [minus](long v) { return std::string(v < 0 ? minus : "+"); };
    std::string out;
    if (piece[0] != 0) out += sign(piece[0]) + std::to_string(piece[0] < 0 ? -piece[0] : piece[0]) + " " + yearWord + " ";
    if (piece[1] != 0) out += sign(piece[1]) + std::to_string(piece[1] < 0 ? -piece[1] : piece[1]) + " " + monthWord + " ";
    // The products are taken in long long, so large pieces read from the mask do not overflow a
    // long.
    const long long seconds = piece[2] * 86400LL + piece[3] * 3600LL + piece[4] * 60LL + piece[5];
    const long long magnitude = seconds < 0 ? -seconds : seconds;
    // The time part always gets a sign: sign(-1) gives the minus and sign(0) gives '+', so a zero
    // total shows "+00:00:00".
    out += sign(seconds < 0 ? -1 : 0);
    const long long hours = magnitude / 3600;
    // Hours are padded only up to two digits and may be wider; minutes and seconds are always two
    // digits.
    out += (hours < 10 ? "0" : "") + std::to_string(hours) + ":" + padNumber(long(magnitude / 60 % 60), 2) + ":" +
           padNumber(long(magnitude % 60), 2);
    return out;
}

long changeValue(const Declararties& s, int field) {
    switch (field) {
    case FieldYear: return s.ChangeYear;
    case FieldMonth: return s.ChangeMonth;
    case FieldDay: return s.ChangeDay;
    case FieldHour: return s.ChangeHour;
    case FieldMinute: return s.ChangeMinute;
    case FieldSecond: return s.ChangeSecond;
    default: return 0;
    }
}

std::string changeValueText(const Declararties& s, int field) { return std::to_string(changeValue(s, field)); }

std::string composeShiftMask(const Declararties& s, bool relative) {
    std::string mask;
    mask.reserve(20);
    // Fields are written in order, 5 characters for the year and 3 for each other field, 20 in
    // all, as reserved.
    for (int f = FieldYear; f <= FieldSecond; ++f) {
        long value = changeValue(s, f);
        if (!relative) {
            const TextPiece& p = TimestampPieces[f - 1];
            // In the absolute view each value becomes a difference: with ChangeBase month 05 and
            // ChangeMonth 7, the month piece is "+02".
            value -= readNumberPiece(s.ChangeBase, p.first, p.length);
        }
        appendSigned(mask, value, f == FieldYear ? 4 : 2);
    }
    return mask;
}

void refreshChangeDialog(Declararties& s, bool relative) {
    // The mask is composed first because applyShift reads the new ChangeMask.
    s.ChangeMask = composeShiftMask(s, relative);
    s.ChangeResult = applyShift(s.ChangeBase, s.ChangeMask, s.ChangeTarget);
}

bool activateChangeValues(Declararties& s, bool& relative, bool& viewEnabled) {
    bool known = true;
    switch (s.ChangeTarget) {
    case ChangeFile:
        relative = false;
        viewEnabled = true;
        loadValuesFromTimestamp(s, s.ChangeBase);
        // Both the values and the result come from ChangeBase, so the composed mask has a zero
        // difference in every field.
        s.ChangeResult = s.ChangeBase;
        break;
    case ChangeEntry:
        // The shift is applied before the values are loaded, so the absolute view shows the
        // shifted time instead of the base.
        s.ChangeResult = applyShift(s.ChangeBase, s.ChangeMask, s.ChangeTarget);
        relative = false;
        viewEnabled = false;
        loadValuesFromTimestamp(s, s.ChangeResult);
        break;
    case ChangeSet:
        relative = true;
        viewEnabled = false;
        loadValuesFromMask(s, s.ChangeMask);
        break;
    default:
        // relative and viewEnabled stay as passed in, and the refresh below still runs with them.
        known = false;
        break;
    }
    refreshChangeDialog(s, relative);
    return known;
}

void stepChangeValue(Declararties& s, int field, bool up, bool relative) {
    if (field < FieldYear || field > FieldSecond) return;
    long v = changeValue(s, field) + (up ? 1 : -1);
    // Only the direction of the step is bounded, so a relative value already past the other end,
    // such as -150 stepped up, moves without correction.
    if (relative) {
        const long bound = field == FieldYear ? 9999 : 99;
        if (up && v > bound) v = bound;
        if (!up && v < -bound) v = -bound;
    } else if (up) {
        switch (field) {
        case FieldYear: if (v > 9999) v = 9999; break;
        case FieldMonth: if (v == 13) v = 12; break;
        case FieldDay: {
            const long days = daysInMonth(s.ChangeMonth, s.ChangeYear);
            if (v > days) v = days;
            break;
        }
        case FieldHour: if (v == 24) v = 23; break;
        case FieldMinute: if (v == 60) v = 59; break;
        case FieldSecond: if (v > 59) v = 59; break;
        default: break;
        }
    } else {
        switch (field) {
        case FieldMonth:
        case FieldDay: if (v == 0) v = 1; break;
        default: if (v < 0) v = 0; break;
        }
    }
    setValue(s, field, v);
    refreshChangeDialog(s, relative);
}

void switchChangeView(Declararties& s, bool relative) {
    if (relative)
        loadValuesFromMask(s, s.ChangeMask);
    else
        loadValuesFromTimestamp(s, s.ChangeResult);
    refreshChangeDialog(s, relative);
}

void resetChangeValues(Declararties& s, bool relative) {
    if (relative) {
        // Zero differences in every field; the absolute branch reloads ChangeBase, whose composed
        // mask is likewise zero in every field.
        for (int f = FieldYear; f <= FieldSecond; ++f) setValue(s, f, 0);
    } else {
        loadValuesFromTimestamp(s, s.ChangeBase);
    }
    refreshChangeDialog(s, relative);
}

KeyFilterResult filterHandEntryKey(const HandEntryBox& in, char typed, bool relative) {
    // Works on a copy, so the caller's box changes only if it takes the returned one.
    KeyFilterResult out{in, HandEntryAction::Edit};
    HandEntryBox& b = out.box;
    // A box handed in from outside may carry places beyond its text; they are held at its end.
    const std::size_t size = b.text.size();
    b.caret = std::min(b.caret, size);
    b.selectionStart = std::min(b.selectionStart, size);
    // Computed after selectionStart is clamped, so size - selectionStart cannot wrap below zero.
    b.selectionLength = std::min(b.selectionLength, size - b.selectionStart);
    auto removeSelection = [&b] {
        b.text.erase(b.selectionStart, b.selectionLength);
        b.caret = b.selectionStart;
        b.selectionLength = 0;
    };
    switch (typed) {
    case 13: out.action = HandEntryAction::Commit; return out;
    case 27: out.action = HandEntryAction::Drop; return out;
    // Backspace moves the caret back one place before erasing the character there.
    case 8:
        if (b.selectionLength > 0) removeSelection();
        else if (b.caret > 0) b.text.erase(--b.caret, 1);
        return out;
    case 127:
        if (b.selectionLength > 0) removeSelection();
        else if (b.caret < b.text.size()) b.text.erase(b.caret, 1);
        return out;
    default: break;
    }
    if (typed >= '0' && typed <= '9') {
        if (b.selectionLength > 0) removeSelection();
        // The leading minus is not counted. With "123456" fully selected, a typed 7 first removes
        // the selection and gives "7"; with nothing selected, the seventh digit is dropped.
        const std::size_t digits = b.text.size() - (!b.text.empty() && b.text[0] == '-');
        if (digits >= HandEntryMaxDigits) return out;
        // Nothing goes in front of the sign.
        if (b.caret == 0 && !b.text.empty() && b.text[0] == '-') b.caret = 1;
        b.text.insert(b.caret++, 1, typed);
    } else if (typed == '-' && relative) {
        b.selectionLength = 0;
        if (!b.text.empty() && b.text[0] == '-') {
            b.text.erase(0, 1);
            // Removing the sign moves the caret back one place and adding it moves it forward one
            // place, so the caret stays beside the same digit.
            if (b.caret > 0) --b.caret;
        } else {
            b.text.insert(0, 1, '-');
            ++b.caret;
        }
    }
    // Runs for every key other than Enter, Escape, Backspace and Delete, ignored keys included:
    // the selection start stays within the text and, with nothing selected, follows the caret.
    b.selectionStart = std::min(b.selectionStart, b.text.size());
    if (b.selectionLength == 0) b.selectionStart = b.caret;
    return out;
}

// ChangeBase and ChangeTarget are not part of the snapshot; only the mask, the result and the six
// values are.
ChangeExchange saveChangeExchange(const Declararties& s) {
    ChangeExchange saved;
    saved.mask = s.ChangeMask;
    saved.result = s.ChangeResult;
    for (int f = FieldYear; f <= FieldSecond; ++f) saved.values[f - 1] = changeValue(s, f);
    return saved;
}

void restoreChangeExchange(Declararties& s, const ChangeExchange& saved) {
    s.ChangeMask = saved.mask;
    s.ChangeResult = saved.result;
    for (int f = FieldYear; f <= FieldSecond; ++f) setValue(s, f, saved.values[f - 1]);
    // Clearing ChangeEditField ends a hand entry that was open when the dialog was backed out of.
    s.ChangeEditField = 0;
}

void commitHandEntry(Declararties& s, const std::string& typed, bool relative) {
    const int field = s.ChangeEditField;
    // With no field in edit (0) or an unknown one, the entry just ends: no value changes and there
    // is no refresh.
    if (field < FieldYear || field > FieldSecond) {
        s.ChangeEditField = 0;
        return;
    }
    long v = readTyped(typed);
    // Seconds are first held at the int16 range, so the clamps compare what ChangeSecond can
    // store.
    if (field == FieldSecond) v = toSecond(v);
    // Upper bound before lower: in the relative view, 150 as the month gives 99 and -150 gives
    // -99.
    const long upper = upperBound(s, field, relative);
    if (v > upper) v = upper;
    const long lower = lowerBound(field, relative);
    if (v < lower) v = lower;
    setValue(s, field, v);
    s.ChangeEditField = 0;
    refreshChangeDialog(s, relative);
}

}  // namespace kavelora

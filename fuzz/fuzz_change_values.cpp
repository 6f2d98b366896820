// The value logic of the timestamp change dialog driven by arbitrary key strokes and clicks: the mask
// and the new time keep their layouts after every step (a base that is no real moment stays the
// result), a committed hand entry lies within its field's bounds, and the key filter only ever keeps
// digits and a leading minus.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "metadata/timestamps.h"
#include "session/change_values.h"
#include "session/declararties.h"

using namespace kavelora;

namespace {

void checkBounds(const Declararties& s, int field, bool relative) {
    const long v = changeValue(s, field);
    if (relative) {
        const long bound = field == FieldYear ? 9999 : 99;
        FUZZ_CHECK(v >= -bound && v <= bound);
        return;
    }
    switch (field) {
    case FieldYear: FUZZ_CHECK(v >= 0 && v <= 9999); break;
    case FieldMonth: FUZZ_CHECK(v >= 1 && v <= 12); break;
    case FieldDay: FUZZ_CHECK(v >= 1 && v <= daysInMonth(s.ChangeMonth, s.ChangeYear)); break;
    case FieldHour: FUZZ_CHECK(v >= 0 && v <= 23); break;
    default: FUZZ_CHECK(v >= 0 && v <= 59); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 40) return 0;
    Declararties s;
    s.ChangeBase.assign(reinterpret_cast<const char*>(data), 19);
    s.ChangeMask.assign(reinterpret_cast<const char*>(data + 19), 20);
    s.ChangeTarget = 1 + data[39] % 3;
    bool relative = false, viewEnabled = true;
    activateChangeValues(s, relative, viewEnabled);

    std::string typed;
    for (std::size_t i = 40; i + 1 < size; i += 2) {
        const std::uint8_t op = data[i], arg = data[i + 1];
        const int field = 1 + arg % 6;
        switch (op % 6) {
        case 0:  // a click on a value label opens the hand entry
            commitHandEntry(s, typed, relative);
            typed.clear();
            s.ChangeEditField = field;
            break;
        case 1: {  // a typed character
            // The caret and the selection come from the fuzz input too, out of range included.
            const HandEntryBox box{typed, static_cast<std::size_t>(arg >> 4), static_cast<std::size_t>(arg & 3),
                                   static_cast<std::size_t>((arg >> 2) & 3)};
            const KeyFilterResult k = filterHandEntryKey(box, static_cast<char>(arg), relative);
            const std::string& t = k.box.text;
            for (std::size_t j = 0; j < t.size(); ++j)
                FUZZ_CHECK((t[j] >= '0' && t[j] <= '9') || (j == 0 && t[j] == '-'));
            FUZZ_CHECK(k.box.caret <= t.size());
            FUZZ_CHECK(k.box.selectionStart + k.box.selectionLength <= t.size());
            FUZZ_CHECK(t.size() <= HandEntryMaxDigits + 1);
            typed = t;
            break;
        }
        case 2: {  // Enter, or leaving the box: the value lands within its bounds
            const int edited = s.ChangeEditField;
            commitHandEntry(s, typed, relative);
            typed.clear();
            FUZZ_CHECK(s.ChangeEditField == 0);
            if (edited >= FieldYear && edited <= FieldSecond) checkBounds(s, edited, relative);
            break;
        }
        case 3:
            commitHandEntry(s, typed, relative);
            typed.clear();
            stepChangeValue(s, field, (arg & 0x80) != 0, relative);
            break;
        case 4:
            commitHandEntry(s, typed, relative);
            typed.clear();
            if (viewEnabled) {
                relative = !relative;
                switchChangeView(s, relative);
            }
            break;
        default:
            commitHandEntry(s, typed, relative);
            typed.clear();
            resetChangeValues(s, relative);
            break;
        }
        FUZZ_CHECK(isComposedMaskLayout(s.ChangeMask));
        // A base that names no real moment is never moved outside set mode: the result stays the base.
        if (s.ChangeTarget == ChangeSet || isRealTimestamp(s.ChangeBase))
            FUZZ_CHECK(isTimestampLayout(s.ChangeResult));
        else
            FUZZ_CHECK(s.ChangeResult == s.ChangeBase);
    }
    return 0;
}

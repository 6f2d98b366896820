// The value logic of the timestamp change dialog: six values in an absolute or relative view,
// their bounds, the step buttons, the hand entry and the composed mask.
#pragma once

#include <string>

#include "core/declararties.h"

namespace kavelora {

enum ChangeField : int { FieldYear = 1, FieldMonth, FieldDay, FieldHour, FieldMinute, FieldSecond };

// Activation by ChangeTarget: sets the view (relative true/false) through relative, loads the values.
// Returns whether the view box is enabled. Other targets change nothing (relative is left as it is).
bool activateChangeValues(Declararties& s, bool& relative);
// The 20-character mask for the six values in the current view.
std::string composeShiftMask(const Declararties& s, bool relative);
// Sets ChangeMask and ChangeResult from the six values.
void refreshChangeValues(Declararties& s, bool relative);
// One click of a step button (up or down) of a field, with the bound correction of the view.
void stepChangeValue(Declararties& s, int field, bool up, bool relative);
// The view box was clicked: reload the values in the new view.
void switchChangeView(Declararties& s, bool relative);
// Reset: zeros (relative) or the base timestamp (absolute).
void resetChangeValues(Declararties& s, bool relative);

// Hand entry. The key filter returns the text after one typed character; handled is false for a
// character that passes through unchanged (Enter, Escape).
struct KeyFilterResult { std::string text; bool insert; };
KeyFilterResult filterHandEntryKey(const std::string& currentText, char typed, bool relative);
// Commits typed text into ChangeEditField's value, clamped into the view's bounds; clears ChangeEditField.
void commitHandEntry(Declararties& s, const std::string& typed, bool relative);
// The value of a field as the value labels show it (plain decimal, "-" when negative).
long changeValue(const Declararties& s, int field);

}  // namespace kavelora

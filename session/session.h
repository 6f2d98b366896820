// The window's session operations on its model: the photo shown in the information panel, its pending
// change, and the project line that was clicked.
#pragma once

#include <string>

#include "metadata/timestamp_writer.h"
#include "session/declararties.h"

namespace kavelora {

// The last 19 characters of a stored timestamp (the whole text when shorter).
std::string last19(const std::string& stored);

// Reads the photo at path and makes it the one shown, with its dates as read and no pending change.
void showPhoto(Declararties& s, const std::string& path);

// The state part of a click on line idx: shows the entry's photo with the entry's stored date, takes the
// entry's mask, sets ChangeTarget to 2. Does nothing when ListClickEnabled is clear or idx is out of
// range. Returns true when it acted.
bool showEntry(Declararties& s, int idx);

// What "Save photo" would write: each date of the shown photo whose shown value differs from the value
// read. Empty texts when nothing differs.
TimestampChange pendingChange(const Declararties& s);

// Writes the pending change into exactly the photo shown (after its backup when "Backup copy" is on),
// then reads the photo again so that it shows what the file now holds.
WriteResult saveShownPhoto(Declararties& s, bool keepMtime = false);

}  // namespace kavelora

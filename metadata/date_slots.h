// Turning a new capture date into the bytes of each place the file stores it, for every container.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "metadata/photo_metadata.h"

namespace kavelora {

// The new 19-character timestamps ("YYYY:MM:DD HH:MM:SS") for the two dates; an empty text leaves that
// date as it is.
struct TimestampChange {
    std::string original;
    std::string digitized;
    std::string zone = {};  // "+HH:MM" written into every OffsetTime* value the file has; empty: left alone
};

// The bytes that a slot gets for the timestamp (the time as the program shows it, local time for a
// clip). Empty, with why set, when the slot cannot hold it (a 32-bit clip time past 2040, say).
std::optional<std::string> encodeDateSlot(const DateSlot& slot, std::string_view timestamp, std::string& why);

// Every patch a change of the dates needs: each date slot of the changed field, then each checksum that
// covers a changed byte. Empty with why set when any slot cannot take its new value; empty with why
// empty when there is nothing to change.
std::vector<BytePatch> datePatches(const PhotoMetadata& meta, const TimestampChange& change, std::string& why);

}  // namespace kavelora

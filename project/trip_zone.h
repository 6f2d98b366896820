// The trip's time zone: the offset on which the project shows clips, whose times are stored in UTC.
// Set by hand, or found from the photos' own offsets (OffsetTimeOriginal), else the machine's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "metadata/photo_metadata.h"
#include "project/project.h"

namespace kavelora {

enum class ZoneSource { Set, Photos, Machine };

// "set", "photos", "machine".
std::string_view zoneSourceName(ZoneSource source);

struct TripZone {
    std::int32_t seconds = 0;  // east of UTC; for Machine, the machine's offset now (a clip is shown
                               // on the machine's offset at its own date)
    ZoneSource source = ZoneSource::Machine;
};

// The most common OffsetTimeOriginal among the photos read (a tie: the one of the photo with the
// earliest capture time); false when none has one.
bool zoneOfPhotos(const std::vector<const PhotoMetadata*>& photos, std::int32_t& zone);

// The project's zone: as set, else from the photos of its entries (read anew, several at once) and of
// extra (photos about to be added), else the machine's.
TripZone tripZone(const Project& s, const std::vector<const PhotoMetadata*>& extra = {});

// Shows a clip as the project does on zone: on its offset, or as read on the machine's clock.
void showOnTripZone(PhotoMetadata& meta, const TripZone& zone);

// True when meta is a clip shown from its UTC time (not from Apple's own text), whose shown date
// depends on the zone.
bool clipOnZone(const PhotoMetadata& meta);

// Sets the project's zone ("+HH:MM", or empty for auto) and shows every clip entry on the zone that
// results: its stored date becomes the clip's UTC time on that zone, and its line shows that date
// corrected by its own and its set's masks. Photo entries and clips with Apple's date text stay as they
// are. Returns the number of clip entries rewritten; unreadable files are counted in missed.
int setTripZone(Project& s, const std::string& zone, int* missed = nullptr);

}  // namespace kavelora

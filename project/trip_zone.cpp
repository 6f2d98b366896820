/*
 * Settles the trip's zone and shows QuickTime clips on it. The zone comes from the project's own
 * zone when that parses, else from the offset most photos carry, else from the machine's current
 * offset. tripZone reads the project's photos only when the zone is auto. setTripZone stores the
 * zone, reads every photo again, and rewrites the stored date and display line of each clip entry.
 */
#include "project/trip_zone.h"

#include <ctime>
#include <map>

#include "core/parallel_reads.h"
#include "metadata/exif_reader.h"
#include "metadata/quicktime_dates.h"
#include "metadata/timestamps.h"
#include "project/sets.h"

namespace kavelora {

namespace {

// Overwrites the characters of line from 1-based position first with text, as far as the line goes.
void overwrite(std::string& line, std::size_t first, std::string_view text) {
    for (std::size_t k = 0; k < text.size() && first - 1 + k < line.size(); ++k) line[first - 1 + k] = text[k];
}

// Results are placed by index, so read[i] always belongs to entry i even though the files are read
// several at once.
std::vector<PhotoMetadata> readEntries(const Project& s) {
    std::vector<PhotoMetadata> read(s.ProjectTable.size());
    forEachInOrder<PhotoMetadata>(
        s.ProjectTable.size(), [&](std::size_t i) { return readExif(s.ProjectTable[i].ProjectPath); },
        [&](std::size_t i, PhotoMetadata&& meta) { read[i] = std::move(meta); });
    return read;
}

TripZone resolve(const Project& s, const std::vector<const PhotoMetadata*>& photos) {
    TripZone z;
    // An empty or unparseable zone falls through to the photos.
    if (const auto set = parseZone(s.Zone)) {
        z.seconds = *set;
        z.source = ZoneSource::Set;
    } else if (zoneOfPhotos(photos, z.seconds)) {
        z.source = ZoneSource::Photos;
    } else {
        // This is the machine's offset at the present moment, not at the photos' capture time.
        z.seconds = machineZoneAt(static_cast<std::int64_t>(std::time(nullptr)));
        z.source = ZoneSource::Machine;
    }
    return z;
}

}  // namespace

std::string_view zoneSourceName(ZoneSource source) {
    switch (source) {
    case ZoneSource::Set: return "set";
    case ZoneSource::Photos: return "photos";
    case ZoneSource::Machine: return "machine";
    }
    // Reached only for a value outside the enumeration.
    return "machine";
}

// Null pointers and photos without a parseable OffsetTimeOriginal are skipped; with none left it
// returns false and leaves zone unchanged.
bool zoneOfPhotos(const std::vector<const PhotoMetadata*>& photos, std::int32_t& zone) {
    struct Tally {
        int count = 0;
        std::string earliest;  // the earliest real capture time of a photo with this offset
    };
    std::map<std::int32_t, Tally> tally;
    for (const PhotoMetadata* m : photos) {
        if (!m) continue;
        const auto z = parseZone(m->times.offsetOriginal);
        if (!z) continue;
        Tally& t = tally[*z];
        ++t.count;
        const std::string& d = m->fields.DateTimeOriginal;
        if (m->has(ExifOriginal) && isRealTimestamp(d)) {
            // The last 19 characters, "YYYY:MM:DD HH:MM:SS", compare as text in time order.
            const std::string when = d.substr(d.size() - 19);
            if (t.earliest.empty() || when < t.earliest) t.earliest = when;
        }
    }
    const std::pair<const std::int32_t, Tally>* best = nullptr;
    for (const auto& entry : tally) {
        // The map runs in ascending offset order, so when neither side of a tie has a capture
        // time, the smaller offset stays. Example: +01:00 on three photos and +02:00 on three,
        // with the earliest +02:00 photo earlier, gives +02:00.
        if (!best || entry.second.count > best->second.count) {
            best = &entry;
            continue;
        }
        if (entry.second.count < best->second.count) continue;
        // A tie: the earlier capture time wins; a photo with no capture time comes after every one.
        const std::string& a = entry.second.earliest;
        const std::string& b = best->second.earliest;
        if (!a.empty() && (b.empty() || a < b)) best = &entry;
    }
    if (!best) return false;
    zone = best->first;
    return true;
}

TripZone tripZone(const Project& s, const std::vector<const PhotoMetadata*>& extra) {
    // A set zone needs no photos, so none are read.
    if (parseZone(s.Zone)) return resolve(s, {});
    const std::vector<PhotoMetadata> read = readEntries(s);
    std::vector<const PhotoMetadata*> photos = extra;
    for (const PhotoMetadata& m : read) photos.push_back(&m);
    return resolve(s, photos);
}

bool clipOnZone(const PhotoMetadata& meta) {
    return meta.type == FileType::QuickTime && meta.clip.present && !meta.clip.appleText && meta.has(ExifOriginal);
}

void showOnTripZone(PhotoMetadata& meta, const TripZone& zone) {
    // On the machine's zone a clip keeps the date it was read with.
    if (zone.source != ZoneSource::Machine) showClipOnZone(meta, zone.seconds);
}

int setTripZone(Project& s, const std::string& zone, int* missed) {
    s.Zone = zone;
    std::vector<PhotoMetadata> read = readEntries(s);
    std::vector<const PhotoMetadata*> photos;
    for (const PhotoMetadata& m : read) photos.push_back(&m);
    const TripZone z = resolve(s, photos);
    int rewritten = 0;
    if (missed) *missed = 0;
    for (std::size_t i = 0; i < read.size(); ++i) {
        PhotoMetadata& meta = read[i];
        // Unreadable photos are counted even when they are not clips.
        if (!meta.readable && missed) ++*missed;
        if (!clipOnZone(meta)) continue;
        showOnTripZone(meta, z);
        ProjectEntry& e = s.ProjectTable[i];
        const std::string& shown = meta.fields.DateTimeOriginal;
        // The stored date keeps its first character and takes the last 19 characters of the clip's
        // shown time; an empty stored date takes its first character from the shown time.
        e.ProjectDate = (e.ProjectDate.empty() ? shown.substr(0, 1) : e.ProjectDate.substr(0, 1)) +
                        shown.substr(shown.size() - 19);
        // The line shows the corrected time, with the entry's mask and its set's mask applied.
        const std::string c = correctedTimestamp(s, static_cast<int>(i));
        if (c.size() >= 19) {
            overwrite(e.ProjectLine, 22, std::string_view(c).substr(0, 10));
            overwrite(e.ProjectLine, 37, std::string_view(c).substr(11, 8));
        }
        ++rewritten;
    }
    return rewritten;
}

}  // namespace kavelora

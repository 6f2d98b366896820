// Clip times: QuickTime's seconds since 1904-01-01 00:00:00 UTC, Apple's ISO 8601 creation date text,
// and the program's timestamp text ("YYYY:MM:DD HH:MM:SS") they are shown as.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "metadata/photo_metadata.h"

namespace kavelora {

// Seconds from 1904-01-01 to 1970-01-01.
inline constexpr std::int64_t QuickTimeEpochOffset = 2082844800;

// Seconds since 1970-01-01 00:00:00 of a calendar time read as UTC, and back. Years 0..9999.
std::int64_t civilSeconds(int year, int month, int day, int hour, int minute, int second);
// "YYYY:MM:DD HH:MM:SS" of seconds since 1970 read as a calendar time; empty outside years 0..9999.
std::string timestampText(std::int64_t seconds);
// The seconds since 1970 of a 19-character timestamp (the last 19 characters when 20 are given);
// nothing unless it has the layout and its numbers are a real date and time.
std::optional<std::int64_t> timestampSeconds(std::string_view timestamp);

// The machine's offset from UTC, in seconds, at a UTC time (seconds since 1970).
std::int32_t machineZoneAt(std::int64_t utcSeconds);

// The UTC time (seconds since 1970) of a calendar time on the machine's clock. Of the two readings of an
// hour the clock passes twice, the first; a time the clock skips is read on the offset before the change.
std::int64_t machineLocalToUtc(std::int64_t localSeconds);

// An Apple creation date "YYYY-MM-DDTHH:MM:SS" followed by "+hhmm", "+hh:mm", "-…", "Z" or nothing.
struct AppleDate {
    std::int64_t local = 0;        // the text's own clock, seconds since 1970 read as a calendar time
    std::int32_t zoneSeconds = 0;  // its zone; the machine's zone at that time when the text has none
    bool machineZone = false;      // the text has no zone of its own
};
std::optional<AppleDate> parseAppleDate(std::string_view text);

// Shows a clip without an Apple date text on a zone of fixed offset (seconds east of UTC): its original
// date becomes the movie's UTC time plus zone, and a write turns a new date back on that same offset.
// Nothing changes for other files or for a clip whose date is Apple's text.
void showClipOnZone(PhotoMetadata& meta, std::int32_t zone);

// "+HH:MM" / "-HH:MM" of an offset in seconds (whole minutes), and back: "±HH:MM", "±HHMM" or "Z"
// (hours up to 14 and minutes up to 59), nothing otherwise.
std::string zoneText(std::int32_t seconds);
std::optional<std::int32_t> parseZone(std::string_view text);

// The instant (seconds since 1970 UTC) of the capture date of a file as read after its dates were
// written: a clip's movie time; else the original date on zone when given, on the file's own
// OffsetTimeOriginal when it has one, on fallback when given, else on the machine's clock. Nothing
// without a real original date.
std::optional<std::int64_t> captureInstant(const PhotoMetadata& meta, std::optional<std::int32_t> zone,
                                           std::optional<std::int32_t> fallback);

// encodeDateSlot's cases for clips: the slot's new bytes for the shown (local) timestamp, or nothing
// with why set.
std::optional<std::string> encodeQuickTimeSlot(const DateSlot& slot, std::string_view timestamp, std::string& why);

}  // namespace kavelora

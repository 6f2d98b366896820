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

// An Apple creation date "YYYY-MM-DDTHH:MM:SS" followed by "+hhmm", "+hh:mm", "-…", "Z" or nothing.
struct AppleDate {
    std::int64_t local = 0;        // the text's own clock, seconds since 1970 read as a calendar time
    std::int32_t zoneSeconds = 0;  // its zone; the machine's zone at that time when the text has none
};
std::optional<AppleDate> parseAppleDate(std::string_view text);

// encodeDateSlot's cases for clips: the slot's new bytes for the shown (local) timestamp, or nothing
// with why set.
std::optional<std::string> encodeQuickTimeSlot(const DateSlot& slot, std::string_view timestamp, std::string& why);

}  // namespace kavelora

// The capture dates of XMP text, wherever it lies: a packet inside a photo or a clip, or a sidecar file
// beside it. Four properties carry them, as an element (<exif:DateTimeOriginal>…</…>) or an attribute
// (exif:DateTimeOriginal="…"):
//   exif:DateTimeOriginal, photoshop:DateCreated    the original date
//   xmp:CreateDate, exif:DateTimeDigitized          the digitised date
// A value is "YYYY-MM-DDTHH:MM:SS" (or the Exif form "YYYY:MM:DD HH:MM:SS"), maybe followed by a fraction
// and a zone, which a change keeps. Every other date (xmp:ModifyDate, tiff:DateTime, history) stays.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "metadata/photo_metadata.h"

namespace kavelora {

struct XmpDate {
    int field = ExifOriginal;                 // which shown date it carries
    std::size_t offset = 0;                   // of the value's first byte in the text
    std::string property;                     // "exif:DateTimeOriginal", ...
    std::string value;                        // the value as it stands (up to its closing quote or "<")
    std::optional<std::int64_t> seconds;      // its date and time on its own clock; none when unreadable
};

std::vector<XmpDate> findXmpDates(std::string_view text);

// The shown date of a field as seconds (its 19-character timestamp read as a calendar time); none when
// the photo shows no such date or it is no real timestamp.
std::optional<std::int64_t> shownSeconds(const PhotoMetadata& meta, int field);

// One slot per readable date of the text that lies at file offset textAt, for a field the photo shows,
// moving by as much as the shown date moves. problem (when given) names the first date that cannot be
// read.
void addXmpSlots(std::string_view text, std::uint64_t textAt, const PhotoMetadata& meta, std::vector<DateSlot>& slots,
                 std::string* problem = nullptr);

}  // namespace kavelora

/*
 * Turns a new timestamp into the exact bytes that each recorded date slot needs, and gathers them
 * as byte patches. encodeDateSlot picks the encoder by the slot's encoding. Exif text is cut to
 * the slot's size, clip times go to encodeQuickTimeSlot, and XMP, IPTC and 32-bit Unix slots are
 * first moved onto their own clock. datePatches runs this over every slot of meta and adds offset
 * patches for a new zone. It then recomputes each checksum whose chunk a patch lands in, so
 * checksum patches always follow the date patches.
 */
#include "metadata/date_slots.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "metadata/quicktime_dates.h"

namespace kavelora {

namespace {

// CRC-32 as PNG computes it (polynomial 0xEDB88320, reflected, starting and ending inverted).
std::uint32_t crc32(std::string_view bytes) {
    // The 256-entry table is built once, on the first call, by running each byte value through
    // eight reflected shift-and-xor steps.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char ch : bytes) c = table[(c ^ static_cast<std::uint8_t>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// The slots that keep a date on their own clock: zoneSeconds is the shown time less the slot's own, so
// the slot moves by exactly as much as the shown time.
std::optional<std::string> encodeOwnClockSlot(const DateSlot& slot, std::string_view timestamp, std::string& why) {
    const auto shown = timestampSeconds(timestamp);
    if (!shown) {
        why = "not a valid timestamp: " + std::string(timestamp);
        return std::nullopt;
    }
    // Example: a shown 12:00:00 with zoneSeconds 3600 gives own 11:00:00, and a shown time one
    // hour later moves own by exactly one hour.
    const std::int64_t own = *shown - slot.zoneSeconds;
    if (slot.encoding == DateEncoding::UnixSeconds) {
        if (slot.size != 4 || own < 0 || own > 0xFFFFFFFFll) {
            why = "the raw file stores its capture time in 32 bits, which cannot hold " + std::string(timestamp);
            return std::nullopt;
        }
        std::string bytes(4, '\0');
        // Little-endian, so own 0x5F5E1000 becomes the bytes 00 10 5E 5F.
        for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(own >> (8 * i) & 0xFF);
        return bytes;
    }
    const std::string text = timestampText(own);
    if (text.size() != 19) {
        why = "a copy of the date cannot hold " + std::string(timestamp);
        return std::nullopt;
    }
    // The digits are taken around fixed separator positions of the 19-character text: 2021:03:04
    // 05:06:07 gives 20210304 here and 050607 for a time.
    if (slot.encoding == DateEncoding::IptcDate) return text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2);
    if (slot.encoding == DateEncoding::IptcTime) return text.substr(11, 2) + text.substr(14, 2) + text.substr(17, 2);
    // XMP text: the separators of the form it was written in stay.
    std::string out = text;
    // Only positions 4, 7 and 10 come from the old value, so an old 2021-03-04T05:06:07 keeps its
    // dashes and T, while positions 13 and 16 keep the new text's characters.
    if (slot.old.size() == 19) {
        out[4] = slot.old[4];
        out[7] = slot.old[7];
        out[10] = slot.old[10];
    }
    return out;
}

}  // namespace

std::optional<std::string> encodeDateSlot(const DateSlot& slot, std::string_view timestamp, std::string& why) {
    // Every encoder below indexes into the 19-character form, so any other length is refused
    // before one is chosen.
    if (timestamp.size() != 19) {
        why = "the new date is no timestamp";
        return std::nullopt;
    }
    switch (slot.encoding) {
    case DateEncoding::ExifText:
        // A slot of size 10 takes only the YYYY:MM:DD part.
        return std::string(timestamp.substr(0, std::min<std::size_t>(slot.size, 19)));
    case DateEncoding::QuickTime32:
    case DateEncoding::QuickTime64:
    case DateEncoding::AppleText:
        return encodeQuickTimeSlot(slot, timestamp, why);
    case DateEncoding::XmpText:
    case DateEncoding::IptcDate:
    case DateEncoding::IptcTime:
    case DateEncoding::UnixSeconds:
        return encodeOwnClockSlot(slot, timestamp, why);
    }
    // Reached only for an encoding value outside the listed cases.
    why = "unknown kind of date";
    return std::nullopt;
}

std::vector<BytePatch> datePatches(const PhotoMetadata& meta, const TimestampChange& change, std::string& why) {
    // why starts empty, so an empty result with an empty why means nothing differs. Each failure
    // below sets why and returns no patches at all, never a partial set.
    why.clear();
    std::vector<BytePatch> patches;
    for (const DateSlot& slot : meta.dateSlots) {
        // Every slot that is not of the original field takes the digitized timestamp.
        const std::string& t = slot.field == ExifOriginal ? change.original : change.digitized;
        if (t.empty()) continue;
        const auto bytes = encodeDateSlot(slot, t, why);
        if (!bytes) return {};
        // An Exif text value must be replaced by exactly as many bytes as it held.
        if (bytes->size() != slot.old.size() && slot.encoding == DateEncoding::ExifText) {
            why = "a date value is shorter than a timestamp";
            return {};
        }
        if (*bytes == slot.old) continue;
        // The patch's old bytes are the prefix of slot.old that is as long as the new bytes.
        patches.push_back({slot.offset, slot.old.substr(0, bytes->size()), *bytes});
    }
    // A new zone goes into the offsets in place, six characters for six.
    if (!change.zone.empty()) {
        if (change.zone.size() != 6) {
            why = "a zone is six characters, such as +02:00";
            return {};
        }
        // Offsets that already hold the new zone get no patch.
        for (const DateSlot& slot : meta.times.offsetSlots)
            if (slot.old != change.zone) patches.push_back({slot.offset, slot.old, change.zone});
    }
    // A checksum over a changed byte is written anew over the chunk as it will be.
    for (const ChecksumChunk& chunk : meta.checksums) {
        std::string after = chunk.bytes;
        bool touched = false;
        for (const BytePatch& p : patches) {
            // Only patches that start inside the chunk are applied to its copy, and one that would
            // run past the chunk's end is left out.
            if (p.offset < chunk.start || p.offset - chunk.start >= static_cast<std::int64_t>(after.size())) continue;
            const auto at = static_cast<std::size_t>(p.offset - chunk.start);
            if (p.bytes.size() > after.size() - at) continue;
            after.replace(at, p.bytes.size(), p.bytes);
            touched = true;
        }
        if (!touched) continue;
        auto be32 = [](std::uint32_t v) {
            return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                               static_cast<char>(v)};
        };
        // Both CRCs are big-endian: the old one is over the chunk as read, the new one over the
        // chunk with its patches applied. A CRC patch pushed here is also applied to a later chunk
        // that covers its offset.
        patches.push_back({chunk.crcOffset, be32(crc32(chunk.bytes)), be32(crc32(after))});
    }
    return patches;
}

}  // namespace kavelora

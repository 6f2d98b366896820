#include "metadata/date_slots.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "metadata/quicktime_dates.h"

namespace kavelora {

namespace {

// CRC-32 as PNG computes it (polynomial 0xEDB88320, reflected, starting and ending inverted).
std::uint32_t crc32(std::string_view bytes) {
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

}  // namespace

std::optional<std::string> encodeDateSlot(const DateSlot& slot, std::string_view timestamp, std::string& why) {
    if (timestamp.size() != 19) {
        why = "the new date is no timestamp";
        return std::nullopt;
    }
    switch (slot.encoding) {
    case DateEncoding::ExifText:
        return std::string(timestamp.substr(0, std::min<std::size_t>(slot.size, 19)));
    case DateEncoding::QuickTime32:
    case DateEncoding::QuickTime64:
    case DateEncoding::AppleText:
        return encodeQuickTimeSlot(slot, timestamp, why);
    }
    why = "unknown kind of date";
    return std::nullopt;
}

std::vector<BytePatch> datePatches(const PhotoMetadata& meta, const TimestampChange& change, std::string& why) {
    why.clear();
    std::vector<BytePatch> patches;
    for (const DateSlot& slot : meta.dateSlots) {
        const std::string& t = slot.field == ExifOriginal ? change.original : change.digitized;
        if (t.empty()) continue;
        const auto bytes = encodeDateSlot(slot, t, why);
        if (!bytes) return {};
        if (bytes->size() != slot.old.size() && slot.encoding == DateEncoding::ExifText) {
            why = "a date value is shorter than a timestamp";
            return {};
        }
        if (*bytes == slot.old) continue;
        patches.push_back({slot.offset, slot.old.substr(0, bytes->size()), *bytes});
    }
    // A new zone goes into the offsets in place, six characters for six.
    if (!change.zone.empty()) {
        if (change.zone.size() != 6) {
            why = "a zone is six characters, such as +02:00";
            return {};
        }
        for (const DateSlot& slot : meta.times.offsetSlots)
            if (slot.old != change.zone) patches.push_back({slot.offset, slot.old, change.zone});
    }
    // A checksum over a changed byte is written anew over the chunk as it will be.
    for (const ChecksumChunk& chunk : meta.checksums) {
        std::string after = chunk.bytes;
        bool touched = false;
        for (const BytePatch& p : patches) {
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
        patches.push_back({chunk.crcOffset, be32(crc32(chunk.bytes)), be32(crc32(after))});
    }
    return patches;
}

}  // namespace kavelora

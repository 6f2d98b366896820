// Stand-ins for the core's shared pieces that are not on main yet (the type names, the Exif
// structure scan, the date patches), so the container tests build and run. Removed once main has them.
#include <array>

#include "metadata/date_slots.h"
#include "metadata/exif_directory.h"
#include "metadata/quicktime_dates.h"

namespace kavelora {

// Indexed by the enum's underlying value, so the table's order must match FileType's declaration
// order; index 0 gives the empty name.
std::string_view fileTypeName(FileType type) {
    static constexpr std::array<std::string_view, 7> names{"", "jpeg", "heif", "webp", "png", "tiff", "quicktime"};
    return names[static_cast<std::size_t>(type)];
}

// Walks a TIFF-structured Exif block that starts at t, reading IFD0 and any Exif sub-IFD it points
// to, and records make, model, both capture dates and the pixel dimensions in meta. Offsets stored
// in the block are relative to t, and fileOffset turns block positions into file positions.
void scanExifStructure(Bytes block, std::size_t t, std::uint64_t fileOffset, PhotoMetadata& meta) {
    if (t > block.size() || block.size() - t < 8) return;
    // Byte order comes from the first byte: 'M' means big-endian, and anything else means
    // little-endian.
    const bool mm = block[t] == 'M';
    auto u16 = [&](std::size_t at) -> std::optional<std::uint32_t> {
        if (at > block.size() || block.size() - at < 2) return std::nullopt;
        return mm ? block[at] << 8 | block[at + 1] : block[at + 1] << 8 | block[at];
    };
    auto u32 = [&](std::size_t at) -> std::optional<std::uint32_t> {
        // A 32-bit value is read as two 16-bit halves, and the byte order decides which half holds
        // the high bits.
        const auto hi = u16(mm ? at : at + 2), lo = u16(mm ? at + 2 : at);
        if (!hi || !lo) return std::nullopt;
        return *hi << 16 | *lo;
    };
    auto text = [&](std::size_t at, std::size_t n) { return std::string(reinterpret_cast<const char*>(block.data() + at), n); };
    const auto ifd0 = u32(t + 4);
    // IFD0 is listed first, each 0x8769 entry appends its sub-IFD, and at most four directories
    // are visited.
    std::vector<std::uint32_t> dirs{ifd0.value_or(0)};
    for (std::size_t d = 0; d < dirs.size() && d < 4; ++d) {
        const std::size_t dir = t + dirs[d];
        const auto count = u16(dir);
        // A zero directory offset, or a count that lies past the block, skips that directory.
        if (!count || dirs[d] == 0) continue;
        for (std::uint32_t i = 0; i < *count && i < 1000; ++i) {
            const std::size_t e = dir + 2 + 12 * i;
            const auto tag = u16(e), type = u16(e + 2), n = u32(e + 4), field = u32(e + 8);
            // An entry cut off by the end of the block stops the whole scan.
            if (!tag || !type || !n || !field) return;
            // Type 3 counts 2 bytes per value and type 4 counts 4, while every other type is
            // counted as 1 byte per value; so 20 ASCII characters give a size of 20.
            const std::size_t size = *type == 3 ? 2 * std::size_t{*n} : *type == 4 ? 4 * std::size_t{*n} : *n;
            // Values of up to 4 bytes sit inside the entry's value field, and larger ones sit at
            // that offset from t.
            const std::size_t at = size > 4 ? t + *field : e + 8;
            if (at > block.size() || size > block.size() - at) continue;
            if (*tag == 0x8769) dirs.push_back(*field);
            // Make and Model drop their last byte, the NUL that ends Exif ASCII text.
            if (*tag == 0x010F || *tag == 0x0110) {
                const int flag = *tag == 0x010F ? ExifMake : ExifModel;
                meta.found[flag] = true;
                (flag == ExifMake ? meta.fields.Make : meta.fields.Model) = size ? text(at, size - 1) : std::string();
            }
            if ((*tag == 0x9003 || *tag == 0x9004) && size >= 19 && at > 0) {
                const int flag = *tag == 0x9003 ? ExifOriginal : ExifDigitized;
                meta.found[flag] = true;
                // The slot records the value's position in the file and its 19 current characters,
                // which shiftBy compares against the file before rewriting it.
                const std::int64_t pos = static_cast<std::int64_t>(fileOffset + at);
                (flag == ExifOriginal ? meta.fields.DateTimeOriginal : meta.fields.DateTimeDigitized) = text(at - 1, 20);
                (flag == ExifOriginal ? meta.fields.DateTimeOriginalPos : meta.fields.DateTimeDigitizedPos) = static_cast<std::int32_t>(pos);
                DateSlot slot;
                slot.field = flag;
                slot.offset = pos;
                slot.size = 19;
                slot.old = text(at, 19);
                meta.dateSlots.push_back(slot);
            }
            // A type-3 dimension is read from the first two bytes of the value field, and any
            // other type from the whole 32-bit field.
            if (*tag == 0xA002 || *tag == 0xA003) {
                const int flag = *tag == 0xA002 ? ExifWidth : ExifHeight;
                meta.found[flag] = true;
                (flag == ExifWidth ? meta.fields.PixelXDimension : meta.fields.PixelYDimension) =
                    std::to_string(*type == 3 ? *u16(e + 8) : *field);
            }
        }
    }
}

// Exif text slots take the timestamp as it is, while any other encoding goes to the QuickTime
// encoder, which may refuse and fill why.
std::optional<std::string> encodeDateSlot(const DateSlot& slot, std::string_view timestamp, std::string& why) {
    if (slot.encoding != DateEncoding::ExifText) return encodeQuickTimeSlot(slot, timestamp, why);
    return std::string(timestamp);
}

// Builds one patch for each date slot whose field has a new timestamp, then one patch for each
// checksummed chunk, rewriting its stored CRC to match the chunk with those date patches applied.
std::vector<BytePatch> datePatches(const PhotoMetadata& meta, const TimestampChange& change, std::string& why) {
    std::vector<BytePatch> out;
    for (const DateSlot& s : meta.dateSlots) {
        const std::string& t = s.field == ExifOriginal ? change.original : change.digitized;
        if (t.empty()) continue;
        const auto bytes = encodeDateSlot(s, t, why);
        // One failing slot discards every patch, and why holds the reason.
        if (!bytes) return {};
        out.push_back({s.offset, s.old, *bytes});
    }
    // The reflected CRC-32 with polynomial 0xEDB88320, as zlib and PNG use it, returned as four
    // big-endian bytes.
    auto crc32 = [](const std::string& data) {
        std::uint32_t crc = 0xFFFFFFFFu;
        for (unsigned char b : data) {
            crc ^= b;
            for (int k = 0; k < 8; ++k) crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        }
        crc ^= 0xFFFFFFFFu;
        return std::string{char(crc >> 24), char(crc >> 16 & 0xFF), char(crc >> 8 & 0xFF), char(crc & 0xFF)};
    };
    // Only the slot patches are applied to chunks, never the CRC patches appended after them.
    const std::size_t slotPatches = out.size();
    for (const ChecksumChunk& c : meta.checksums) {
        std::string chunk = c.bytes;
        for (std::size_t i = 0; i < slotPatches; ++i) {
            const BytePatch& p = out[i];
            // A patch is applied to the chunk's copy only if it starts inside the chunk, at its
            // offset from the chunk's start.
            if (p.offset >= c.start && p.offset < c.start + c.length)
                chunk.replace(static_cast<std::size_t>(p.offset - c.start), p.bytes.size(), p.bytes);
        }
        // With no date patch, no CRC patch is made; otherwise every chunk gets one, even if its
        // CRC is unchanged.
        if (slotPatches) out.push_back({c.crcOffset, crc32(c.bytes), crc32(chunk)});
    }
    return out;
}

}  // namespace kavelora

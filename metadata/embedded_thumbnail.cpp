/*
 * Locates the thumbnail JPEG inside a JPEG's Exif block and reads its bytes. findExifThumbnail
 * walks the marker segments to the first APP1 segment that opens with the Exif identifier. It
 * hands the TIFF data after that identifier to thumbnailInTiff, which follows IFD0's link to IFD1
 * and takes its start and length entries. The returned offset is a file offset, built from the
 * TIFF data's own position in the file. readExifThumbnail opens the path, runs the search through
 * a FileSource and keeps the range only when every byte of it arrives.
 */
#include "metadata/embedded_thumbnail.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "core/fileio.h"

namespace kavelora {

namespace {

// The Exif segment's data (after "Exif" 00 00): the TIFF structure. Offsets inside count from its start.
//   header: "II" or "MM", 42 (2 bytes), offset of IFD0 (4)
//   IFD: entry count (2), entries of 12 bytes (tag 2, type 2, count 4, value or offset 4), next IFD (4)
std::optional<EmbeddedThumbnail> thumbnailInTiff(Bytes tiff, std::uint64_t tiffFileOffset) {
    // Requiring the 8-byte header also keeps tiff.size() - 2 in u32 from wrapping.
    if (tiff.size() < 8) return std::nullopt;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return std::nullopt;
    auto u16 = [&](std::size_t at) -> std::optional<std::uint32_t> {
        if (at > tiff.size() || tiff.size() - at < 2) return std::nullopt;
        return little ? std::uint32_t(tiff[at]) | std::uint32_t(tiff[at + 1]) << 8
                      : std::uint32_t(tiff[at]) << 8 | std::uint32_t(tiff[at + 1]);
    };
    auto u32 = [&](std::size_t at) -> std::optional<std::uint32_t> {
        // The guard keeps at + 2 from overflowing, and the two 16-bit halves are then joined in
        // the structure's byte order.
        const auto a = u16(at), b = at <= tiff.size() - 2 ? u16(at + 2) : std::nullopt;
        if (!a || !b) return std::nullopt;
        return little ? *a | *b << 16 : *a << 16 | *b;
    };
    const auto ifd0 = u32(4);
    if (!ifd0) return std::nullopt;
    const auto count0 = u16(*ifd0);
    if (!count0) return std::nullopt;
    // Example: IFD0 at 8 with 10 entries puts the link to IFD1 at 8 + 2 + 120 = 130.
    const std::uint64_t linkAt = std::uint64_t{*ifd0} + 2 + 12ull * *count0;
    if (linkAt > tiff.size()) return std::nullopt;
    const auto ifd1 = u32(static_cast<std::size_t>(linkAt));
    // A zero link means there is no IFD1, and a link back to IFD0 would reread the same directory.
    if (!ifd1 || *ifd1 == 0 || *ifd1 == *ifd0) return std::nullopt;
    const auto count1 = u16(*ifd1);
    if (!count1) return std::nullopt;
    std::optional<std::uint32_t> start, length;
    for (std::uint32_t i = 0; i < *count1; ++i) {
        const std::uint64_t entry = std::uint64_t{*ifd1} + 2 + 12ull * i;
        if (entry > tiff.size() || tiff.size() - entry < 12) break;
        const auto tag = u16(static_cast<std::size_t>(entry));
        // The value field is read as 32 bits whatever the entry's type, and a later entry with the
        // same tag overwrites an earlier one.
        const auto value = u32(static_cast<std::size_t>(entry + 8));
        if (tag == 0x0201u) start = value;
        if (tag == 0x0202u) length = value;
    }
    // A length of at least 4 keeps the FF D8 check inside the data, and start and length are
    // compared by subtraction so nothing can wrap.
    if (!start || !length || *length < 4 || *start > tiff.size() || *length > tiff.size() - *start)
        return std::nullopt;
    if (tiff[*start] != 0xFF || tiff[*start + 1] != 0xD8) return std::nullopt;
    return EmbeddedThumbnail{tiffFileOffset + *start, *length};
}

}  // namespace

// The marker segments from SOI up to the start of scan: FF, a marker byte, a 16-bit big-endian length
// that counts itself, then length - 2 bytes; FF fill bytes may come before a marker.
std::optional<EmbeddedThumbnail> findExifThumbnail(ByteSource& src) {
    const Bytes soi = src.at(0, 2);
    if (soi.size() < 2 || soi[0] != 0xFF || soi[1] != 0xD8) return std::nullopt;
    std::uint64_t pos = 2;
    for (;;) {
        const Bytes m = src.at(pos, 2);
        if (m.size() < 2 || m[0] != 0xFF) return std::nullopt;
        const std::uint8_t marker = m[1];
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        // The search ends at EOI or SOS, so only segments before the scan data are looked at.
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;
        // TEM and the RSTn markers carry no length field.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        const auto length = src.be16(pos + 2);
        if (!length || *length < 2) return std::nullopt;
        // 16 covers the 2 length bytes, the 6-byte Exif identifier and the 8-byte TIFF header.
        if (marker == 0xE1 && *length >= 16) {
            const Bytes data = src.at(pos + 4, *length - 2u);
            if (data.size() < *length - 2u) return std::nullopt;
            static const std::uint8_t ExifId[6] = {'E', 'x', 'i', 'f', 0, 0};
            // Only the first Exif APP1 is tried, and its TIFF data starts 10 bytes after the
            // marker (marker 2, length 2, identifier 6), so an APP1 at 2 gives 12. Other APP1
            // segments are skipped.
            if (std::equal(ExifId, ExifId + 6, data.begin())) return thumbnailInTiff(data.subspan(6), pos + 10);
        }
        // A length of 0x0010 at pos 20 moves pos to 38: the marker's 2 bytes plus a length that
        // counts itself.
        pos += 2 + std::uint64_t{*length};
    }
}

std::string readExifThumbnail(const std::string& path) {
    const int fd = openRegularForReading(path);
    if (fd < 0) return {};
    struct stat info {};
    std::string bytes;
    if (::fstat(fd, &info) == 0) {
        FileSource src(fd, static_cast<std::uint64_t>(info.st_size));
        if (const auto where = findExifThumbnail(src)) {
            const Bytes b = src.at(where->offset, where->length);
            // A short read leaves bytes empty rather than returning a truncated thumbnail.
            if (b.size() == where->length) bytes.assign(reinterpret_cast<const char*>(b.data()), b.size());
        }
    }
    ::close(fd);
    return bytes;
}

}  // namespace kavelora

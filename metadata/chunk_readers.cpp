// The chunked containers whose Exif block is one chunk (WebP, PNG).
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "metadata/containers.h"
#include "metadata/exif_directory.h"
#include "metadata/xmp_dates.h"

namespace kavelora {

namespace {

constexpr int MaxChunks = 100000;
constexpr std::uint64_t MaxExifChunk = 4u << 20;
constexpr std::uint64_t MaxXmpChunk = 4u << 20;

bool startsWith(Bytes b, const char* text) {
    const std::size_t n = std::strlen(text);
    return b.size() >= n && std::memcmp(b.data(), text, n) == 0;
}

// Some writers put the JPEG APP1 identifier in front of the TIFF header.
std::size_t tiffStartOf(Bytes block) {
    return block.size() >= 6 && startsWith(block, "Exif") && block[4] == 0 && block[5] == 0 ? 6 : 0;
}

std::uint32_t crc32(std::string_view data) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : data) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

void scanChunk(ByteSource& src, std::uint64_t offset, std::uint64_t length, PhotoMetadata& meta) {
    if (length > MaxExifChunk) return;
    const auto block = src.exactly(offset, static_cast<std::size_t>(length));
    if (!block) return;
    scanExifStructure(*block, tiffStartOf(*block), offset, meta);
}

}  // namespace

// RIFF: "RIFF", size (4, little-endian), "WEBP", then chunks: type (4), size (4, little-endian), data,
// one pad byte after an odd size. The Exif structure is the data of chunk "EXIF", an XMP packet the data
// of chunk "XMP " (its dates are copies of the Exif dates, taken once those are known).
void readWebpContainer(ByteSource& src, PhotoMetadata& meta) {
    meta.type = FileType::Webp;
    const auto riffSize = src.le32(4);
    if (!riffSize) return;
    const std::uint64_t end = std::min<std::uint64_t>(src.size(), std::uint64_t{*riffSize} + 8);
    std::uint64_t at = 12;
    bool exifSeen = false;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> xmp;  // data offset and size
    for (int n = 0; n < MaxChunks && at + 8 <= end; ++n) {
        const auto type = src.exactly(at, 4);
        if (!type) break;
        const bool exif = startsWith(*type, "EXIF");
        const bool packet = startsWith(*type, "XMP ");
        const auto size = src.le32(at + 4);
        if (!size || *size > end - at - 8) break;
        if (exif && !exifSeen) {
            exifSeen = true;
            scanChunk(src, at + 8, *size, meta);
        } else if (packet && xmp.size() < 16) {
            xmp.emplace_back(at + 8, *size);
        }
        at += 8 + std::uint64_t{*size} + (*size & 1);
    }
    for (const auto& [offset, size] : xmp) {
        if (size > MaxXmpChunk) continue;
        const auto data = src.exactly(offset, size);
        if (!data) continue;
        addXmpSlots(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()), offset, meta,
                    meta.dateSlots);
    }
}

// PNG: the 8-byte signature, then chunks: length (4, big-endian), type (4), data, CRC-32 of type and
// data (4). The Exif structure is the data of chunk "eXIf"; a change of a date inside it needs a new CRC.
void readPngContainer(ByteSource& src, PhotoMetadata& meta) {
    meta.type = FileType::Png;
    std::uint64_t at = 8;
    for (int n = 0; n < MaxChunks && at + 12 <= src.size(); ++n) {
        const auto length = src.be32(at);
        const auto type = src.exactly(at + 4, 4);
        if (!length || !type || *length > src.size() - at - 12) return;
        if (startsWith(*type, "IEND")) return;
        if (startsWith(*type, "eXIf")) {
            if (*length > MaxExifChunk) return;
            const auto chunk = src.exactly(at + 4, 4 + std::size_t{*length});
            if (!chunk) return;
            ChecksumChunk crc;
            crc.start = static_cast<std::int64_t>(at + 4);
            crc.length = 4 + *length;
            crc.crcOffset = crc.start + crc.length;
            crc.bytes.assign(reinterpret_cast<const char*>(chunk->data()), chunk->size());
            const auto stored = src.be32(at + 8 + *length);
            const std::size_t before = meta.dateSlots.size();
            scanChunk(src, at + 8, *length, meta);
            // The new CRC replaces one that must be the chunk's own: with a wrong one the chunk is
            // damaged, and its dates are shown but not written.
            if (!stored || *stored != crc32(crc.bytes)) meta.dateSlots.resize(before);
            if (meta.dateSlots.size() > before) meta.checksums.push_back(std::move(crc));
            return;
        }
        at += 12 + std::uint64_t{*length};
    }
}

}  // namespace kavelora

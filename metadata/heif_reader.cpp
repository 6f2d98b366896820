// HEIF family (.heic .heif .avif): the Exif item and the XMP items of the file's "meta" box.
//
//   meta (full box)
//     iinf  version, flags, entry count (2 bytes in version 0, else 4), then "infe" boxes:
//           version 2: item id (2), protection index (2), item type (4), item name (0-terminated),
//                      and for type "mime": content type (0-terminated), [content encoding];
//           version 3: the same with a 4-byte item id
//     iloc  version, flags, offset_size:4 length_size:4, base_offset_size:4 index_size:4 (reserved in
//           version 0), item count (2, or 4 in version 2), per item:
//             item id (2, or 4 in version 2)
//             [versions 1 and 2: reserved:12 construction_method:4]
//             data reference index (2), base offset (base_offset_size)
//             extent count (2), per extent: [index (index_size)] offset (offset_size) length (length_size)
//     idat  item data for items of construction method 1 (their offsets count from idat's payload)
//
// The Exif item's data: the offset (4, big-endian) from the end of these 4 bytes to the TIFF header,
// then the Exif structure ("Exif\0\0" usually fills the 6 bytes in between). An XMP item is a "mime"
// item of content type "application/rdf+xml" whose data is the XMP packet.
#include <string_view>
#include <vector>

#include "metadata/containers.h"
#include "metadata/exif_directory.h"
#include "metadata/iso_boxes.h"
#include "metadata/xmp_dates.h"

namespace kavelora {

namespace {

constexpr std::uint32_t MaxItems = 65536;
constexpr std::uint64_t MaxExifItem = 4u << 20;  // an Exif block with a large thumbnail fits
constexpr std::uint64_t MaxXmpItem = 4u << 20;

struct HeifItems {
    std::optional<std::uint32_t> exif;
    std::vector<std::uint32_t> xmp;
};

HeifItems findItems(ByteSource& src, const IsoBox& iinf) {
    static constexpr std::string_view XmpType = "application/rdf+xml";
    HeifItems items;
    const auto version = src.exactly(iinf.payload, 1);
    if (!version) return items;
    const std::uint64_t first = iinf.payload + ((*version)[0] == 0 ? 6 : 8);
    forEachIsoBox(src, first, iinf.end, [&](const IsoBox& infe) {
        if (!infe.is("infe")) return true;
        const auto v = src.exactly(infe.payload, 1);
        if (!v || (*v)[0] < 2) return true;
        const unsigned idSize = (*v)[0] == 2 ? 2 : 4;
        const auto itemId = readBigEndian(src, infe.payload + 4, idSize);
        const std::uint64_t typeAt = infe.payload + 4 + idSize + 2;
        const auto type = src.be32(typeAt);
        if (!itemId || !type || typeAt + 4 > infe.end) return true;
        const auto id = static_cast<std::uint32_t>(*itemId);
        if (*type == fourcc("Exif") && !items.exif) {
            items.exif = id;
        } else if (*type == fourcc("mime") && items.xmp.size() < 16) {
            // The name, then the content type, both ending in a 0 byte inside the entry.
            const std::uint64_t rest = infe.end - typeAt - 4;
            if (rest > 1024) return true;
            const auto tail = src.exactly(typeAt + 4, static_cast<std::size_t>(rest));
            if (!tail) return true;
            const std::string_view text(reinterpret_cast<const char*>(tail->data()), tail->size());
            const std::size_t nameEnd = text.find('\0');
            if (nameEnd == std::string_view::npos) return true;
            const std::size_t typeEnd = text.find('\0', nameEnd + 1);
            if (typeEnd == std::string_view::npos) return true;
            if (text.substr(nameEnd + 1, typeEnd - nameEnd - 1) == XmpType) items.xmp.push_back(id);
        }
        return true;
    });
    return items;
}

// The file range of an item: its extents must follow one another (the Exif structure is read as one
// block whose offsets map straight to file offsets).
struct ItemRange {
    std::uint64_t offset = 0, length = 0;
    unsigned method = 0;
};

std::optional<ItemRange> itemLocation(ByteSource& src, const IsoBox& iloc, std::uint32_t wanted) {
    const auto head = src.exactly(iloc.payload, 6);
    if (!head) return std::nullopt;
    const unsigned version = (*head)[0];
    if (version > 2) return std::nullopt;
    const unsigned offsetSize = (*head)[4] >> 4, lengthSize = (*head)[4] & 15;
    const unsigned baseSize = (*head)[5] >> 4, indexSize = version ? (*head)[5] & 15 : 0;
    for (unsigned s : {offsetSize, lengthSize, baseSize, indexSize})
        if (s != 0 && s != 4 && s != 8) return std::nullopt;
    const unsigned wide = version == 2 ? 4 : 2;
    std::uint64_t at = iloc.payload + 6;
    const auto count = readBigEndian(src, at, wide);
    if (!count) return std::nullopt;
    at += wide;
    for (std::uint64_t i = 0; i < *count && i < MaxItems; ++i) {
        ItemRange range;
        const auto id = readBigEndian(src, at, wide);
        if (!id) return std::nullopt;
        at += wide;
        if (version) {
            const auto method = src.be16(at);
            if (!method) return std::nullopt;
            range.method = *method & 15;
            at += 2;
        }
        at += 2;  // data reference index
        const auto base = readBigEndian(src, at, baseSize);
        at += baseSize;
        const auto extents = src.be16(at);
        at += 2;
        if (!base || !extents || at > iloc.end) return std::nullopt;
        bool contiguous = true;
        for (unsigned e = 0; e < *extents; ++e) {
            at += indexSize;
            const auto offset = readBigEndian(src, at, offsetSize);
            const auto length = readBigEndian(src, at + offsetSize, lengthSize);
            at += offsetSize + lengthSize;
            if (!offset || !length || at > iloc.end) return std::nullopt;
            if (*id != wanted) continue;
            const std::uint64_t start = *base + *offset;
            if (start < *base) return std::nullopt;
            if (e == 0) range.offset = start;
            else if (start != range.offset + range.length) contiguous = false;
            range.length += *length;
        }
        if (*id == wanted) {
            if (!contiguous || *extents == 0) return std::nullopt;
            return range;
        }
    }
    return std::nullopt;
}

// The file range of an item's data, checked against the file (and idat for construction method 1).
std::optional<ItemRange> itemFileRange(ByteSource& src, const IsoBox& iloc, const std::optional<IsoBox>& idat,
                                       std::uint32_t id) {
    auto range = itemLocation(src, iloc, id);
    if (!range || range->method > 1) return std::nullopt;
    if (range->method == 1) {
        if (!idat || range->offset > idat->payloadSize() || range->length > idat->payloadSize() - range->offset)
            return std::nullopt;
        range->offset += idat->payload;
    }
    if (range->offset > src.size() || range->length > src.size() - range->offset) return std::nullopt;
    return range;
}

void scanExifItem(ByteSource& src, const ItemRange& range, PhotoMetadata& meta) {
    if (range.length < 4 || range.length > MaxExifItem) return;
    const auto block = src.exactly(range.offset, static_cast<std::size_t>(range.length));
    if (!block) return;
    const std::uint32_t toTiff = std::uint32_t{(*block)[0]} << 24 | std::uint32_t{(*block)[1]} << 16 |
                                 std::uint32_t{(*block)[2]} << 8 | (*block)[3];
    if (toTiff > block->size() - 4) return;
    scanExifStructure(*block, 4 + toTiff, range.offset, meta);
}

}  // namespace

void readHeifContainer(ByteSource& src, PhotoMetadata& meta) {
    meta.type = FileType::Heif;
    const auto metaBox = findIsoBox(src, 0, src.size(), "meta");
    if (!metaBox || metaBox->payloadSize() < 4) return;
    std::optional<IsoBox> iinf, iloc, idat;
    forEachIsoBox(src, metaBox->payload + 4, metaBox->end, [&](const IsoBox& box) {
        if (box.is("iinf") && !iinf) iinf = box;
        if (box.is("iloc") && !iloc) iloc = box;
        if (box.is("idat") && !idat) idat = box;
        return true;
    });
    if (!iinf || !iloc) return;
    const HeifItems items = findItems(src, *iinf);
    if (!items.exif) return;
    const auto exif = itemFileRange(src, *iloc, idat, *items.exif);
    if (!exif) return;
    scanExifItem(src, *exif, meta);
    // XMP dates are copies of the Exif dates, taken once those are known.
    for (std::uint32_t id : items.xmp) {
        const auto xmp = itemFileRange(src, *iloc, idat, id);
        if (!xmp || xmp->length > MaxXmpItem) continue;
        const auto data = src.exactly(xmp->offset, static_cast<std::size_t>(xmp->length));
        if (!data) continue;
        addXmpSlots(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()), xmp->offset, meta,
                    meta.dateSlots);
    }
}

}  // namespace kavelora

// TIFF and the camera raw files built on it (CR2, NEF, ARW, DNG, ORF, RW2, PEF), whose file is the Exif
// structure itself, and the two raw files that are not TIFF: Canon's CIFF heaps (CRW) and Fujifilm's RAF
// header in front of a JPEG.
#include <cstring>

#include "metadata/containers.h"
#include "metadata/exif_directory.h"
#include "metadata/quicktime_dates.h"
#include "metadata/xmp_dates.h"

namespace kavelora {

namespace {

// A TIFF is read whole up to this size; the Exif directory of a larger one is not found when it lies
// beyond (camera TIFFs put it at the end of the picture data).
constexpr std::uint64_t MaxTiffRead = 256u << 20;
constexpr std::uint64_t MaxXmp = 4u << 20;
constexpr int MaxHeapDepth = 8;
constexpr int MaxHeapRecords = 4096;

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The TIFF-based raw types that share TIFF's header are told apart by what IFD0 says.
FileType tiffFlavour(FileType sniffed, const PhotoMetadata& meta, const RawDirectoryFacts& facts) {
    if (sniffed != FileType::Tiff) return sniffed;
    if (facts.dngVersion) return FileType::Dng;
    const std::string& make = meta.fields.Make;
    if (startsWith(make, "NIKON") && facts.subDirectories) return FileType::Nef;
    if (startsWith(make, "SONY")) return FileType::Arw;
    if (startsWith(make, "PENTAX") || startsWith(make, "RICOH")) return FileType::Pef;
    return FileType::Tiff;
}

}  // namespace

void readTiffContainer(ByteSource& src, PhotoMetadata& meta) {
    // The header names CR2, ORF and RW2; anything else read as TIFF is TIFF until IFD0 says more.
    const FileType sniffed = sniffFileType(src.at(0, 16));
    meta.type = sniffed == FileType::Cr2 || sniffed == FileType::Orf || sniffed == FileType::Rw2 ? sniffed : FileType::Tiff;
    const std::size_t n = static_cast<std::size_t>(std::min(src.size(), MaxTiffRead));
    const auto block = src.exactly(0, n);
    if (!block) return;
    RawDirectoryFacts facts;
    scanExifStructure(*block, 0, 0, meta, false, &facts);
    meta.type = tiffFlavour(meta.type, meta, facts);
    // The XMP packet of IFD0 (DNG) carries copies of the dates.
    if (facts.xmpSize > 0 && facts.xmpSize <= MaxXmp && facts.xmpOffset <= block->size() - facts.xmpSize) {
        const Bytes xmp = block->subspan(static_cast<std::size_t>(facts.xmpOffset), static_cast<std::size_t>(facts.xmpSize));
        addXmpSlots(std::string_view(reinterpret_cast<const char*>(xmp.data()), xmp.size()), facts.xmpOffset, meta,
                    meta.dateSlots);
    }
    // RW2's preview JPEG has an Exif of its own, with the same dates.
    if (facts.previewSize > 0 && facts.previewOffset < src.size())
        scanJpegImage(src, facts.previewOffset, facts.previewOffset + std::min(facts.previewSize, src.size() - facts.previewOffset),
                      meta, true);
}

// RAF: "FUJIFILMCCD-RAW " (16), format version, camera id, version (big-endian header), then at byte 84
// the offset and at 88 the length (4 each, big-endian) of a JPEG that holds all the Exif.
void readRafContainer(ByteSource& src, PhotoMetadata& meta) {
    meta.type = FileType::Raf;
    const auto offset = src.be32(84), length = src.be32(88);
    if (!offset || !length || *offset >= src.size()) return;
    scanJpegImage(src, *offset, *offset + std::min<std::uint64_t>(*length, src.size() - *offset), meta, false);
}

// CRW: "II" (byte order), header length (4), "HEAPCCDR", version; the root heap runs from the header's
// end to the file's end. A heap ends with the 4-byte offset (from the heap's start) of its record table:
//   count (2), then per record: tag (2), size (4), offset (4, from the heap's start)
// A tag with bits 0x4000 keeps its data in its own 8 bytes; type bits (tag & 0x3800) 0x2800 and 0x3000
// make a record a heap of its own. Record 0x080A holds make and model (two NUL-ended texts), 0x180E
// the capture time: seconds since 1970 (4, little-endian), the camera's clock counted as if UTC.
namespace {

struct Ciff {
    ByteSource& src;
    PhotoMetadata& meta;
    int records = 0;
    std::optional<std::uint64_t> timeAt;

    void heap(std::uint64_t start, std::uint64_t end, int depth) {
        if (depth > MaxHeapDepth || end < start + 4) return;
        const auto tableOffset = src.le32(end - 4);
        if (!tableOffset || *tableOffset > end - start - 4) return;
        const std::uint64_t table = start + *tableOffset;
        const auto count = src.exactly(table, 2);
        if (!count) return;
        const std::uint32_t n = std::uint32_t{(*count)[0]} | std::uint32_t{(*count)[1]} << 8;
        for (std::uint32_t i = 0; i < n && records < MaxHeapRecords; ++i, ++records) {
            const std::uint64_t e = table + 2 + 10 * std::uint64_t{i};
            if (e + 10 > end) return;
            const auto entry = src.exactly(e, 10);
            if (!entry) return;
            const std::uint16_t tag = static_cast<std::uint16_t>((*entry)[0] | (*entry)[1] << 8);
            const auto size = src.le32(e + 2), offset = src.le32(e + 6);
            if (!size || !offset) return;
            if (tag & 0x4000) continue;  // data in the record itself
            if (*offset > end - start || *size > end - start - *offset) continue;
            const std::uint64_t data = start + *offset;
            const std::uint16_t type = tag & 0x3800;
            if (type == 0x2800 || type == 0x3000) {
                heap(data, data + *size, depth + 1);
            } else if ((tag & 0x3FFF) == 0x080A && !meta.has(ExifMake)) {
                const Bytes b = src.at(data, std::min<std::size_t>(*size, 256));
                const std::string text(reinterpret_cast<const char*>(b.data()), b.size());
                const std::size_t nul = text.find('\0');
                meta.fields.Make = text.substr(0, nul);
                meta.found[ExifMake] = true;
                if (nul != std::string::npos) {
                    const std::string rest = text.substr(nul + 1);
                    meta.fields.Model = rest.substr(0, rest.find('\0'));
                    meta.found[ExifModel] = true;
                }
            } else if ((tag & 0x3FFF) == 0x180E && !timeAt && *size >= 4) {
                timeAt = data;
            }
        }
    }
};

}  // namespace

void readCrwContainer(ByteSource& src, PhotoMetadata& meta) {
    meta.type = FileType::Crw;
    const auto headerLength = src.le32(2);
    if (!headerLength || *headerLength >= src.size()) return;
    Ciff ciff{src, meta, 0, std::nullopt};
    ciff.heap(*headerLength, src.size(), 0);
    if (!ciff.timeAt) return;
    const auto seconds = src.le32(*ciff.timeAt);
    if (!seconds || *seconds == 0) return;
    const std::string text = timestampText(*seconds);
    if (text.empty()) return;
    const Bytes before = src.at(*ciff.timeAt - 1, 1);
    meta.found[ExifOriginal] = true;
    meta.fields.DateTimeOriginal = std::string(1, before.empty() ? ' ' : static_cast<char>(before[0])) + text;
    meta.fields.DateTimeOriginalPos = static_cast<std::int32_t>(std::min<std::uint64_t>(*ciff.timeAt, INT32_MAX));
    meta.fields.DateTimeOriginalLoc = {static_cast<std::int64_t>(*ciff.timeAt), 4, true};
    const Bytes old = src.at(*ciff.timeAt, 4);
    DateSlot slot;
    slot.field = ExifOriginal;
    slot.encoding = DateEncoding::UnixSeconds;
    slot.offset = static_cast<std::int64_t>(*ciff.timeAt);
    slot.size = 4;
    slot.old.assign(reinterpret_cast<const char*>(old.data()), old.size());
    meta.dateSlots.push_back(std::move(slot));
}

}  // namespace kavelora

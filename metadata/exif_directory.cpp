#include "metadata/exif_directory.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <vector>

#include "metadata/timestamps.h"

namespace kavelora {

namespace {

// Bounds-checked reads inside the block, in the structure's byte order. Every check is made by
// subtraction from the block's size, so no offset + size can wrap.
class ExifBlock {
public:
    ExifBlock(Bytes data, bool bigEndian) : d_(data), be_(bigEndian) {}
    std::optional<Bytes> bytes(std::uint64_t offset, std::uint64_t n) const {
        if (n > d_.size() || offset > d_.size() - n) return std::nullopt;
        return d_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(n));
    }
    std::optional<std::uint16_t> u16(std::uint64_t offset) const {
        const auto b = bytes(offset, 2);
        if (!b) return std::nullopt;
        return decode16(b->data());
    }
    std::optional<std::uint32_t> u32(std::uint64_t offset) const {
        const auto b = bytes(offset, 4);
        if (!b) return std::nullopt;
        return decode32(b->data());
    }
    std::uint16_t decode16(const std::uint8_t* p) const {
        return be_ ? static_cast<std::uint16_t>(p[0] << 8 | p[1]) : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
    }
    std::uint32_t decode32(const std::uint8_t* p) const {
        return be_ ? (std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3])
                   : (std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0]);
    }

private:
    Bytes d_;
    bool be_;
};

// Item size of a TIFF type; 0 for a type code outside 1..12, whose entries are skipped.
std::uint64_t itemSize(std::uint16_t type) {
    switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: return 4;
    case 5: case 10: case 12: return 8;
    default: return 0;
    }
}

std::string text(Bytes b) { return std::string(reinterpret_cast<const char*>(b.data()), b.size()); }

constexpr std::uint16_t TagMake = 0x010F, TagModel = 0x0110, TagExifPointer = 0x8769;
constexpr std::uint16_t TagOriginal = 0x9003, TagDigitized = 0x9004, TagComment = 0x9286;
constexpr std::uint16_t TagWidth = 0xA002, TagHeight = 0xA003;
constexpr std::uint16_t TagModifyDate = 0x0132, TagDngVersion = 0xC612, TagSubDirectories = 0x014A;
constexpr std::uint16_t TagXmp = 0x02BC, TagPreviewJpeg = 0x002E;
constexpr std::uint16_t TagOffset = 0x9010, TagOffsetOriginal = 0x9011, TagOffsetDigitized = 0x9012;
constexpr std::uint16_t TagSubsecOriginal = 0x9291, TagSubsecDigitized = 0x9292;
constexpr std::uint16_t TagGpsPointer = 0x8825, TagGpsTime = 0x0007, TagGpsDate = 0x001D;
constexpr std::uint32_t OffsetBytes = 6;  // "+HH:MM"

bool timeTag(std::uint16_t tag) {
    return tag == TagOffset || tag == TagOffsetOriginal || tag == TagOffsetDigitized || tag == TagSubsecOriginal ||
           tag == TagSubsecDigitized;
}
constexpr std::uint32_t DamagedCount = 32768;  // an entry count this large only comes from damage
constexpr std::uint32_t TimestampBytes = 19;

// A date met anywhere in the structure: where it lies and the 19 bytes it holds.
struct DateSeen {
    int field;
    std::int64_t offset;
    std::string value;
};

// The directories of one Exif structure, offsets counted from T, the TIFF header. The main directories
// are IFD0 and the Exif directory it points to: their fields are the photo's. IFD1 (the thumbnail's
// directory) and an Exif directory it points to are read only for further copies of the dates, which a
// write must move too.
class ExifScan {
public:
    ExifScan(Bytes block, std::size_t tiffStart, std::uint64_t blockFileOffset, PhotoMetadata& meta, bool copiesOnly,
             RawDirectoryFacts* facts)
        : t_(tiffStart), fileBase_(blockFileOffset), meta_(meta), f_(meta.fields), copiesOnly_(copiesOnly),
          facts_(facts), block_(block, block.size() > tiffStart && block[tiffStart] == 'M') {}

    void run() {
        // TIFF header: "II" or "MM", the number 42, the 32-bit offset of IFD0 from T.
        const auto header = block_.bytes(t_, 8);
        if (header) {
            const std::uint8_t b0 = (*header)[0], b1 = (*header)[1];
            if ((b0 == 'I' && b1 == 'I') || (b0 == 'M' && b1 == 'M')) walk();
        }
        collectSlots();
    }

private:
    void walk() {
        const auto ifd0 = block_.u32(t_ + 4);
        if (!ifd0) return;
        std::optional<std::uint32_t> exif, next;
        ifd0_ = *ifd0;
        if (!readDirectory(*ifd0, !copiesOnly_, exif, &next)) return;
        if (gps_) readGps(*gps_);
        if (exif) {
            std::optional<std::uint32_t> none;
            if (!readDirectory(*exif, !copiesOnly_, none, nullptr)) return;
        }
        if (!next || *next == 0) return;
        std::optional<std::uint32_t> exif1;
        if (!readDirectory(*next, false, exif1, nullptr)) return;
        if (exif1) {
            std::optional<std::uint32_t> none;
            readDirectory(*exif1, false, none, nullptr);
        }
    }

    // A directory: 16-bit entry count, 12-byte entries (tag, type, count, value field), then the 32-bit
    // offset of the next directory. Returns false on damage; pointer receives the Exif pointer met in
    // it, next the offset of the following directory when asked for.
    bool readDirectory(std::uint32_t dir, bool main, std::optional<std::uint32_t>& pointer,
                       std::optional<std::uint32_t>* next) {
        if (std::find(visited_.begin(), visited_.end(), dir) != visited_.end()) return false;
        visited_.push_back(dir);
        const std::uint64_t at = t_ + std::uint64_t{dir};
        const auto count = block_.u16(at);
        if (!count || *count >= DamagedCount) return false;
        for (std::uint32_t i = 0; i < *count; ++i) {
            const std::uint64_t e = at + 2 + 12 * std::uint64_t{i};
            const auto entry = block_.bytes(e, 12);
            if (!entry) return false;
            const std::uint8_t* p = entry->data();
            const std::uint16_t tag = block_.decode16(p);
            if (tag == TagExifPointer) {
                const std::uint32_t v = block_.decode32(p + 8);
                if (v != 0 && !pointer) pointer = v;
                continue;
            }
            if (facts_ && dir == ifd0_) noteRawFact(tag, p);
            if (tag == TagGpsPointer && main) {
                const std::uint32_t v = block_.decode32(p + 8);
                if (v != 0 && !gps_) gps_ = v;
                continue;
            }
            if (timeTag(tag)) {
                readTimeValue(tag, e, p, main);
                continue;
            }
            if (tag == TagModifyDate) {
                noteModifyDate(e, p);
                continue;
            }
            if (tag != TagMake && tag != TagModel && tag != TagOriginal && tag != TagDigitized &&
                tag != TagComment && tag != TagWidth && tag != TagHeight)
                continue;
            const std::uint16_t type = block_.decode16(p + 2);
            if (itemSize(type) == 0) continue;
            const std::uint64_t size = itemSize(type) * std::uint64_t{block_.decode32(p + 4)};
            if (!readValue(tag, type, size, e, p, main)) return false;
        }
        if (next) {
            if (const auto n = block_.u32(at + 2 + 12 * std::uint64_t{*count})) *next = *n;
        }
        return true;
    }

    // IFD0 entries of a raw file that tell its type or point to a block with more date copies.
    void noteRawFact(std::uint16_t tag, const std::uint8_t* entry) {
        const std::uint32_t count = block_.decode32(entry + 4);
        const std::uint64_t size = itemSize(block_.decode16(entry + 2)) * std::uint64_t{count};
        const std::uint64_t at = size > 4 ? t_ + std::uint64_t{block_.decode32(entry + 8)} : 0;
        if (tag == TagDngVersion) facts_->dngVersion = true;
        if (tag == TagSubDirectories) facts_->subDirectories = true;
        if (tag == TagXmp && size > 4 && block_.bytes(at, size)) {
            facts_->xmpOffset = at;
            facts_->xmpSize = size;
        }
        // A preview JPEG (UNDEFINED bytes) anywhere in the file; the caller reads it from the file.
        if (tag == TagPreviewJpeg && size > 4) {
            facts_->previewOffset = at;
            facts_->previewSize = size;
        }
    }

    // ModifyDate: a copy of the original date only where it holds the same value (a camera original's);
    // an edit time stays.
    void noteModifyDate(std::uint64_t entryAt, const std::uint8_t* entry) {
        if (block_.decode16(entry + 2) != 2) return;
        const std::uint64_t size = block_.decode32(entry + 4);
        if (size < TimestampBytes) return;
        const std::uint64_t valueAt = size > 4 ? t_ + std::uint64_t{block_.decode32(entry + 8)} : entryAt + 8;
        const auto value = block_.bytes(valueAt, TimestampBytes);
        if (!value) return;
        seen_.push_back({ExifOriginal, static_cast<std::int64_t>(fileBase_ + valueAt), text(*value)});
    }

    // One of the seven read tags. entryAt is the entry's offset in the block.
    bool readValue(std::uint16_t tag, std::uint16_t type, std::uint64_t size, std::uint64_t entryAt,
                   const std::uint8_t* entry, bool main) {
        const bool outOfLine = size > 4;
        std::uint64_t valueAt = entryAt + 8;  // offset in the block of the value's first byte
        if (outOfLine) {
            valueAt = t_ + std::uint64_t{block_.decode32(entry + 8)};
            if (!block_.bytes(valueAt, size)) return false;  // value past the block or the file
        }
        const Bytes field(entry + 8, 4);
        const Bytes value = outOfLine ? *block_.bytes(valueAt, size) : field.first(static_cast<std::size_t>(size));
        const std::int64_t filePos = static_cast<std::int64_t>(fileBase_ + valueAt);
        const FieldLocation loc{filePos, static_cast<std::uint32_t>(size), outOfLine};

        if (tag == TagOriginal || tag == TagDigitized) {
            // Shorter values are no timestamp.
            if (size < TimestampBytes) return true;
            const int which = tag == TagOriginal ? ExifOriginal : ExifDigitized;
            const std::string v = text(value.first(TimestampBytes));
            seen_.push_back({which, filePos, v});
            if (!main) return true;
            // Stored form: the byte before the value (a blank where the value opens the block), then
            // the value's 19 characters (its NUL, or anything after the 19th byte, is not part of it).
            const char before = valueAt > 0 ? static_cast<char>(*block_.bytes(valueAt - 1, 1)->data()) : ' ';
            const bool orig = which == ExifOriginal;
            (orig ? f_.DateTimeOriginal : f_.DateTimeDigitized) = before + v;
            (orig ? f_.DateTimeOriginalPos : f_.DateTimeDigitizedPos) = static_cast<std::int32_t>(filePos);
            (orig ? f_.DateTimeOriginalLoc : f_.DateTimeDigitizedLoc) = loc;
            meta_.found[static_cast<std::size_t>(which)] = true;
            return true;
        }
        if (!main) return true;
        switch (tag) {
        case TagMake:
        case TagModel: {
            std::string t = text(value);
            if (!t.empty() && t.back() == '\0') t.pop_back();
            (tag == TagMake ? f_.Make : f_.Model) = std::move(t);
            meta_.found[tag == TagMake ? ExifMake : ExifModel] = true;
            break;
        }
        case TagComment: {
            // Out of line: the byte before the value and all but its last byte. Inline: the value
            // field as it stands.
            const char before = valueAt > 0 ? static_cast<char>(*block_.bytes(valueAt - 1, 1)->data()) : ' ';
            f_.UserComment = outOfLine ? before + text(value.first(value.size() - 1)) : text(field);
            f_.UserCommentValue = text(value);
            f_.UserCommentPos = static_cast<std::int32_t>(filePos);
            f_.UserCommentLoc = loc;
            meta_.found[ExifComment] = true;
            break;
        }
        case TagWidth:
        case TagHeight: {
            // SHORT: the first 16-bit item; LONG and anything else: the first 32 bits. A value too
            // long for the value field is read where it lies.
            const std::uint8_t* v = outOfLine ? value.data() : field.data();
            const std::uint32_t n = type == 3 ? block_.decode16(v) : block_.decode32(v);
            (tag == TagWidth ? f_.PixelXDimension : f_.PixelYDimension) = std::to_string(n);
            meta_.found[tag == TagWidth ? ExifWidth : ExifHeight] = true;
            break;
        }
        default:
            break;
        }
        return true;
    }

    // The value of an ASCII entry (type 2) as it lies, or nothing; where it lies in the block.
    std::optional<Bytes> asciiValue(const std::uint8_t* entry, std::uint64_t entryAt, std::uint64_t& valueAt) const {
        if (block_.decode16(entry + 2) != 2) return std::nullopt;
        const std::uint64_t size = block_.decode32(entry + 4);
        valueAt = size > 4 ? t_ + std::uint64_t{block_.decode32(entry + 8)} : entryAt + 8;
        return block_.bytes(valueAt, size);
    }

    // OffsetTime* and SubSecTime*: text up to its NUL. Every offset of six characters is a place a new
    // zone may be written, wherever it stands; the main directories' values are the photo's.
    void readTimeValue(std::uint16_t tag, std::uint64_t entryAt, const std::uint8_t* entry, bool main) {
        std::uint64_t valueAt = 0;
        const auto value = asciiValue(entry, entryAt, valueAt);
        if (!value) return;
        std::string t = text(*value);
        t = t.substr(0, t.find('\0'));
        if (tag == TagSubsecOriginal || tag == TagSubsecDigitized) {
            while (!t.empty() && t.back() == ' ') t.pop_back();
            std::string& into = tag == TagSubsecOriginal ? x_.subsecOriginal : x_.subsecDigitized;
            if (main && into.empty()) into = t;
            return;
        }
        if (t.size() == OffsetBytes) {
            DateSlot slot;
            slot.offset = static_cast<std::int64_t>(fileBase_ + valueAt);
            slot.size = OffsetBytes;
            slot.old = t;
            const bool known = std::any_of(x_.offsetSlots.begin(), x_.offsetSlots.end(),
                                           [&](const DateSlot& s) { return s.offset == slot.offset; });
            if (!known) x_.offsetSlots.push_back(std::move(slot));
        }
        if (!main) return;
        if (tag == TagOffsetOriginal && x_.offsetOriginal.empty()) x_.offsetOriginal = t;
        if (tag == TagOffsetDigitized && x_.offsetDigitized.empty()) x_.offsetDigitized = t;
    }

    // The GPS directory: GPSTimeStamp, three RATIONALs (hour, minute, second) in UTC, and GPSDateStamp,
    // "YYYY:MM:DD" and its NUL. Both are needed; the second's fraction is dropped.
    void readGps(std::uint32_t dir) {
        if (std::find(visited_.begin(), visited_.end(), dir) != visited_.end()) return;
        visited_.push_back(dir);
        const std::uint64_t at = t_ + std::uint64_t{dir};
        const auto count = block_.u16(at);
        if (!count || *count >= DamagedCount) return;
        std::string date;
        std::optional<std::array<std::uint32_t, 3>> time;
        for (std::uint32_t i = 0; i < *count; ++i) {
            const std::uint64_t e = at + 2 + 12 * std::uint64_t{i};
            const auto entry = block_.bytes(e, 12);
            if (!entry) return;
            const std::uint8_t* p = entry->data();
            const std::uint16_t tag = block_.decode16(p);
            if (tag == TagGpsDate) {
                std::uint64_t valueAt = 0;
                if (const auto v = asciiValue(p, e, valueAt)) date = text(v->first(std::min<std::size_t>(v->size(), 10)));
            } else if (tag == TagGpsTime && block_.decode16(p + 2) == 5 && block_.decode32(p + 4) == 3) {
                const auto v = block_.bytes(t_ + std::uint64_t{block_.decode32(p + 8)}, 24);
                if (!v) continue;
                std::array<std::uint32_t, 3> hms{};
                bool whole = true;
                for (std::size_t k = 0; k < 3; ++k) {
                    const std::uint32_t num = block_.decode32(v->data() + 8 * k);
                    const std::uint32_t den = block_.decode32(v->data() + 8 * k + 4);
                    if (den == 0) whole = false;
                    else hms[k] = num / den;
                }
                if (whole) time = hms;
            }
        }
        if (date.size() != 10 || !time || (*time)[0] > 23 || (*time)[1] > 59 || (*time)[2] > 60) return;
        char buf[16];
        std::snprintf(buf, sizeof buf, " %02u:%02u:%02u", (*time)[0], (*time)[1], std::min((*time)[2], 59u));
        const std::string gps = date + buf;
        if (isRealTimestamp(gps)) x_.gpsUtc = gps;
    }

    // Every place that holds the same 19 bytes as the shown date is a slot of that date.
    void collectSlots() {
        for (const int which : {ExifOriginal, ExifDigitized}) {
            if (!meta_.found[static_cast<std::size_t>(which)]) continue;
            const std::string& shown = which == ExifOriginal ? f_.DateTimeOriginal : f_.DateTimeDigitized;
            const std::string value = shown.substr(1);
            for (const DateSeen& d : seen_) {
                if (d.field != which || d.value != value) continue;
                const bool known = std::any_of(meta_.dateSlots.begin(), meta_.dateSlots.end(),
                                               [&](const DateSlot& s) { return s.offset == d.offset; });
                if (!known) meta_.dateSlots.push_back({which, DateEncoding::ExifText, d.offset, TimestampBytes, d.value, 0});
            }
        }
    }

    std::size_t t_;
    std::uint64_t fileBase_;
    PhotoMetadata& meta_;
    ExifFieldsRecord& f_;
    bool copiesOnly_;
    RawDirectoryFacts* facts_;
    std::uint32_t ifd0_ = 0;
    TimeExtras& x_ = meta_.times;
    std::optional<std::uint32_t> gps_;
    ExifBlock block_;
    std::vector<std::uint32_t> visited_;
    std::vector<DateSeen> seen_;
};

}  // namespace

void scanExifStructure(Bytes block, std::size_t tiffStart, std::uint64_t blockFileOffset, PhotoMetadata& meta,
                       bool copiesOnly, RawDirectoryFacts* facts) {
    ExifScan(block, tiffStart, blockFileOffset, meta, copiesOnly, facts).run();
}

}  // namespace kavelora

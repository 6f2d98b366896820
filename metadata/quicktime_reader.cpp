// QuickTime and MP4 family (.mov .mp4 .m4v .3gp): the clip's times, the Apple metadata keys and the
// first video track's size.
//
//   moov
//     mvhd   version (1) flags (3), then creation and modification time: 4 bytes each in version 0,
//            8 bytes each in version 1, seconds since 1904-01-01 00:00:00 UTC
//     trak   (one per track)
//       tkhd version, flags, the two times as in mvhd, track id (4), reserved (4), duration (4 or 8),
//            reserved (8), layer, group, volume, reserved (2 each), matrix (36), width, height (16.16)
//       mdia
//         mdhd the two times as in mvhd
//         hdlr version, flags, pre-defined (4), handler type ("vide" for video)
//     meta   (also under udta) hdlr "mdta", then
//       keys version, flags, count (4), per key: size (4), namespace "mdta", the key's name
//       ilst one box per value, its type the 1-based key index, holding
//              data: type (4, 1 = UTF-8), locale (4), the value
//     udta
//       ©day  text length (2), language (2), the creation date as text ("2019-07-24T11:25:40+0300")
//       XMP_  an XMP packet
//   uuid BE7ACFCB-97A9-42E8-9C71-999491E3AFAC (top level): an XMP packet
//
// Canon's CR3 is such a file of brand "crx " whose moov holds
//   uuid 85C0B687-820F-11E0-8111-F4CE462B6A48: boxes CMT1 (a TIFF header and IFD0), CMT2 (a TIFF header
//        and the Exif directory), CMT3 (the maker note), CMT4 (GPS), among others
// and whose movie, track and media headers hold the capture time in UTC like a clip's.
#include <algorithm>
#include <cstring>

#include "metadata/containers.h"
#include "metadata/exif_directory.h"
#include "metadata/iso_boxes.h"
#include "metadata/quicktime_dates.h"
#include "metadata/xmp_dates.h"

namespace kavelora {

namespace {

constexpr int MaxKeys = 1024;
// 10000-01-01 00:00:00 in seconds since 1904: a 64-bit time at or past it is damage, not a date.
constexpr std::uint64_t EndOfYear9999 = 253402300800ull + QuickTimeEpochOffset;
constexpr std::size_t MaxValue = 1024;
constexpr std::uint64_t MaxXmp = 4u << 20;
constexpr std::uint64_t MaxCmt = 4u << 20;
constexpr std::uint8_t XmpUuid[16] = {0xBE, 0x7A, 0xCF, 0xCB, 0x97, 0xA9, 0x42, 0xE8,
                                      0x9C, 0x71, 0x99, 0x94, 0x91, 0xE3, 0xAF, 0xAC};
constexpr std::uint8_t CanonUuid[16] = {0x85, 0xC0, 0xB6, 0x87, 0x82, 0x0F, 0x11, 0xE0,
                                        0x81, 0x11, 0xF4, 0xCE, 0x46, 0x2B, 0x6A, 0x48};

struct TimeField {
    std::uint64_t offset = 0;
    unsigned size = 0;
    std::uint64_t value = 0;
};

struct Clip {
    std::vector<TimeField> times;  // every creation and modification time, in file order
    std::optional<TimeField> movieCreation;
    bool haveSize = false;
    std::uint32_t width = 0, height = 0;
    std::optional<std::string> make, model;
    std::optional<std::uint64_t> appleDateOffset;
    std::string appleDate;
    std::optional<std::uint64_t> dayOffset;  // ©day's text
    std::string day;
    std::vector<IsoBox> xmp;                 // boxes whose payload (after a uuid: its last part) is XMP
    std::optional<IsoBox> cmt1, cmt2;        // CR3
};

bool uuidIs(ByteSource& src, const IsoBox& box, const std::uint8_t (&uuid)[16]) {
    const auto id = src.exactly(box.payload, 16);
    return box.is("uuid") && id && std::memcmp(id->data(), uuid, 16) == 0;
}

// The creation and modification times at the start of a full box's payload (mvhd, tkhd, mdhd).
bool readTimes(ByteSource& src, const IsoBox& box, Clip& clip, TimeField* creation = nullptr) {
    const auto version = src.exactly(box.payload, 1);
    if (!version || (*version)[0] > 1) return false;
    const unsigned size = (*version)[0] == 1 ? 8 : 4;
    if (box.payloadSize() < 4 + 2 * size) return false;
    for (int i = 0; i < 2; ++i) {
        TimeField t{box.payload + 4 + i * size, size, 0};
        const auto v = readBigEndian(src, t.offset, size);
        if (!v) return false;
        t.value = *v;
        clip.times.push_back(t);
        if (i == 0 && creation) *creation = t;
    }
    return true;
}

std::optional<std::uint32_t> handlerType(ByteSource& src, const IsoBox& hdlr) {
    if (hdlr.payloadSize() < 12) return std::nullopt;
    return src.be32(hdlr.payload + 8);
}

void readTrack(ByteSource& src, const IsoBox& trak, Clip& clip) {
    std::optional<IsoBox> tkhd;
    bool video = false;
    forEachIsoBox(src, trak.payload, trak.end, [&](const IsoBox& box) {
        if (box.is("tkhd")) {
            tkhd = box;
            readTimes(src, box, clip);
        } else if (box.is("mdia")) {
            forEachIsoBox(src, box.payload, box.end, [&](const IsoBox& inner) {
                if (inner.is("mdhd")) readTimes(src, inner, clip);
                if (inner.is("hdlr")) video = handlerType(src, inner) == fourcc("vide");
                return true;
            });
        }
        return true;
    });
    if (!video || !tkhd || clip.haveSize) return;
    const auto version = src.exactly(tkhd->payload, 1);
    if (!version || (*version)[0] > 1) return;
    const std::uint64_t at = tkhd->payload + ((*version)[0] == 1 ? 88 : 76);
    if (at + 8 > tkhd->end) return;
    const auto w = src.be32(at), h = src.be32(at + 4);
    if (!w || !h) return;
    clip.haveSize = true;
    clip.width = *w >> 16;
    clip.height = *h >> 16;
}

// Apple's metadata: "meta" is a plain box in QuickTime files but a full box in ISO files; its first
// child says which (a "hdlr" right after the header, or after 4 more bytes).
void readKeys(ByteSource& src, const IsoBox& meta, Clip& clip) {
    std::uint64_t from = meta.payload;
    if (src.be32(from + 4) != fourcc("hdlr")) from += 4;
    std::optional<IsoBox> keys, ilst;
    bool mdta = false;
    forEachIsoBox(src, from, meta.end, [&](const IsoBox& box) {
        if (box.is("hdlr")) mdta = handlerType(src, box) == fourcc("mdta");
        if (box.is("keys")) keys = box;
        if (box.is("ilst")) ilst = box;
        return true;
    });
    if (!mdta || !keys || !ilst) return;

    std::vector<std::string> names;
    const auto count = src.be32(keys->payload + 4);
    std::uint64_t at = keys->payload + 8;
    for (std::uint32_t i = 0; count && i < *count && i < MaxKeys; ++i) {
        const auto size = src.be32(at);
        if (!size || *size < 8 || *size > keys->end - std::min(at, keys->end)) break;
        const Bytes name = src.at(at + 8, std::min<std::size_t>(*size - 8, MaxValue));
        names.emplace_back(reinterpret_cast<const char*>(name.data()), name.size());
        at += *size;
    }

    forEachIsoBox(src, ilst->payload, ilst->end, [&](const IsoBox& item) {
        if (item.type == 0 || item.type > names.size()) return true;
        const std::string& key = names[item.type - 1];
        const auto data = findIsoBox(src, item.payload, item.end, "data");
        if (!data || data->payloadSize() < 8) return true;
        const std::uint64_t valueAt = data->payload + 8;
        const Bytes value = src.at(valueAt, static_cast<std::size_t>(std::min<std::uint64_t>(data->end - valueAt, MaxValue)));
        std::string text(reinterpret_cast<const char*>(value.data()), value.size());
        if (key == "com.apple.quicktime.make" && !clip.make) clip.make = text;
        else if (key == "com.apple.quicktime.model" && !clip.model) clip.model = text;
        else if (key == "com.apple.quicktime.creationdate" && !clip.appleDateOffset && parseAppleDate(text)) {
            clip.appleDateOffset = valueAt;
            clip.appleDate = text;
        }
        return true;
    });
}

void readMovie(ByteSource& src, const IsoBox& moov, Clip& clip) {
    forEachIsoBox(src, moov.payload, moov.end, [&](const IsoBox& box) {
        if (box.is("mvhd") && !clip.movieCreation) {
            TimeField creation;
            if (readTimes(src, box, clip, &creation)) clip.movieCreation = creation;
        } else if (box.is("trak")) {
            readTrack(src, box, clip);
        } else if (box.is("meta")) {
            readKeys(src, box, clip);
        } else if (box.is("udta")) {
            if (const auto meta = findIsoBox(src, box.payload, box.end, "meta")) readKeys(src, *meta, clip);
            forEachIsoBox(src, box.payload, box.end, [&](const IsoBox& inner) {
                if (inner.type == 0xA9646179 /* ©day */ && !clip.dayOffset && inner.payloadSize() >= 4 + 19) {
                    const Bytes text = src.at(inner.payload + 4, std::min<std::size_t>(inner.payloadSize() - 4, 64));
                    clip.day.assign(reinterpret_cast<const char*>(text.data()), text.size());
                    clip.dayOffset = inner.payload + 4;
                }
                if (inner.is("XMP_")) clip.xmp.push_back(inner);
                return true;
            });
        } else if (uuidIs(src, box, CanonUuid)) {
            forEachIsoBox(src, box.payload + 16, box.end, [&](const IsoBox& inner) {
                if (inner.is("CMT1") && !clip.cmt1) clip.cmt1 = inner;
                if (inner.is("CMT2") && !clip.cmt2) clip.cmt2 = inner;
                return true;
            });
        }
        return true;
    });
}

// The movie's boxes, and XMP boxes at the top level.
void readTopLevel(ByteSource& src, Clip& clip) {
    bool movie = false;
    forEachIsoBox(src, 0, src.size(), [&](const IsoBox& box) {
        if (box.is("moov") && !movie) {
            movie = true;
            readMovie(src, box, clip);
        } else if (uuidIs(src, box, XmpUuid)) {
            clip.xmp.push_back(box);
        }
        return true;
    });
}

// Every creation and modification time of the headers, as slots that move by as much as the shown time
// (shown: local seconds).
void addTimeSlots(ByteSource& src, const Clip& clip, std::int64_t shown, std::int32_t zone, bool machineZone,
                  PhotoMetadata& meta) {
    for (const TimeField& t : clip.times) {
        if (t.value == 0 || t.value >= EndOfYear9999) continue;
        const std::int64_t own = static_cast<std::int64_t>(t.value) - QuickTimeEpochOffset;
        const std::int64_t skew = shown - own;
        if (skew < INT32_MIN || skew > INT32_MAX) continue;
        DateSlot slot;
        slot.field = ExifOriginal;
        slot.encoding = t.size == 8 ? DateEncoding::QuickTime64 : DateEncoding::QuickTime32;
        slot.offset = static_cast<std::int64_t>(t.offset);
        slot.size = t.size;
        const Bytes old = src.at(t.offset, t.size);
        slot.old.assign(reinterpret_cast<const char*>(old.data()), old.size());
        slot.zoneSeconds = static_cast<std::int32_t>(skew);
        slot.shownZone = zone;
        slot.followsMachineZone = machineZone;
        meta.dateSlots.push_back(std::move(slot));
    }
}

// The XMP boxes' dates. A uuid box's payload starts with its 16-byte identifier.
void addXmpBoxSlots(ByteSource& src, const Clip& clip, PhotoMetadata& meta) {
    for (const IsoBox& box : clip.xmp) {
        const std::uint64_t at = box.payload + (box.is("uuid") ? 16 : 0);
        if (at > box.end || box.end - at > MaxXmp) continue;
        const auto data = src.exactly(at, static_cast<std::size_t>(box.end - at));
        if (!data) continue;
        addXmpSlots(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()), at, meta, meta.dateSlots);
    }
}

std::string leadingByte(ByteSource& src, std::uint64_t offset) {
    const Bytes b = offset ? src.at(offset - 1, 1) : Bytes{};
    return std::string(1, b.empty() ? '\0' : static_cast<char>(b[0]));
}

}  // namespace

void readQuickTimeContainer(ByteSource& src, PhotoMetadata& meta) {
    meta.type = FileType::QuickTime;
    Clip clip;
    readTopLevel(src, clip);

    if (clip.make) {
        meta.found[ExifMake] = true;
        meta.fields.Make = *clip.make;
    }
    if (clip.model) {
        meta.found[ExifModel] = true;
        meta.fields.Model = *clip.model;
    }
    if (clip.haveSize) {
        meta.found[ExifWidth] = meta.found[ExifHeight] = true;
        meta.fields.PixelXDimension = std::to_string(clip.width);
        meta.fields.PixelYDimension = std::to_string(clip.height);
    }

    // The capture time: Apple's text on its own clock, else the movie's creation time (UTC) on the
    // machine's clock at that date. A time of 0 (1904-01-01) is no time.
    std::int64_t shown = 0;
    std::int32_t zone = 0;
    bool machineZone = true;
    std::uint64_t position = 0;
    unsigned size = 0;
    const bool movieTime =
        clip.movieCreation && clip.movieCreation->value != 0 && clip.movieCreation->value < EndOfYear9999;
    if (movieTime) {
        meta.clip.present = true;
        meta.clip.utc = static_cast<std::int64_t>(clip.movieCreation->value) - QuickTimeEpochOffset;
    }
    if (clip.appleDateOffset) {
        const AppleDate date = *parseAppleDate(clip.appleDate);
        shown = date.local;
        zone = date.zoneSeconds;
        machineZone = date.machineZone;
        position = *clip.appleDateOffset;
        size = 19;
        meta.clip.appleText = true;
    } else if (movieTime) {
        const std::int64_t utc = meta.clip.utc;
        zone = machineZoneAt(utc);
        shown = utc + zone;
        position = clip.movieCreation->offset;
        size = clip.movieCreation->size;
    } else {
        return;
    }
    meta.clip.zone = zone;
    meta.clip.machineZone = machineZone;
    const std::string text = timestampText(shown);
    if (text.empty()) return;
    meta.found[ExifOriginal] = true;
    meta.fields.DateTimeOriginal = leadingByte(src, position) + text;
    meta.fields.DateTimeOriginalPos = static_cast<std::int32_t>(std::min<std::uint64_t>(position, INT32_MAX));
    meta.fields.DateTimeOriginalLoc = {static_cast<std::int64_t>(position), size, true};

    addTimeSlots(src, clip, shown, zone, machineZone, meta);
    if (clip.appleDateOffset) {
        DateSlot slot;
        slot.field = ExifOriginal;
        slot.encoding = DateEncoding::AppleText;
        slot.offset = static_cast<std::int64_t>(*clip.appleDateOffset);
        slot.size = 19;
        slot.old = clip.appleDate.substr(0, 19);
        slot.zoneSeconds = zone;
        slot.shownZone = zone;
        slot.followsMachineZone = machineZone;
        meta.dateSlots.push_back(std::move(slot));
    }
    // ©day: a text on its own clock, moved by as much as the shown time.
    if (clip.dayOffset) {
        if (const auto day = parseAppleDate(clip.day)) {
            DateSlot slot;
            slot.field = ExifOriginal;
            slot.encoding = DateEncoding::XmpText;
            slot.offset = static_cast<std::int64_t>(*clip.dayOffset);
            slot.size = 19;
            slot.old = clip.day.substr(0, 19);
            slot.zoneSeconds = static_cast<std::int32_t>(std::clamp<std::int64_t>(shown - day->local, INT32_MIN, INT32_MAX));
            meta.dateSlots.push_back(std::move(slot));
        }
    }
    addXmpBoxSlots(src, clip, meta);
}

void readCr3Container(ByteSource& src, PhotoMetadata& meta) {
    meta.type = FileType::Cr3;
    Clip clip;
    readTopLevel(src, clip);
    // CMT2 (the Exif directory) before CMT1 (IFD0), so that IFD0's ModifyDate is matched against the
    // original date it copies.
    for (const auto& cmt : {clip.cmt2, clip.cmt1}) {
        if (!cmt || cmt->payloadSize() > MaxCmt) continue;
        const auto block = src.exactly(cmt->payload, static_cast<std::size_t>(cmt->payloadSize()));
        if (block) scanExifStructure(*block, 0, cmt->payload, meta);
    }
    // The headers' times are UTC; the Exif date is the camera's local time.
    if (const auto shown = shownSeconds(meta, ExifOriginal)) addTimeSlots(src, clip, *shown, 0, false, meta);
    addXmpBoxSlots(src, clip, meta);
}

}  // namespace kavelora

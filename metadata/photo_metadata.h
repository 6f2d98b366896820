// What reading a photo gives back: its metadata as a value, where each writable value lies in the file,
// and which file it came from. Nothing here refers to any state of the program: a reader fills one of
// these, the writer and the export take one.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kavelora {

// The containers the program reads. The "jpeg" flag of the found fields keeps its own meaning: the file
// starts a JPEG image. The camera raw types after QuickTime are told apart by their content.
enum class FileType { Unknown, Jpeg, Heif, Webp, Png, Tiff, QuickTime, Cr2, Cr3, Crw, Nef, Arw, Dng, Orf, Rw2, Raf, Pef };

// "jpeg", "heif", "webp", "png", "tiff", "quicktime", "cr2", "cr3", "crw", "nef", "arw", "dng", "orf",
// "rw2", "raf", "pef"; "" for Unknown.
std::string_view fileTypeName(FileType type);

// True for the camera raw types.
bool isRawType(FileType type);

// Where a value of the Exif block lies in the file it was read from.
struct FieldLocation {
    std::int64_t Offset = 0;   // file offset of the value's first byte
    std::uint32_t Size = 0;    // the value's size in bytes as the directory entry gives it
    bool OutOfLine = false;    // true only when the value lies outside its 12-byte entry
};

// Which of the fields were found. Indexes of PhotoMetadata::found.
enum ExifFlag : int {
    ExifJpeg = 0,
    ExifOriginal = 1,
    ExifDigitized = 2,
    ExifMake = 3,
    ExifModel = 4,
    ExifComment = 5,
    ExifWidth = 6,
    ExifHeight = 7,
};

// The fields as the rest of the program shows and stores them.
struct ExifFieldsRecord {
    std::string DateTimeOriginal;   // leading byte + 19-character timestamp
    std::string DateTimeDigitized;  // the same for the digitised timestamp
    std::string Make;
    std::string Model;
    std::string UserComment;        // the byte before the value, then the value less its last byte
    std::string UserCommentValue;   // the whole value as stored (character code and text)
    std::string PixelXDimension;    // decimal text
    std::string PixelYDimension;
    std::int32_t DateTimeOriginalPos = 0;
    std::int32_t DateTimeDigitizedPos = 0;
    std::int32_t UserCommentPos = 0;
    FieldLocation DateTimeOriginalLoc;
    FieldLocation DateTimeDigitizedLoc;
    FieldLocation UserCommentLoc;
};

// How a date is stored at one place of a file.
enum class DateEncoding {
    ExifText,     // 19 ASCII characters "YYYY:MM:DD HH:MM:SS"
    QuickTime32,  // big-endian seconds since 1904-01-01 00:00:00 UTC, 4 bytes
    QuickTime64,  // the same, 8 bytes
    AppleText,    // ISO 8601 local time with its zone, "YYYY-MM-DDTHH:MM:SS+hhmm"; only the first 19 bytes change
    XmpText,      // "YYYY-MM-DDTHH:MM:SS" or "YYYY:MM:DD HH:MM:SS" of an XMP date or a clip's text; the
                  // separators, and any fraction and zone after the 19 bytes, stay as they are
    IptcDate,     // IPTC "YYYYMMDD", 8 bytes
    IptcTime,     // IPTC "HHMMSS", the first 6 bytes of "HHMMSS+hhmm"
    UnixSeconds,  // little-endian 32-bit seconds since 1970-01-01, the camera's clock read as UTC (CRW)
};

// One place where a capture date lies. A date may be stored several times (the same tag in IFD0 and in
// the Exif directory, a second Exif directory, every track of a clip); a write moves each place that
// holds the same old value.
struct DateSlot {
    int field = ExifOriginal;            // ExifOriginal or ExifDigitized: which shown date it carries
    DateEncoding encoding = DateEncoding::ExifText;
    std::int64_t offset = 0;             // file offset of the value's first byte
    std::uint32_t size = 0;              // bytes that a write may change
    std::string old;                     // those bytes as read
    std::int32_t zoneSeconds = 0;        // QuickTime: offset of the shown local time from UTC; for a time
                                         // field, the shown time less the field's own time (the zone, plus
                                         // how far the field lies from the field the shown time came from),
                                         // so a shift moves every field by as much as the shown time
    std::int32_t shownZone = 0;          // QuickTime: the zone alone (zoneSeconds less the field's distance)
    bool followsMachineZone = false;     // QuickTime: the shown time is on the machine's clock, whose offset
                                         // changes with daylight saving: a new shown time is turned back
                                         // into UTC on the machine's offset at that new time, so that it
                                         // reads back as it was written
};

// The time fields beside the dates: the zone the camera was set to, the fractions of a second, and the
// satellites' UTC time.
struct TimeExtras {
    std::string offsetOriginal;   // OffsetTimeOriginal as stored ("+02:00"), without its NUL
    std::string offsetDigitized;  // OffsetTimeDigitized
    std::string subsecOriginal;   // SubSecTimeOriginal's digits, trailing blanks removed
    std::string subsecDigitized;
    std::string gpsUtc;           // "YYYY:MM:DD HH:MM:SS" of GPSDateStamp and GPSTimeStamp (fraction dropped)
    // Every OffsetTime, OffsetTimeOriginal and OffsetTimeDigitized value of six characters (IFD0, the Exif
    // directories, a preview's): where a new zone is written.
    std::vector<DateSlot> offsetSlots;
};

// A clip's capture moment: the movie header's creation time, and the zone its date is shown on.
struct ClipTime {
    bool present = false;           // the movie header holds a creation time
    std::int64_t utc = 0;           // that time, seconds since 1970-01-01 00:00:00 UTC
    std::int32_t zone = 0;          // offset from UTC of the shown date, seconds
    bool appleText = false;         // the shown date is Apple's creation date text, on its own clock
    bool machineZone = false;       // zone is the machine's offset at that date
};

// A chunk whose checksum covers a date (PNG's eXIf): after a date changes, the CRC-32 of the chunk's
// type and data is written anew at crcOffset.
struct ChecksumChunk {
    std::int64_t start = 0;   // file offset of the chunk's type field
    std::uint32_t length = 0; // bytes of type and data
    std::int64_t crcOffset = 0;
    std::string bytes;        // type and data as read
};

// The identity of a file at the time it was read. A write proceeds only while the file is still the
// same one (same device and inode, same size and modification time).
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    std::int64_t mtimeNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

// An XMP file beside a photo ("IMG_1.CR2.xmp", or "IMG_1.xmp" for a raw file) that carries its dates
// as well. Its date slots move by as much as the photo's shown dates.
struct Sidecar {
    std::string path;
    FileIdentity identity;
    std::vector<DateSlot> dateSlots;
    std::string problem;  // why its dates cannot be moved (a date that cannot be read); empty when they can
};

struct PhotoMetadata {
    std::string path;                 // the file read; empty when read from memory without a name
    FileIdentity identity;            // zero for bytes read from memory
    FileType type = FileType::Unknown;
    std::array<bool, 8> found{};      // indexed by ExifFlag
    ExifFieldsRecord fields;
    std::vector<DateSlot> dateSlots;  // every place a write of the dates changes
    std::vector<ChecksumChunk> checksums;
    ClipTime clip;                    // clips only
    TimeExtras times;
    std::vector<Sidecar> sidecars;    // found beside the file (only when read from a path)
    bool readable = false;            // false when the file could not be opened or read at all
    std::string interruptedWrite;     // what was done first about an earlier write cut off part way

    bool has(ExifFlag f) const { return found[static_cast<std::size_t>(f)]; }
};

// A byte range of a file to be replaced by new bytes of the same length.
struct BytePatch {
    std::int64_t offset = 0;
    std::string old;    // what must stand there now
    std::string bytes;  // what goes there
};

}  // namespace kavelora

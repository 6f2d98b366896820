// JPEG/Exif byte images built in code, for tests and fuzz seeds.
//
// Layout of what buildJpeg() makes, in file order:
//   FF D8                                   start of image
//   [FF E0 JFIF APP0, 16 bytes of data]     when jfif
//   [FF E1 XMP APP1 "http://ns.adobe..."]   when xmpFirst
//   [FF E2 ICC APP2 "ICC_PROFILE"]          when iccFirst
//   FF E1 len "Exif" 00 00                  the Exif segment (omitted when exif is false)
//     TIFF header "II"/"MM", 42, IFD0 offset    (T = file offset of "II"/"MM")
//     [zero padding up to ifd0Offset]
//     IFD0: count, 12-byte entries, next-IFD link, then its out-of-line values
//     Exif IFD: count, entries, next-IFD link 0, then its out-of-line values
//   DQT SOF0 DHT DHT SOS scan EOI           a real 8x8 grey baseline picture, so the file decodes
//
// Every offset the caller may want to look at or damage is returned in BuiltJpeg, as a file offset.
// Damage is applied with the small patch helpers, or with the overrides in ExifImage.
//
// Example:
//   using namespace kavelora::test;
//   ExifImage img;                         // "II", Make "Canon", both dates 2009:07:15 10:20:30
//   img.bigEndian = true;                  // "MM" instead
//   img.make = "BQ";                       // 3 bytes with its NUL: stored inline in the value field
//   img.pixelType = 3;                     // PixelX/YDimension as SHORT
//   BuiltJpeg j = buildJpeg(img);
//   writeBytes(dir.file("a.jpg"), j.bytes);
//   // j.originalPos is the offset of "2009:07:15 10:20:30"; j.tiff is T.
//   putU16(j.bytes, j.exifIfd, 40000, img.bigEndian);   // a damaged entry count
//   std::string cut = j.bytes.substr(0, j.originalPos + 5);  // truncated inside a date
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kavelora::test {

// One IFD entry: tag, type, count and the value's bytes exactly as they stand in the file (already in
// the image's byte order). Values of 4 bytes or less go into the value field (padded with zeros),
// longer ones out of line after the directory. valueFieldOverride puts a raw 32-bit number into the
// value field instead (an offset past the end, say), while count still says what it says.
struct ExifEntry {
    std::uint16_t tag = 0;
    std::uint16_t type = 2;
    std::uint32_t count = 0;
    std::string value;
    std::optional<std::uint32_t> valueFieldOverride;
};

struct ExifImage {
    bool bigEndian = false;   // "MM" when true, "II" otherwise
    bool jfif = false;        // a JFIF APP0 segment directly after SOI
    bool xmpFirst = false;    // an XMP APP1 segment before the Exif segment
    bool iccFirst = false;    // an ICC APP2 segment before the Exif segment
    std::size_t iccSize = 100;  // bytes of ICC data (large values push the Exif segment far out)
    bool exif = true;         // false: no Exif segment at all
    bool picture = true;      // append the tiny baseline picture after the metadata

    // IFD0. A value is written with a terminating NUL when nulTerminate is true (count = size + 1).
    std::optional<std::string> make = std::string("Canon");
    std::optional<std::string> model = std::string("Canon EOS 40D");
    bool nulTerminate = true;
    bool makeAfterPointer = false;  // Make as the last IFD0 entry, after the Exif pointer
    bool exifPointer = true;        // IFD0 has the Exif IFD pointer (0x8769)
    std::optional<std::uint32_t> exifPointerValue;  // raw pointer value (0, a loop back, past the end)
    std::uint32_t ifd0Offset = 8;   // offset of IFD0 from T as the TIFF header gives it (>= 8)
    std::vector<ExifEntry> extraIfd0;

    // Exif IFD.
    std::optional<std::string> original = std::string("2009:07:15 10:20:30");
    std::optional<std::string> digitized = std::string("2009:07:15 10:20:30");
    std::uint32_t dateCount = 20;  // 20 = 19 characters and a NUL; 19 = no NUL; anything else as given
    std::optional<std::string> userComment;  // the raw value bytes (8-byte code prefix included)
    std::optional<std::uint32_t> width = 4000u;
    std::optional<std::uint32_t> height = 3000u;
    std::uint16_t pixelType = 4;   // 3 SHORT or 4 LONG
    std::vector<ExifEntry> extraExif;
    std::optional<std::uint32_t> exifNextIfd;  // raw next-IFD link of the Exif IFD (default 0)
};

struct BuiltJpeg {
    std::string bytes;
    bool bigEndian = false;
    std::size_t exifApp1 = 0;      // offset of the FF of the Exif segment's FF E1 (0 when absent)
    std::size_t tiff = 0;          // T: offset of "II"/"MM"
    std::size_t ifd0 = 0;          // offset of IFD0's entry count
    std::size_t exifIfd = 0;       // offset of the Exif IFD's entry count (0 when absent)
    std::size_t exifPointerEntry = 0;  // offset of the Exif pointer's 12-byte entry (0 when absent)
    std::size_t makePos = 0;       // offsets of the values' first bytes (0 when absent)
    std::size_t modelPos = 0;
    std::size_t originalPos = 0;
    std::size_t digitizedPos = 0;
    std::size_t commentPos = 0;
    std::size_t pictureStart = 0;  // offset of the DQT marker of the picture (bytes.size() without one)
    std::size_t exifEnd = 0;       // offset just after the Exif segment
};

BuiltJpeg buildJpeg(const ExifImage& image = {});

// The tiny picture alone: SOI, DQT, SOF0, DHT, SOS, scan, EOI (an 8x8 grey baseline JPEG).
std::string tinyPicture();

// The 8-byte PNG signature and an IHDR chunk: not a JPEG.
std::string pngBytes();

// Number patching in a byte image, in the given byte order.
void putU16(std::string& bytes, std::size_t offset, std::uint16_t value, bool bigEndian);
void putU32(std::string& bytes, std::size_t offset, std::uint32_t value, bool bigEndian);
// Value bytes of a SHORT or LONG in the given byte order, for ExifEntry::value.
std::string u16Bytes(std::uint16_t value, bool bigEndian);
std::string u32Bytes(std::uint32_t value, bool bigEndian);

}  // namespace kavelora::test

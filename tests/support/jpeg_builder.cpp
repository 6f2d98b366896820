/*
 * Builds JPEG byte images whose Exif APP1 segment follows an ExifImage description, and records in
 * BuiltJpeg the file offset of each part a test may read or damage. buildJpeg writes SOI and the
 * optional APP0, XMP and ICC segments, then collects the IFD0 and Exif IFD entries. layoutIfd
 * turns each entry list into directory bytes and reports value offsets relative to the TIFF
 * header. buildJpeg adds out.tiff to those to get file offsets, then appends the tiny picture.
 * putU16 and putU32 write through at(), so an offset outside the string throws std::out_of_range
 * instead of growing it.
 */
#include "tests/support/jpeg_builder.h"

#include <stdexcept>

namespace kavelora::test {

namespace {

// An 8x8 grey baseline JPEG without its SOI and JFIF segment: DQT, SOF0, two DHT, SOS, scan, EOI.
const unsigned char TinyScan[] = {
    0xFF, 0xDB, 0x00, 0x43, 0x00, 0x10, 0x0B, 0x0C, 0x0E, 0x0C, 0x0A, 0x10, 0x0E, 0x0D, 0x0E, 0x12,
    0x11, 0x10, 0x13, 0x18, 0x28, 0x1A, 0x18, 0x16, 0x16, 0x18, 0x31, 0x23, 0x25, 0x1D, 0x28, 0x3A,
    0x33, 0x3D, 0x3C, 0x39, 0x33, 0x38, 0x37, 0x40, 0x48, 0x5C, 0x4E, 0x40, 0x44, 0x57, 0x45, 0x37,
    0x38, 0x50, 0x6D, 0x51, 0x57, 0x5F, 0x62, 0x67, 0x68, 0x67, 0x3E, 0x4D, 0x71, 0x79, 0x70, 0x64,
    0x78, 0x5C, 0x65, 0x67, 0x63, 0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x08, 0x00, 0x08, 0x01, 0x01,
    0x11, 0x00, 0xFF, 0xC4, 0x00, 0x14, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xC4, 0x00, 0x14, 0x10, 0x01, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xDA,
    0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x3F, 0xFF, 0xD9,
};

// The length field counts its own two bytes plus the data, so 14 bytes of JFIF data give 16. Data
// over 65533 bytes cannot be expressed and throws.
std::string segment(unsigned char marker, const std::string& data) {
    if (data.size() + 2 > 0xFFFF) throw std::length_error("JPEG segment too long");
    std::string s;
    s += '\xFF';
    s += static_cast<char>(marker);
    s += u16Bytes(static_cast<std::uint16_t>(data.size() + 2), true);
    return s + data;
}

// One directory at TIFF offset start: count, entries, next link, then the out-of-line values.
// valueAt receives each entry's value offset from T (the value field's own offset when inline).
std::string layoutIfd(const std::vector<ExifEntry>& entries, std::uint32_t start, std::uint32_t nextLink,
                      bool be, std::vector<std::uint32_t>& valueAt) {
    // Out-of-line values start after the count (2), the 12-byte entries and the next link (4). For
    // example, start 8 with three entries gives 8 + 2 + 36 + 4 = 50.
    const std::uint32_t dataStart = start + 2 + 12 * static_cast<std::uint32_t>(entries.size()) + 4;
    std::string dir = u16Bytes(static_cast<std::uint16_t>(entries.size()), be);
    std::string data;
    valueAt.clear();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ExifEntry& e = entries[i];
        dir += u16Bytes(e.tag, be);
        dir += u16Bytes(e.type, be);
        dir += u32Bytes(e.count, be);
        // The 4-byte value field sits 8 bytes into its entry, after tag (2), type (2) and count
        // (4).
        const std::uint32_t fieldAt = start + 2 + 12 * static_cast<std::uint32_t>(i) + 8;
        // A longer value is always appended to the data area, and valueAt records where it really
        // lies, even when valueFieldOverride writes a different pointer into the field.
        if (e.value.size() > 4) {
            const std::uint32_t at = dataStart + static_cast<std::uint32_t>(data.size());
            valueAt.push_back(at);
            data += e.value;
            dir += u32Bytes(e.valueFieldOverride.value_or(at), be);
        } else {
            // For an inline value, valueAt is the field itself. With an override, the field holds
            // the raw number and the entry's value bytes are not written at all.
            valueAt.push_back(fieldAt);
            if (e.valueFieldOverride) {
                dir += u32Bytes(*e.valueFieldOverride, be);
            } else {
                std::string field = e.value;
                // Values shorter than 4 bytes are padded with zeros to fill the field.
                field.resize(4, '\0');
                dir += field;
            }
        }
    }
    // The next link goes between the entries and the out-of-line data, which is the position
    // dataStart assumes.
    dir += u32Bytes(nextLink, be);
    return dir + data;
}

// Type 2 is ASCII. The count includes the NUL when nul is set, so "Canon" gives count 6.
ExifEntry textEntry(std::uint16_t tag, const std::string& text, bool nul) {
    std::string v = nul ? text + '\0' : text;
    return ExifEntry{tag, 2, static_cast<std::uint32_t>(v.size()), v, std::nullopt};
}

}  // namespace

std::string u16Bytes(std::uint16_t value, bool bigEndian) {
    std::string s(2, '\0');
    putU16(s, 0, value, bigEndian);
    return s;
}

std::string u32Bytes(std::uint32_t value, bool bigEndian) {
    std::string s(4, '\0');
    putU32(s, 0, value, bigEndian);
    return s;
}

void putU16(std::string& bytes, std::size_t offset, std::uint16_t value, bool bigEndian) {
    // Big endian puts the high byte first, little endian the low byte first.
    const char hi = static_cast<char>(value >> 8), lo = static_cast<char>(value & 0xFF);
    bytes.at(offset) = bigEndian ? hi : lo;
    bytes.at(offset + 1) = bigEndian ? lo : hi;
}

void putU32(std::string& bytes, std::size_t offset, std::uint32_t value, bool bigEndian) {
    for (int i = 0; i < 4; ++i) {
        // Big endian shifts by 24, 16, 8, 0, so 0x01020304 becomes 01 02 03 04. Little endian
        // shifts by 0 to 24 and gives 04 03 02 01.
        const int shift = bigEndian ? 24 - 8 * i : 8 * i;
        bytes.at(offset + i) = static_cast<char>((value >> shift) & 0xFF);
    }
}

std::string tinyPicture() {
    // SOI is prepended here because TinyScan starts at DQT.
    return std::string("\xFF\xD8", 2) + std::string(reinterpret_cast<const char*>(TinyScan), sizeof TinyScan);
}

std::string pngBytes() {
    return std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x08\0\0\0\x08\x08\0\0\0\0\x4B\x6D\x29\xDE", 33);
}

BuiltJpeg buildJpeg(const ExifImage& img) {
    const bool be = img.bigEndian;
    BuiltJpeg out;
    out.bigEndian = be;
    std::string& b = out.bytes;
    b = std::string("\xFF\xD8", 2);
    if (img.jfif) b += segment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
    if (img.xmpFirst) {
        b += segment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0", 29) +
                               "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"></x:xmpmeta>");
    }
    if (img.iccFirst) b += segment(0xE2, std::string("ICC_PROFILE\0\x01\x01", 14) + std::string(img.iccSize, '\0'));

    if (img.exif) {
        // IFD0 entries: Make, Model, extras, Exif pointer, and Make last when asked.
        std::vector<ExifEntry> ifd0;
        // An index stays -1 when its entry is absent. Only indices of 0 or more are used to look
        // up offsets in ifd0At and exifAt.
        int makeIdx = -1, modelIdx = -1, pointerIdx = -1;
        if (img.make && !img.makeAfterPointer) {
            makeIdx = static_cast<int>(ifd0.size());
            ifd0.push_back(textEntry(0x010F, *img.make, img.nulTerminate));
        }
        if (img.model) {
            modelIdx = static_cast<int>(ifd0.size());
            ifd0.push_back(textEntry(0x0110, *img.model, img.nulTerminate));
        }
        for (const ExifEntry& e : img.extraIfd0) ifd0.push_back(e);
        if (img.exifPointer) {
            pointerIdx = static_cast<int>(ifd0.size());
            // The pointer starts as a placeholder 0. Its real value is only known once IFD0 has
            // been laid out.
            ifd0.push_back(ExifEntry{0x8769, 4, 1, u32Bytes(0, be), std::nullopt});
        }
        if (img.make && img.makeAfterPointer) {
            makeIdx = static_cast<int>(ifd0.size());
            ifd0.push_back(textEntry(0x010F, *img.make, img.nulTerminate));
        }

        std::vector<ExifEntry> exif;
        int dtoIdx = -1, dtdIdx = -1, commentIdx = -1;
        auto dateEntry = [&](std::uint16_t tag, const std::string& text) {
            std::string v = text;
            // The count is always dateCount, whatever the text length. With 20, a 19-character
            // date gets one NUL; a smaller count cuts the text.
            v.resize(img.dateCount, '\0');
            return ExifEntry{tag, 2, img.dateCount, v, std::nullopt};
        };
        if (img.original) {
            dtoIdx = static_cast<int>(exif.size());
            exif.push_back(dateEntry(0x9003, *img.original));
        }
        if (img.digitized) {
            dtdIdx = static_cast<int>(exif.size());
            exif.push_back(dateEntry(0x9004, *img.digitized));
        }
        if (img.userComment) {
            commentIdx = static_cast<int>(exif.size());
            exif.push_back(ExifEntry{0x9286, 7, static_cast<std::uint32_t>(img.userComment->size()),
                                     *img.userComment, std::nullopt});
        }
        auto pixel = [&](std::uint16_t tag, std::uint32_t v) {
            // pixelType 3 stores a 2-byte SHORT. Any other type is written with 4 LONG-style bytes
            // under that type number.
            if (img.pixelType == 3) return ExifEntry{tag, 3, 1, u16Bytes(static_cast<std::uint16_t>(v), be), std::nullopt};
            return ExifEntry{tag, img.pixelType, 1, u32Bytes(v, be), std::nullopt};
        };
        if (img.width) exif.push_back(pixel(0xA002, *img.width));
        if (img.height) exif.push_back(pixel(0xA003, *img.height));
        for (const ExifEntry& e : img.extraExif) exif.push_back(e);

        // The TIFF header itself takes 8 bytes, so IFD0 cannot start inside it.
        if (img.ifd0Offset < 8) throw std::invalid_argument("IFD0 offset below 8");
        std::string t = be ? "MM" : "II";
        t += u16Bytes(42, be);
        t += u32Bytes(img.ifd0Offset, be);
        // The resize only grows the string, padding with zeros from the 8-byte header up to
        // ifd0Offset.
        t.resize(img.ifd0Offset, '\0');

        std::vector<std::uint32_t> ifd0At, exifAt;
        std::string ifd0Bytes = layoutIfd(ifd0, img.ifd0Offset, 0, be, ifd0At);
        // The Exif IFD starts right after IFD0's out-of-line data.
        const std::uint32_t exifStart = img.ifd0Offset + static_cast<std::uint32_t>(ifd0Bytes.size());
        if (pointerIdx >= 0) {
            ifd0[pointerIdx].value = u32Bytes(img.exifPointerValue.value_or(exifStart), be);
            // Relaying IFD0 keeps its size, because the pointer's 4-byte value stays inline. That
            // keeps exifStart correct.
            ifd0Bytes = layoutIfd(ifd0, img.ifd0Offset, 0, be, ifd0At);
        }
        t += ifd0Bytes;
        std::string exifBytes;
        if (pointerIdx >= 0) {
            // The Exif IFD is only written when IFD0 has the pointer. Without it, the date,
            // comment and pixel entries are dropped, and their positions stay 0.
            exifBytes = layoutIfd(exif, exifStart, img.exifNextIfd.value_or(0), be, exifAt);
            t += exifBytes;
        }

        out.exifApp1 = b.size();
        b += segment(0xE1, std::string("Exif\0\0", 6) + t);
        // The TIFF header starts 10 bytes into the segment: FF E1 (2), the length (2) and
        // "Exif\0\0" (6).
        out.tiff = out.exifApp1 + 10;
        out.exifEnd = b.size();
        out.ifd0 = out.tiff + img.ifd0Offset;
        const std::size_t T = out.tiff;
        if (makeIdx >= 0) out.makePos = T + ifd0At[makeIdx];
        if (modelIdx >= 0) out.modelPos = T + ifd0At[modelIdx];
        if (pointerIdx >= 0) {
            // Each entry follows IFD0's 2-byte count and takes 12 bytes.
            out.exifPointerEntry = out.ifd0 + 2 + 12 * static_cast<std::size_t>(pointerIdx);
            out.exifIfd = T + exifStart;
            if (dtoIdx >= 0) out.originalPos = T + exifAt[dtoIdx];
            if (dtdIdx >= 0) out.digitizedPos = T + exifAt[dtdIdx];
            if (commentIdx >= 0) out.commentPos = T + exifAt[commentIdx];
        }
    }

    out.pictureStart = b.size();
    // pictureStart is set before the append, so it equals bytes.size() when picture is false.
    // substr(2) drops the picture's own SOI because b already starts with one.
    if (img.picture) b += tinyPicture().substr(2);
    return out;
}

}  // namespace kavelora::test

/*
 * Builds test files in memory: ISO boxes are a 4-byte big-endian size counting the header, a
 * 4-character type and a payload, and full boxes add a version byte and three zero flag bytes.
 * buildClip nests movie and track headers with optional QuickTime key metadata, buildHeif places
 * an Exif item in mdat or idat with iloc offsets computed in two passes, and buildWebp and
 * buildPng wrap TIFF bytes in RIFF chunks or CRC-checked PNG chunks. be and le write integers in
 * either byte order for all of them.
 */
#include "tests/support/container_builder.h"

#include "metadata/quicktime_dates.h"

namespace kavelora::test {

// Keeps only the low bytes of value, most significant first: be(0x1234, 2) gives 0x12 0x34, and
// be(0x1234, 1) gives just 0x34.
std::string be(std::uint64_t value, int bytes) {
    std::string out(static_cast<std::size_t>(bytes), '\0');
    for (int i = 0; i < bytes; ++i) out[static_cast<std::size_t>(bytes - 1 - i)] = static_cast<char>(value >> (8 * i) & 0xFF);
    return out;
}

// The 8 counts the size field and the type, which must be 4 characters for the size to match.
std::string isoBox(const std::string& type, const std::string& payload) { return be(8 + payload.size(), 4) + type + payload; }

std::string isoFullBox(const std::string& type, int version, const std::string& payload) {
    return isoBox(type, std::string(1, static_cast<char>(version)) + std::string(3, '\0') + payload);
}

namespace {

// Version 1 boxes hold 8-byte times, others 4-byte.
std::string times(int version, std::uint64_t creation, std::uint64_t modification) {
    const int n = version == 1 ? 8 : 4;
    return be(creation, n) + be(modification, n);
}

// The item box is named by its 1-based key index written as 4 bytes, which ties it to the key in
// that position of the keys list.
std::string dataItem(int index, const std::string& value) {
    return isoBox(be(static_cast<std::uint64_t>(index), 4), isoBox("data", be(1, 4) + be(0, 4) + value));
}

}  // namespace

std::string buildClip(const ClipSpec& shape) {
    const int durationBytes = shape.version == 1 ? 8 : 4;
    std::string moov = isoFullBox("mvhd", shape.version,
                                  times(shape.version, shape.creation, shape.modification) + be(600, 4) +
                                      be(600, durationBytes) + std::string(80, '\0'));
    // Width and height are written shifted left by 16, as 16.16 fixed-point values.
    for (const ClipTrack& t : shape.tracks) {
        const int d = t.version == 1 ? 8 : 4;
        const std::string tkhd = isoFullBox("tkhd", t.version,
                                            times(t.version, t.creation, t.modification) + be(1, 4) + be(0, 4) +
                                                be(600, d) + std::string(16, '\0') + std::string(36, '\0') +
                                                be(std::uint64_t{t.width} << 16, 4) + be(std::uint64_t{t.height} << 16, 4));
        const std::string mdhd =
            isoFullBox("mdhd", t.version, times(t.version, t.creation, t.modification) + be(600, 4) + be(600, d) + be(0, 4));
        const std::string hdlr = isoFullBox("hdlr", 0, be(0, 4) + t.handler + std::string(12, '\0') + std::string(1, '\0'));
        moov += isoBox("trak", tkhd + isoBox("mdia", mdhd + hdlr + isoBox("minf", "")));
    }
    // The order of pushes fixes each key's index, which dataItem gives its value box.
    std::vector<std::pair<std::string, std::string>> keys;
    if (shape.make) keys.emplace_back("com.apple.quicktime.make", *shape.make);
    if (shape.model) keys.emplace_back("com.apple.quicktime.model", *shape.model);
    if (shape.appleDate) keys.emplace_back("com.apple.quicktime.creationdate", *shape.appleDate);
    if (!keys.empty()) {
        std::string keyList = be(0, 4) + be(keys.size(), 4);
        std::string items;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            keyList += be(8 + keys[i].first.size(), 4) + "mdta" + keys[i].first;
            items += dataItem(static_cast<int>(i + 1), keys[i].second);
        }
        // QuickTime's meta is a plain box.
        moov += isoBox("meta", isoFullBox("hdlr", 0, be(0, 4) + "mdta" + std::string(13, '\0')) +
                                   isoBox("keys", keyList) + isoBox("ilst", items));
    }
    const std::string ftyp = isoBox("ftyp", shape.brand + be(0, 4) + shape.brand + "isom");
    const std::string mdat = isoBox("mdat", std::string(64, '\x55'));
    // moovFirst decides whether the movie box comes before or after the media data, so readers are
    // tried both ways.
    return shape.moovFirst ? ftyp + isoBox("moov", moov) + mdat : ftyp + mdat + isoBox("moov", moov);
}

// The Exif item starts with a 4-byte 6, the length of the "Exif\0\0" header that follows it, then
// the TIFF bytes.
std::string buildHeif(const std::string& tiff, bool inIdat, int ilocVersion) {
    const std::string item = be(6, 4) + std::string("Exif\0\0", 6) + tiff;
    const std::string ftyp = isoBox("ftyp", std::string("heic") + be(0, 4) + "mif1heic");
    const std::string hdlr = isoFullBox("hdlr", 0, be(0, 4) + "pict" + std::string(13, '\0'));
    const std::string infe1 = isoFullBox("infe", 2, be(1, 2) + be(0, 2) + "hvc1" + std::string(1, '\0'));
    const std::string infe2 = isoFullBox("infe", 2, be(2, 2) + be(0, 2) + "Exif" + std::string(1, '\0'));
    const std::string iinf = isoFullBox("iinf", 0, be(2, 2) + infe1 + infe2);
    const std::string idat = inIdat ? isoBox("idat", item) : std::string();
    // iloc with 4-byte offsets and lengths, no base offset; its size does not depend on the values.
    auto iloc = [&](std::uint64_t exifOffset) {
        // Version 2 counts and names items in 4 bytes.
        const int idBytes = ilocVersion == 2 ? 4 : 2;
        std::string p = std::string(1, '\x44') + std::string(1, '\0') + be(2, idBytes);
        auto entry = [&](int id, int method, std::uint64_t offset, std::uint64_t length) {
            std::string e = be(static_cast<std::uint64_t>(id), idBytes);
            if (ilocVersion >= 1) e += be(static_cast<std::uint64_t>(method), 2);
            return e + be(0, 2) + be(1, 2) + be(offset, 4) + be(length, 4);
        };
        p += entry(1, 0, 0, 0);
        // In idat the offset counts from idat's data and stays 0; otherwise it is a file offset
        // into mdat.
        p += entry(2, inIdat ? 1 : 0, exifOffset, item.size());
        return isoFullBox("iloc", ilocVersion, p);
    };
    const std::string pitm = isoFullBox("pitm", 0, be(1, 2));
    // The meta box is built once with offset 0 only to learn its size, which 4-byte offsets keep
    // the same for any value; mdat's data then starts after ftyp, meta and mdat's 8-byte header.
    const std::size_t metaSize = isoFullBox("meta", 0, hdlr + pitm + iloc(0) + iinf + idat).size();
    const std::uint64_t mdatData = ftyp.size() + metaSize + 8;
    const std::string meta = isoFullBox("meta", 0, hdlr + pitm + iloc(inIdat ? 0 : mdatData) + iinf + idat);
    // With the item in idat, mdat holds only 16 zero bytes of filler.
    return ftyp + meta + isoBox("mdat", inIdat ? std::string(16, '\0') : item);
}

namespace {

// Least significant byte first: le(10, 4) gives 0x0A 0x00 0x00 0x00.
std::string le(std::uint64_t value, int bytes) {
    std::string out(static_cast<std::size_t>(bytes), '\0');
    for (int i = 0; i < bytes; ++i) out[static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xFF);
    return out;
}

// The length counts only the data, while the CRC covers type and data, as PNG requires.
std::string pngChunk(const std::string& type, const std::string& data) {
    return be(data.size(), 4) + type + data + be(crc32Of(type + data), 4);
}

}  // namespace

// Bitwise CRC-32 in reflected form, starting from all ones and inverted at the end, the checksum
// PNG chunks carry.
std::uint32_t crc32Of(const std::string& bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

std::string buildWebp(const std::string& tiff, const std::string& xmp) {
    // The flag byte differs only in whether an XMP chunk follows.
    const char flags = xmp.empty() ? '\x08' : '\x0C';
    const std::string vp8x = std::string("VP8X") + le(10, 4) + std::string(1, flags) + std::string(3, '\0') + le(0, 3) + le(0, 3);
    auto chunk = [](const char* type, const std::string& data) {
        std::string c = std::string(type) + le(data.size(), 4) + data;
        // Odd-sized data gets one pad byte that the size field does not count.
        if (data.size() % 2) c += '\0';
        return c;
    };
    const std::string body = "WEBP" + vp8x + (xmp.empty() ? std::string() : chunk("XMP ", xmp)) + chunk("EXIF", tiff);
    // The RIFF size counts everything after itself, from "WEBP" on.
    return "RIFF" + le(body.size(), 4) + body;
}

std::string buildPng(const std::string& tiff) {
    // One grey pixel: filter byte 0 and the value, in a stored deflate block.
    const std::string raw("\0\x80", 2);
    // Adler-32 over the raw scanline, the checksum ending a zlib stream.
    std::uint32_t a = 1, b = 0;
    for (unsigned char ch : raw) {
        a = (a + ch) % 65521;
        b = (b + a) % 65521;
    }
    // A single stored block: its length and the length's one's complement, then the raw bytes,
    // then the Adler sum big-endian.
    const std::string zlib = std::string("\x78\x01", 2) + std::string(1, '\x01') + le(raw.size(), 2) +
                             le(~raw.size() & 0xFFFF, 2) + raw + be(b << 16 | a, 4);
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", be(1, 4) + be(1, 4) + std::string("\x08\0\0\0\0", 5)) +
           pngChunk("IDAT", zlib) + pngChunk("eXIf", tiff) + pngChunk("IEND", "");
}

// The bytes from the TIFF header's offset up to exifEnd.
std::string exifStructureOf(const std::string& jpeg, std::size_t tiff, std::size_t exifEnd) {
    return jpeg.substr(tiff, exifEnd - tiff);
}

// Seconds on the QuickTime clock: civil seconds shifted by the offset between the two epochs.
std::uint64_t quickTimeSeconds(int year, int month, int day, int hour, int minute, int second) {
    return static_cast<std::uint64_t>(civilSeconds(year, month, day, hour, minute, second) + QuickTimeEpochOffset);
}

}  // namespace kavelora::test

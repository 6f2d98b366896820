// The still-picture containers beside JPEG (HEIF, WebP, PNG, TIFF): the real files of the formats
// folder, containers built in code around a known Exif structure, damaged containers, and the type
// sniffing and file naming every type shares.
#include <gtest/gtest.h>

#include <random>

#include "metadata/byte_source.h"
#include "metadata/containers.h"
#include "metadata/date_slots.h"
#include "metadata/file_types.h"
#include "tests/metadata/format_samples.h"
#include "tests/support/container_builder.h"
#include "tests/support/jpeg_builder.h"
#include "tests/support/testutil.h"

namespace kavelora::test {
namespace {

// Stored dates carry one byte ahead of the date text (20 characters in the Exif reader's tests),
// so keeping the final 19 characters compares only the date itself; a shorter string comes back
// unchanged.
std::string last19(const std::string& s) { return s.size() >= 19 ? s.substr(s.size() - 19) : s; }

// Test names may hold only letters, digits and underscores, so every other character becomes '_',
// e.g. "IMG_5195.HEIC" gives "IMG_5195_HEIC"; the byte-head messages below reuse it to print
// readable labels.
std::string paramName(std::string name) {
    // The cast to unsigned char keeps std::isalnum defined for bytes above 0x7F, which a signed
    // char would pass as negative.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// Runs the one container reader named by type over bytes in memory, with no sniffing, so a damaged
// header still reaches the reader under test; any other type leaves the PhotoMetadata as
// default-constructed.
PhotoMetadata readAs(FileType type, const std::string& bytes) {
    MemorySource src(Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    PhotoMetadata meta;
    switch (type) {
        case FileType::Heif: readHeifContainer(src, meta); break;
        case FileType::Webp: readWebpContainer(src, meta); break;
        case FileType::Png: readPngContainer(src, meta); break;
        case FileType::Tiff: readTiffContainer(src, meta); break;
        default: break;
    }
    return meta;
}

// The parameter is a file name inside the formats folder, looked up both on disk and in the
// manifest.
class StillSamples : public ::testing::TestWithParam<std::string> {};

TEST_P(StillSamples, ValuesEqualManifest) {
    const ManifestRow* row = formatRow(GetParam());
    // formatRow gives null when the samples folder or its manifest row is not there, and the whole
    // case is then skipped.
    if (!row) GTEST_SKIP() << "samples folder absent";
    const PhotoMetadata meta = readContainer(formatsDir() + "/" + GetParam());
    EXPECT_EQ(fileTypeName(meta.type), row->at("type"));
    // The manifest writes "-" for an absent value, so mapping it to the empty string lets each
    // presence flag be compared with whether the text is empty.
    auto text = [&](const char* column) {
        const std::string& v = row->at(column);
        return v == "-" ? std::string() : v;
    };
    EXPECT_EQ(meta.has(ExifMake), !text("make").empty());
    // Make may keep a terminating NUL; only the part before the first NUL is compared, and with no
    // NUL find gives npos and substr keeps the whole string.
    EXPECT_EQ(meta.fields.Make.substr(0, meta.fields.Make.find('\0')), text("make"));
    EXPECT_EQ(meta.fields.Model.substr(0, meta.fields.Model.find('\0')), text("model"));
    EXPECT_EQ(meta.has(ExifOriginal), !text("date_time_original").empty());
    EXPECT_EQ(meta.has(ExifDigitized), !text("create_date").empty());
    if (meta.has(ExifOriginal)) {
        EXPECT_EQ(last19(meta.fields.DateTimeOriginal), text("date_time_original"));
        // Positions are compared as decimal text because the manifest holds them as text.
        EXPECT_EQ(std::to_string(meta.fields.DateTimeOriginalPos), text("dto_pos"));
    }
    if (meta.has(ExifDigitized)) {
        EXPECT_EQ(last19(meta.fields.DateTimeDigitized), text("create_date"));
        EXPECT_EQ(std::to_string(meta.fields.DateTimeDigitizedPos), text("dtd_pos"));
    }
    // A dimension whose flag is unset must have an empty manifest cell, which the conditional
    // turns into an empty expected value.
    EXPECT_EQ(meta.has(ExifWidth) ? meta.fields.PixelXDimension : "", text("exif_image_width"));
    EXPECT_EQ(meta.has(ExifHeight) ? meta.fields.PixelYDimension : "", text("exif_image_height"));
    // Container readers only ever produce text slots, Exif or XMP, never another encoding.
    for (const DateSlot& s : meta.dateSlots)
        EXPECT_TRUE(s.encoding == DateEncoding::ExifText || s.encoding == DateEncoding::XmpText);
    // A PNG's checksum is recorded only where a date lies under it.
    if (!text("png_exif_crc_pos").empty() && !meta.dateSlots.empty()) {
        // ASSERT, because the next line indexes the first checksum.
        ASSERT_EQ(meta.checksums.size(), 1u);
        EXPECT_EQ(std::to_string(meta.checksums[0].crcOffset), text("png_exif_crc_pos"));
    }
}

// After a shift of one hour ExifTool reads both dates and their XMP copies one hour later (an XMP
// ModifyDate stays), only the date values changed, and the picture decodes to the same pixels; a shift
// back gives the file as it was. A file without dates gets no patch at all.
TEST_P(StillSamples, ShiftMovesDatesOneHour) {
    if (!formatRow(GetParam())) GTEST_SKIP() << "samples folder absent";
    TempDir dir;
    // The shift works on a copy in a temporary folder so the samples folder itself is never
    // rewritten.
    const std::string copy = dir.file(GetParam());
    const std::string before = readBytes(formatsDir() + "/" + GetParam());
    writeBytes(copy, before);
    const PhotoMetadata meta = readContainer(copy);
    // With no slots, datePatches must return no patches and leave why empty: an empty plan is not
    // an error.
    if (meta.dateSlots.empty()) {
        std::string why;
        EXPECT_TRUE(datePatches(meta, {"2001:01:01 00:00:00", "2001:01:01 00:00:00"}, why).empty());
        EXPECT_TRUE(why.empty());
        return;
    }
    const std::vector<std::string> tags{"a", "ExifIFD:DateTimeOriginal", "ExifIFD:CreateDate", "XMP:DateTimeOriginal",
                                        "XMP:CreateDate", "XMP:DateCreated", "XMP:DateTimeDigitized"};
    const auto datesBefore = exiftoolDates(copy, tags);
    const auto modifyBefore = exiftoolDates(copy, {"XMP:ModifyDate"});
    // The pixel digest is taken before the shift so the decoded picture can be compared
    // afterwards.
    const std::string pixels = decodedDigest(copy);
    ASSERT_FALSE(pixels.empty());
    std::string why;
    ASSERT_TRUE(shiftOneHour(copy, meta, why)) << why;
    const auto datesAfter = exiftoolDates(copy, tags);
    // Guards the loop below, which would otherwise pass without checking anything.
    ASSERT_FALSE(datesBefore.empty());
    ASSERT_EQ(datesAfter.size(), datesBefore.size());
    for (const auto& [tag, value] : datesBefore) EXPECT_EQ(datesAfter.at(tag), oneHourLater(value)) << tag;
    // The byte ranges allowed to change: each date slot and the 4-byte CRC of each checksummed
    // chunk; everything else must match the original.
    std::vector<std::pair<std::int64_t, std::size_t>> ranges;
    for (const DateSlot& s : meta.dateSlots) ranges.emplace_back(s.offset, s.size);
    for (const ChecksumChunk& c : meta.checksums) ranges.emplace_back(c.crcOffset, 4);
    EXPECT_TRUE(differOnlyIn(before, readBytes(copy), ranges));
    EXPECT_EQ(exiftoolDates(copy, {"XMP:ModifyDate"}), modifyBefore);
    EXPECT_EQ(decodedDigest(copy), pixels);
    // The back shift uses a fresh readContainer of the shifted file, so its slots hold the new
    // dates, and -3600 seconds must give back the original bytes exactly.
    ASSERT_TRUE(shiftBy(copy, readContainer(copy), -3600, why)) << why;
    EXPECT_TRUE(readBytes(copy) == before);
}

// The lambda turns each file name into a valid test name through paramName.
INSTANTIATE_TEST_SUITE_P(Formats, StillSamples,
                         ::testing::Values("IMG_5195.HEIC", "iphone_13_pro_max.HEIC", "HMD_Nokia_8.3_5G.heif",
                                           "HMD_Nokia_8.3_5G_hdr.heif", "HTC_Desire.webp", "sampleWithExifData.png",
                                           "Issue_151.tif"),
                         [](const auto& info) { return paramName(info.param); });

// Containers built around one known Exif structure: the dates lie where the JPEG builder put them,
// moved by where the container puts the structure. An XMP packet beside it gives a slot for each
// readable copy of a shown date (the date-only DateCreated and the ModifyDate give none), even where the
// packet comes before the Exif structure.
struct BuiltCase {
    // Used as the test name by the instantiation below.
    const char* name;
    FileType type;
    // Builds a whole container file around the given Exif structure; the structure must appear in
    // the result unchanged, as the find in the test requires.
    std::string (*wrap)(const std::string& tiff);
    // The old texts of the XMP slots expected, in slot order; empty for cases with no packet.
    std::vector<std::string> xmpDates = {};
};

// From this packet the WebpXmp case expects two slots: the first 19 characters of CreateDate,
// without the fraction and zone, and the DateTimeOriginal element.
const std::string Packet =
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF><rdf:Description xmp:CreateDate='2009-07-15T10:20:30.25+02:00'"
    " xmp:ModifyDate='2011-05-06T09:59:48'><exif:DateTimeOriginal>2011-05-06T09:59:48</exif:DateTimeOriginal>"
    "<photoshop:DateCreated>2011-05-06</photoshop:DateCreated></rdf:Description></rdf:RDF></x:xmpmeta>";

class BuiltStills : public ::testing::TestWithParam<BuiltCase> {};

TEST_P(BuiltStills, DatesFoundWhereTheStructureLies) {
    // Each case runs for both byte orders of the Exif structure.
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "MM" : "II");
        ExifImage image;
        image.bigEndian = bigEndian;
        image.picture = false;
        image.original = "2011:05:06 09:59:48";
        const BuiltJpeg j = buildJpeg(image);
        // Cuts the TIFF structure out of the built JPEG, from j.tiff up to j.exifEnd.
        const std::string tiff = exifStructureOf(j.bytes, j.tiff, j.exifEnd);
        const std::string file = GetParam().wrap(tiff);
        // Where the container put the structure; every expected file offset is the JPEG offset
        // moved by it, e.g. at 100, j.tiff 30 and originalPos 210 give 280.
        const std::size_t at = file.find(tiff);
        ASSERT_NE(at, std::string::npos);
        const PhotoMetadata meta = readAs(GetParam().type, file);
        EXPECT_EQ(meta.type, GetParam().type);
        // ASSERT, since the checks below read both dates.
        ASSERT_TRUE(meta.has(ExifOriginal) && meta.has(ExifDigitized));
        EXPECT_EQ(last19(meta.fields.DateTimeOriginal), "2011:05:06 09:59:48");
        EXPECT_EQ(meta.fields.DateTimeOriginalPos, static_cast<std::int32_t>(at + j.originalPos - j.tiff));
        EXPECT_EQ(meta.fields.DateTimeDigitizedPos, static_cast<std::int32_t>(at + j.digitizedPos - j.tiff));
        EXPECT_EQ(meta.fields.Make, "Canon");
        EXPECT_EQ(meta.fields.PixelXDimension, "4000");
        // Only the PNG container puts the Exif data in a chunk covered by a CRC.
        EXPECT_EQ(meta.checksums.size(), GetParam().type == FileType::Png ? 1u : 0u);
        std::vector<std::string> xmp;
        for (const DateSlot& s : meta.dateSlots) {
            if (s.encoding != DateEncoding::XmpText) continue;
            // Each XMP slot's old text must lie at its offset in the built file.
            EXPECT_EQ(file.substr(static_cast<std::size_t>(s.offset), s.size), s.old);
            xmp.push_back(s.old);
        }
        EXPECT_EQ(xmp, GetParam().xmpDates);
    }
}

// The Tiff case hands the structure back unchanged as the whole file, so its positions are the
// structure's own.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuiltStills,
    ::testing::Values(BuiltCase{"HeifInMdat", FileType::Heif, [](const std::string& t) { return buildHeif(t); }},
                      BuiltCase{"HeifInIdat", FileType::Heif, [](const std::string& t) { return buildHeif(t, true); }},
                      BuiltCase{"HeifIlocVersion0", FileType::Heif,
                                [](const std::string& t) { return buildHeif(t, false, 0); }},
                      BuiltCase{"HeifIlocVersion2", FileType::Heif,
                                [](const std::string& t) { return buildHeif(t, true, 2); }},
                      BuiltCase{"Webp", FileType::Webp, [](const std::string& t) { return buildWebp(t); }},
                      BuiltCase{"WebpXmp", FileType::Webp, [](const std::string& t) { return buildWebp(t, Packet); },
                                {"2009-07-15T10:20:30", "2011-05-06T09:59:48"}},
                      BuiltCase{"Png", FileType::Png, [](const std::string& t) { return buildPng(t); }},
                      BuiltCase{"Tiff", FileType::Tiff, [](const std::string& t) { return t; }}),
    [](const auto& info) { return std::string(info.param.name); });

// A PNG's eXIf chunk gets a new CRC with its new dates; the rest of the file stays as it was and
// ImageMagick still reads the picture without complaint.
TEST(PngChecksum, RewrittenWithTheDates) {
    const BuiltJpeg j = buildJpeg([] {
        ExifImage image;
        image.picture = false;
        return image;
    }());
    // A PNG whose only Exif data is the built structure, so exactly one checksummed chunk is
    // expected.
    const std::string before = buildPng(exifStructureOf(j.bytes, j.tiff, j.exifEnd));
    TempDir dir;
    const std::string path = dir.file("dated.png");
    writeBytes(path, before);
    const PhotoMetadata meta = readContainer(path);
    ASSERT_EQ(meta.checksums.size(), 1u);
    std::string why;
    ASSERT_TRUE(shiftOneHour(path, meta, why)) << why;
    const std::string after = readBytes(path);
    const ChecksumChunk& c = meta.checksums[0];
    // The four bytes at crcOffset must equal the CRC-32 of the length bytes from start, written
    // big-endian with be(…, 4).
    EXPECT_EQ(after.substr(static_cast<std::size_t>(c.crcOffset), 4),
              be(crc32Of(after.substr(static_cast<std::size_t>(c.start), c.length)), 4));
    // The CRC must actually change, since the chunk now holds other dates.
    EXPECT_NE(after.substr(static_cast<std::size_t>(c.crcOffset), 4), before.substr(static_cast<std::size_t>(c.crcOffset), 4));
    // The built original date 2009:07:15 10:20:30 moves one hour to 11:20:30.
    EXPECT_EQ(exiftoolDates(path, {"DateTimeOriginal"}).at("ExifIFD:DateTimeOriginal"), "2009:07:15 11:20:30");
    // With -regard-warnings identify exits nonzero on a warning too, so status 0 means the picture
    // read cleanly.
    const RunResult check = run({tool("identify"), "-regard-warnings", path});
    EXPECT_EQ(check.status, 0) << check.err;
}

// Cut and damaged containers: no crash, every slot inside the data holding the bytes read.
TEST(StillDamage, CutAndFlippedContainersKeepSlotsInside) {
    const BuiltJpeg j = buildJpeg([] {
        ExifImage image;
        image.picture = false;
        return image;
    }());
    const std::string tiff = exifStructureOf(j.bytes, j.tiff, j.exifEnd);
    // Each built container type, plus a WebP with the XMP packet beside the Exif data.
    std::vector<std::pair<FileType, std::string>> files{{FileType::Heif, buildHeif(tiff)}, {FileType::Heif, buildHeif(tiff, true)},
                                                        {FileType::Webp, buildWebp(tiff)}, {FileType::Png, buildPng(tiff)},
                                                        {FileType::Tiff, tiff}, {FileType::Webp, buildWebp(tiff, Packet)}};
    // The first 8000 bytes of a real HEIC, itself already a cut file, join the set only when the
    // samples are present.
    if (formatRow("IMG_5195.HEIC")) files.emplace_back(FileType::Heif, readBytes(formatsDir() + "/IMG_5195.HEIC").substr(0, 8000));
    // A fixed seed gives the same damage on every run.
    std::mt19937 random(11);
    for (const auto& [type, whole] : files) {
        std::vector<std::string> damaged;
        // About 400 prefixes per file, stepping 1 + size/400 bytes and starting with the empty
        // one, e.g. a 1200-byte file is cut every 4 bytes.
        for (std::size_t cut = 0; cut < whole.size(); cut += 1 + whole.size() / 400) damaged.push_back(whole.substr(0, cut));
        for (int i = 0; i < 400; ++i) {
            std::string bytes = whole;
            // Three random bytes overwritten at random places, which may fall on the same place.
            for (int k = 0; k < 3; ++k) bytes[random() % bytes.size()] = static_cast<char>(random());
            damaged.push_back(bytes);
        }
        for (const std::string& bytes : damaged) {
            const PhotoMetadata meta = readAs(type, bytes);
            for (const DateSlot& s : meta.dateSlots) {
                // Each slot must fit inside the damaged bytes and its old text must be what lies
                // there.
                ASSERT_LE(static_cast<std::size_t>(s.offset) + s.size, bytes.size());
                ASSERT_EQ(bytes.substr(static_cast<std::size_t>(s.offset), s.size), s.old);
            }
        }
    }
}

TEST(FileTypes, SniffedFromTheFirstBytes) {
    // Heads and the type each must sniff to: WebP needs its tag after RIFF, a big-endian CR head
    // stays Tiff, ftyp brands split Heif, Cr3 and QuickTime, and GIF or no bytes give Unknown.
    const std::vector<std::pair<std::string, FileType>> cases{
        {std::string("\xFF\xD8\xFF\xE1", 4), FileType::Jpeg},
        {std::string("II*\0\x08\0\0\0", 8), FileType::Tiff},
        {std::string("MM\0*\0\0\0\x08", 8), FileType::Tiff},
        {std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16), FileType::Png},
        {std::string("RIFF\0\0\0\0WEBPVP8X", 16), FileType::Webp},
        {std::string("RIFF\0\0\0\0AVI LIST", 16), FileType::Unknown},
        {std::string("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24), FileType::Heif},
        {std::string("\0\0\0\x1c" "ftypavif\0\0\0\0avifmif1miaf", 28), FileType::Heif},
        {std::string("\0\0\0\x18" "ftypmif1\0\0\0\0mif1heic", 24), FileType::Heif},
        {std::string("\0\0\0\x14" "ftypqt  \0\0\0\0qt  ", 20), FileType::QuickTime},
        {std::string("\0\0\0\x18" "ftyp3gp5\0\0\0\0" "3gp5isom", 24), FileType::QuickTime},
        {std::string("\0\0\0\x18" "ftypmp42\0\0\0\0isommp42", 24), FileType::QuickTime},
        {std::string("\0\0\0\x08wide\0\0\0\0mdat", 16), FileType::QuickTime},
        {std::string("II*\0\x10\0\0\0CR\x02\0", 12), FileType::Cr2},
        {std::string("MM\0*\0\0\0\x10" "CR\x02\0", 12), FileType::Tiff},
        {std::string("IIRO\x08\0\0\0", 8), FileType::Orf},
        {std::string("IIRS\x08\0\0\0", 8), FileType::Orf},
        {std::string("MMOR\0\0\0\x08", 8), FileType::Orf},
        {std::string("IIU\0\x18\0\0\0", 8), FileType::Rw2},
        {std::string("II\x1a\0\0\0HEAPCCDR", 14), FileType::Crw},
        {std::string("FUJIFILMCCD-RAW 0201", 20), FileType::Raf},
        {std::string("\0\0\0\x18" "ftypcrx \0\0\0\x01" "crx isom", 24), FileType::Cr3},
        {std::string("GIF89a"), FileType::Unknown},
        {std::string(), FileType::Unknown},
    };
    // paramName on the head gives the failure message a printable label for binary bytes.
    for (const auto& [head, type] : cases)
        EXPECT_EQ(sniffFileType(Bytes(reinterpret_cast<const std::uint8_t*>(head.data()), head.size())), type)
            << paramName(head);
}

TEST(FileTypes, ListedExtensionsAndCopyExtensions) {
    // Extensions are listed regardless of letter case.
    for (const char* ext : {".jpg", ".JPEG", ".HEIC", ".heif", ".Avif", ".webp", ".PNG", ".tif", ".TIFF", ".mp4", ".MOV", ".m4v", ".3GP",
                            ".CR2", ".cr3", ".CRW", ".nef", ".ARW", ".dng", ".ORF", ".rw2", ".RAF", ".pef"})
        EXPECT_TRUE(isListedExtension(ext)) << ext;
    // The empty extension, a trailing ~, and near names such as .heics or .mpg are not listed.
    for (const char* ext : {"", ".gif", ".jpg~", ".mpg", ".heics", ".txt"}) EXPECT_FALSE(isListedExtension(ext)) << ext;
    // copyExtension gives an upper-case extension, JPEG shortens to .JPG while TIFF keeps its four
    // letters, and a path with no extension of its own (a dot only in the folder name, or a
    // dotfile) gets .JPG.
    const std::vector<std::pair<const char*, const char*>> copies{
        {"/a/b.jpg", ".JPG"}, {"/a/b.JPEG", ".JPG"}, {"/a/b.heic", ".HEIC"}, {"/a/b.Mov", ".MOV"},
        {"/a/b.tiff", ".TIFF"}, {"/a.d/b", ".JPG"},  {"/a/.hidden", ".JPG"},  {"c.3gp", ".3GP"},
        {"/a/IMG_1.cr2", ".CR2"}, {"/a/d.Nef", ".NEF"}, {"x.dng", ".DNG"}};
    for (const auto& [path, ext] : copies) EXPECT_EQ(copyExtension(path), ext) << path;
}

}  // namespace
}  // namespace kavelora::test

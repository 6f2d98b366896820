// The Exif reader against real camera files (MANIFEST.tsv), against byte images built in code, and
// against damaged images.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "metadata/exif_reader.h"
#include "tests/support/jpeg_builder.h"
#include "tests/support/testutil.h"

namespace kavelora::test {
namespace {

// What one reading of bytes yields: the presence flags and the fields they guard.
struct Read {
    // Eight flags indexed by the Exif* constants; ExifJpeg is index 0, so {true} below means only
    // that flag is set.
    std::array<bool, 8> found{};
    ExifFieldsRecord f;
};

// Reads bytes held in memory under the path "x"; only the flags and fields are kept.
Read readBytesOf(const std::string& bytes) {
    const PhotoMetadata m =
        readExifBytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "x");
    return {m.found, m.fields};
}

// Drops trailing spaces and NULs so padded Exif text compares with the manifest's trimmed text.
std::string rtrim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

// Parses MANIFEST.tsv into one map per row keyed by the header line's names; a missing file gives
// no rows, which the row-count assertion catches.
std::vector<std::map<std::string, std::string>> manifestRows(const std::string& dir) {
    std::ifstream in(dir + "/MANIFEST.tsv");
    std::string line;
    std::vector<std::string> header;
    std::vector<std::map<std::string, std::string>> rows;
    auto split = [](const std::string& l) {
        std::vector<std::string> cells;
        std::stringstream ss(l);
        std::string c;
        while (std::getline(ss, c, '\t')) cells.push_back(c);
        // getline yields no cell after a final tab, so one empty cell is added to keep the column
        // count.
        if (!l.empty() && l.back() == '\t') cells.emplace_back();
        return cells;
    };
    std::getline(in, line);
    header = split(line);
    while (std::getline(in, line)) {
        const auto cells = split(line);
        std::map<std::string, std::string> row;
        // Cells missing at the end of a short row read as empty.
        for (std::size_t i = 0; i < header.size(); ++i) row[header[i]] = i < cells.size() ? cells[i] : "";
        rows.push_back(row);
    }
    return rows;
}

// Turns pairs of hex digits into bytes, e.g. "4300" gives 'C' and a NUL; a final odd digit is
// ignored.
std::string hexOf(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// Every sample gives exactly what the manifest records; a date's 19 bytes at its position are the date.
TEST(ExifReaderSamples, MatchManifest) {
    const std::string dir = samplesDir();
    if (dir.empty()) GTEST_SKIP() << "samples folder absent";
    const auto rows = manifestRows(dir);
    // At least 17 rows, so a cut or empty manifest fails instead of passing with nothing checked.
    ASSERT_GE(rows.size(), 17u);
    for (const auto& row : rows) {
        const std::string path = dir + "/" + row.at("file");
        SCOPED_TRACE(row.at("file"));
        const std::string bytes = readBytes(path);
        PhotoMetadata s;
        // The stale Make is overwritten by the assignment below, which checks that readExif
        // returns a whole new record.
        s.fields.Make = "stale";
        ASSERT_TRUE((s = readExif(path)).readable);
        const auto& f = s.fields;
        EXPECT_TRUE(s.found[ExifJpeg]);
        EXPECT_EQ(s.path, path);

        // A text field's flag must match a non-empty column, and its value must match after
        // trailing spaces and NULs are trimmed.
        auto checkText = [&](int flag, const std::string& got, const std::string& column) {
            EXPECT_EQ(s.found[flag], !row.at(column).empty()) << column;
            if (s.found[flag]) {
                EXPECT_EQ(rtrim(got), row.at(column)) << column;
            }
        };
        checkText(ExifMake, f.Make, "make");
        checkText(ExifModel, f.Model, "model");
        if (s.found[ExifMake]) {  // nothing but one terminating NUL is dropped
            const std::string raw = hexOf(row.at("make_raw_hex"));
            // Make must equal the raw bytes with just one final NUL removed, so padding spaces or
            // other NULs stay.
            EXPECT_EQ(f.Make, raw.back() == '\0' ? raw.substr(0, raw.size() - 1) : raw);
        }
        // exiftool shows both items of a count-2 SHORT ("100 0"); the reader takes the first.
        auto firstNumber = [](const std::string& v) { return v.substr(0, v.find(' ')); };
        EXPECT_EQ(s.found[ExifWidth], !row.at("exif_image_width").empty());
        EXPECT_EQ(s.found[ExifHeight], !row.at("exif_image_height").empty());
        if (s.found[ExifWidth]) {
            EXPECT_EQ(f.PixelXDimension, firstNumber(row.at("exif_image_width")));
        }
        if (s.found[ExifHeight]) {
            EXPECT_EQ(f.PixelYDimension, firstNumber(row.at("exif_image_height")));
        }

        // A found date is stored as 20 characters, the byte before the date followed by its 19
        // characters, and its location lies outside the IFD entry.
        auto checkDate = [&](int flag, const std::string& stored, const FieldLocation& loc, std::int32_t pos,
                             const std::string& column, const std::string& posColumn) {
            EXPECT_EQ(s.found[flag], !row.at(column).empty()) << column;
            if (!s.found[flag]) return;
            ASSERT_EQ(stored.size(), 20u);
            EXPECT_EQ(stored.substr(1), row.at(column));
            EXPECT_EQ(loc.Offset, std::stoll(row.at(posColumn)));
            // Pos mirrors the location's offset.
            EXPECT_EQ(pos, loc.Offset);
            EXPECT_TRUE(loc.OutOfLine);
            // The stored leading character is the file byte just before the offset.
            EXPECT_EQ(stored[0], bytes[static_cast<std::size_t>(loc.Offset) - 1]);
            EXPECT_EQ(bytes.substr(static_cast<std::size_t>(loc.Offset), 19), row.at(column));
        };
        checkDate(ExifOriginal, f.DateTimeOriginal, f.DateTimeOriginalLoc, f.DateTimeOriginalPos,
                  "date_time_original", "dto_pos");
        checkDate(ExifDigitized, f.DateTimeDigitized, f.DateTimeDigitizedLoc, f.DateTimeDigitizedPos,
                  "create_date", "dtd_pos");

        const std::string rawComment = hexOf(row.at("user_comment_raw_hex"));
        EXPECT_EQ(s.found[ExifComment], !rawComment.empty());
        if (s.found[ExifComment]) {
            const auto pos = std::stoll(row.at("user_comment_pos"));
            EXPECT_EQ(f.UserCommentLoc.Offset, pos);
            // The stored comment is the same window one byte earlier: the byte before pos, then
            // the raw comment without its last byte.
            EXPECT_EQ(f.UserComment, bytes[static_cast<std::size_t>(pos) - 1] + rawComment.substr(0, rawComment.size() - 1));
        }
    }
}

// Built images: each row changes the standard image and says what must be read.
struct BuiltCase {
    const char* name;
    // Changes the builder's default image; the check then gets both the reading and the built JPEG
    // for its positions.
    std::function<void(ExifImage&)> change;
    std::function<void(const Read&, const BuiltJpeg&)> check;
};

// The values the builder's default image holds, which every variation of layout alone must still
// read.
void expectTypical(const Read& r, const BuiltJpeg& j) {
    EXPECT_TRUE(r.found[ExifJpeg]);
    EXPECT_EQ(r.f.Make, "Canon");
    EXPECT_EQ(r.f.Model, "Canon EOS 40D");
    ASSERT_TRUE(r.found[ExifOriginal] && r.found[ExifDigitized]);
    // The stored original is the 20 bytes from one before originalPos.
    EXPECT_EQ(r.f.DateTimeOriginal, j.bytes.substr(j.originalPos - 1, 20));
    EXPECT_EQ(r.f.DateTimeOriginal.substr(1), "2009:07:15 10:20:30");
    EXPECT_EQ(r.f.DateTimeOriginalPos, static_cast<std::int32_t>(j.originalPos));
    EXPECT_EQ(r.f.DateTimeDigitizedLoc.Offset, static_cast<std::int64_t>(j.digitizedPos));
    EXPECT_EQ(r.f.DateTimeOriginalLoc.Size, 20u);
    EXPECT_EQ(r.f.PixelXDimension, "4000");
    EXPECT_EQ(r.f.PixelYDimension, "3000");
    EXPECT_TRUE(r.found[ExifMake] && r.found[ExifModel] && r.found[ExifWidth] && r.found[ExifHeight]);
    EXPECT_FALSE(r.found[ExifComment]);
}

class ExifReaderBuilt : public testing::TestWithParam<BuiltCase> {};

// The built JPEG is read from memory only, so each case tests the reader on its bytes alone.
TEST_P(ExifReaderBuilt, Reads) {
    ExifImage img;
    GetParam().change(img);
    const BuiltJpeg j = buildJpeg(img);
    GetParam().check(readBytesOf(j.bytes), j);
}

// The first eight cases change only layout, byte order or value types, so the typical values must
// still be read.
const BuiltCase builtCases[] = {
    {"LittleEndian", [](ExifImage&) {}, expectTypical},
    {"BigEndian", [](ExifImage& i) { i.bigEndian = true; }, expectTypical},
    {"JfifFirst", [](ExifImage& i) { i.jfif = true; }, expectTypical},
    {"XmpFirst", [](ExifImage& i) { i.xmpFirst = true; i.bigEndian = true; }, expectTypical},
    {"LargeIccFirst", [](ExifImage& i) { i.jfif = true; i.iccFirst = true; i.iccSize = 3000; }, expectTypical},
    {"Ifd0NotAtEight", [](ExifImage& i) { i.ifd0Offset = 40; }, expectTypical},
    {"ShortPixelsBigEndian", [](ExifImage& i) { i.bigEndian = true; i.pixelType = 3; }, expectTypical},
    {"NoPicture", [](ExifImage& i) { i.picture = false; }, expectTypical},
    {"InlineMaker",
     [](ExifImage& i) { i.make = "JVC"; i.model = "GC"; },
     [](const Read& r, const BuiltJpeg& j) {
         EXPECT_EQ(r.f.Make, "JVC");
         EXPECT_EQ(r.f.Model, "GC");
         EXPECT_TRUE(r.found[ExifOriginal]);
         // The inline value sits after the 2-byte entry count and the tag, type and count of the
         // first entry (2 + 2 + 4 = 8 bytes); "JVC" with its NUL fits in the four bytes there.
         EXPECT_EQ(j.makePos, j.ifd0 + 2 + 8);  // inline: in the value field
     }},
    {"MakeAfterExifPointer",
     [](ExifImage& i) { i.makeAfterPointer = true; i.bigEndian = true; },
     [](const Read& r, const BuiltJpeg&) {
         // A Make entry after the Exif pointer is still read, so reading IFD0 does not end at the
         // pointer.
         EXPECT_TRUE(r.found[ExifMake]);
         EXPECT_EQ(r.f.Make, "Canon");
         EXPECT_TRUE(r.found[ExifOriginal]);
     }},
    {"ExifPointerZero",
     [](ExifImage& i) { i.exifPointerValue = 0u; },
     [](const Read& r, const BuiltJpeg&) {
         // With the pointer at 0 no Exif IFD is read, but what IFD0 gave stays found.
         EXPECT_TRUE(r.found[ExifMake] && r.found[ExifModel]);
         EXPECT_FALSE(r.found[ExifOriginal] || r.found[ExifDigitized] || r.found[ExifWidth]);
     }},
    {"NoDigitizedDate",
     [](ExifImage& i) { i.digitized.reset(); },
     [](const Read& r, const BuiltJpeg&) {
         EXPECT_TRUE(r.found[ExifOriginal]);
         EXPECT_FALSE(r.found[ExifDigitized]);
     }},
    {"NoNulAnywhere",  // count 19 dates are taken whole, and Make/Model keep their last letter
     [](ExifImage& i) { i.dateCount = 19; i.nulTerminate = false; i.digitized = "2010:01:01 00:00:01"; },
     [](const Read& r, const BuiltJpeg& j) {
         EXPECT_EQ(r.f.Make, "Canon");
         EXPECT_EQ(r.f.Model, "Canon EOS 40D");
         EXPECT_EQ(r.f.DateTimeOriginal.substr(1), "2009:07:15 10:20:30");
         EXPECT_EQ(r.f.DateTimeDigitized.substr(1), "2010:01:01 00:00:01");
         EXPECT_EQ(r.f.DateTimeDigitized[0], '0');  // the byte before is the last byte of the other date
         // Without a NUL each date takes 19 bytes, so the digitized one starts right after the
         // original.
         EXPECT_EQ(j.digitizedPos, j.originalPos + 19);
         EXPECT_EQ(r.f.DateTimeOriginalLoc.Size, 19u);
     }},
    {"DateTooShort",
     [](ExifImage& i) { i.dateCount = 18; },
     [](const Read& r, const BuiltJpeg&) {
         // An 18-byte count is too short for a date, so neither date is taken, yet the width in
         // the same IFD is still read.
         EXPECT_FALSE(r.found[ExifOriginal] || r.found[ExifDigitized]);
         EXPECT_TRUE(r.found[ExifWidth]);
     }},
    {"Comment",
     [](ExifImage& i) { i.userComment = std::string("ASCII\0\0\0note", 12); },
     [](const Read& r, const BuiltJpeg& j) {
         ASSERT_TRUE(r.found[ExifComment]);
         // A 12-byte comment lies out of line; the stored value is the 12 bytes from one before
         // commentPos.
         EXPECT_EQ(r.f.UserComment, j.bytes.substr(j.commentPos - 1, 12));
         EXPECT_EQ(r.f.UserCommentLoc.Offset, static_cast<std::int64_t>(j.commentPos));
         EXPECT_TRUE(r.f.UserCommentLoc.OutOfLine);
     }},
    {"InlineCommentIsNotWritable",
     [](ExifImage& i) { i.userComment = "abc"; },
     [](const Read& r, const BuiltJpeg& j) {
         ASSERT_TRUE(r.found[ExifComment]);
         // A 3-byte comment fits in the entry's 4-byte value field, so the stored value is that
         // field with its padding NUL.
         EXPECT_EQ(r.f.UserComment, std::string("abc\0", 4));
         EXPECT_FALSE(r.f.UserCommentLoc.OutOfLine);
         // Pos is still given for an inline comment, but OutOfLine is false, which the test name
         // calls not writable.
         EXPECT_EQ(r.f.UserCommentPos, static_cast<std::int32_t>(j.commentPos));
     }},
};

INSTANTIATE_TEST_SUITE_P(Images, ExifReaderBuilt, testing::ValuesIn(builtCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Damaged or foreign files end the scan cleanly and keep what was found before the damage.
TEST(ExifReaderDamage, EndsCleanlyKeepingWhatWasFound) {
    // Empty bytes set no flag, not even the JPEG one.
    EXPECT_EQ(readBytesOf("").found, (std::array<bool, 8>{}));
    EXPECT_EQ(readBytesOf(pngBytes()).found, (std::array<bool, 8>{}));
    // Just the start-of-image marker is enough for the JPEG flag alone.
    EXPECT_EQ(readBytesOf("\xFF\xD8").found, (std::array<bool, 8>{true}));
    ExifImage plain;
    plain.exif = false;
    EXPECT_EQ(readBytesOf(buildJpeg(plain).bytes).found, (std::array<bool, 8>{true}));

    // Flags 0, 3 and 4: what is kept when the scan stops before any Exif IFD value is taken.
    const bool makeOnly[8] = {true, false, false, true, true, false, false, false};
    auto expectFlags = [](const Read& r, const bool (&want)[8]) {
        for (int i = 0; i < 8; ++i) EXPECT_EQ(r.found[i], want[i]) << "flag " << i;
    };
    for (bool be : {false, true}) {
        SCOPED_TRACE(be ? "MM" : "II");
        ExifImage img;
        img.bigEndian = be;

        BuiltJpeg j = buildJpeg(img);
        // An entry count of 40000 cannot fit in the segment, so that IFD yields nothing while
        // IFD0's values stay.
        putU16(j.bytes, j.exifIfd, 40000, be);  // huge count in the Exif IFD
        expectFlags(readBytesOf(j.bytes), makeOnly);

        j = buildJpeg(img);
        putU16(j.bytes, j.ifd0, 32768, be);  // huge count in IFD0
        // A damaged IFD0 count loses all of IFD0's values, leaving only the JPEG flag.
        EXPECT_EQ(readBytesOf(j.bytes).found, (std::array<bool, 8>{true}));

        // Offset 8 is where IFD0 lies by default, so the Exif IFD would be IFD0 read again.
        img.exifPointerValue = 8;  // Exif pointer back into IFD0
        expectFlags(readBytesOf(buildJpeg(img).bytes), makeOnly);
        img.exifPointerValue = 0xFFFFFFF0u;  // past the end
        expectFlags(readBytesOf(buildJpeg(img).bytes), makeOnly);
        // reset gives the builder back its own pointer value for the cases below.
        img.exifPointerValue.reset();

        // An Exif IFD that points at itself is read once.
        img.extraExif = {{0x8769, 4, 1, u32Bytes(0, be), {}}};
        j = buildJpeg(img);
        // The value field of the entry at index 4 (2-byte count, four 12-byte entries, then 8
        // bytes in) gets the Exif IFD's own offset from the TIFF start; the read must end and
        // still find the dates.
        putU32(j.bytes, j.exifIfd + 2 + 12 * 4 + 8, static_cast<std::uint32_t>(j.exifIfd - j.tiff), be);
        EXPECT_TRUE(readBytesOf(j.bytes).found[ExifOriginal]);
        img.extraExif.clear();

        // A date whose offset lies past the end: the scan stops there, the maker stays found.
        j = buildJpeg(img);
        putU32(j.bytes, j.exifIfd + 2 + 8, 0x7FFFFFF0u, be);
        expectFlags(readBytesOf(j.bytes), makeOnly);

        // Cut short inside the Exif segment: the segment is damaged as a whole and nothing in it is
        // taken, as the other readers of photos report such a file.
        j = buildJpeg(img);
        // Cutting 10 bytes into the original date leaves only the JPEG flag.
        EXPECT_EQ(readBytesOf(j.bytes.substr(0, j.originalPos + 10)).found, (std::array<bool, 8>{true}));
    }
}

// Every prefix and thousands of byte changes inside the Exif block: nothing located lies outside the data.
TEST(ExifReaderDamage, LocatedValuesStayInsideTheData) {
    ExifImage img;
    // A 17-byte comment is too long for the value field, so it gets an out-of-line location to
    // check as well.
    img.userComment = std::string("ASCII\0\0\0a comment", 17);
    const BuiltJpeg j = buildJpeg(img);
    auto check = [](const std::string& bytes) {
        const Read r = readBytesOf(bytes);
        for (const FieldLocation* loc : {&r.f.DateTimeOriginalLoc, &r.f.DateTimeDigitizedLoc, &r.f.UserCommentLoc}) {
            if (loc->OutOfLine) {
                // At least 1, because the stored value starts one byte before the offset.
                ASSERT_GE(loc->Offset, 1);
                ASSERT_LE(static_cast<std::uint64_t>(loc->Offset) + loc->Size, bytes.size());
            }
        }
    };
    // Every prefix up to the end of the Exif segment, including the empty one.
    for (std::size_t n = 0; n <= j.exifEnd; ++n) check(j.bytes.substr(0, n));
    std::mt19937 rng(12345);
    for (int round = 0; round < 3000; ++round) {
        std::string b = j.bytes;
        const int changes = 1 + static_cast<int>(rng() % 4);
        // Changes fall only between the TIFF start and the segment's end, where the directories
        // and values lie.
        for (int c = 0; c < changes; ++c) b[j.tiff + rng() % (j.exifEnd - j.tiff)] = static_cast<char>(rng());
        check(b);
    }
}

// IFD0's link to the next directory (IFD1, the thumbnail's) is never followed.
TEST(ExifReaderBuiltLinks, NextDirectoryIsNotRead) {
    ExifImage img;
    // Without its own Make, only the directory hidden below could supply one.
    img.make.reset();
    // A directory with one inline Make entry, carried as the value of an unknown tag.
    const std::string ifd1 = u16Bytes(1, false) + u16Bytes(0x010F, false) + u16Bytes(2, false) + u32Bytes(4, false) +
                             std::string("JVC\0", 4) + u32Bytes(0, false);
    // Carried as an UNDEFINED (type 7) value whose count is the directory's length, so the bytes
    // appear verbatim in the file.
    img.extraIfd0.push_back({0xC000, 7, static_cast<std::uint32_t>(ifd1.size()), ifd1, {}});
    BuiltJpeg j = buildJpeg(img);
    const std::size_t at = j.bytes.find(ifd1);
    ASSERT_NE(at, std::string::npos);
    // The next-directory link after IFD0's three entries is pointed at the hidden directory,
    // relative to the TIFF start.
    putU32(j.bytes, j.ifd0 + 2 + 12 * 3, static_cast<std::uint32_t>(at - j.tiff), false);
    const Read r = readBytesOf(j.bytes);
    EXPECT_FALSE(r.found[ExifMake]);
    EXPECT_TRUE(r.found[ExifOriginal]);
    // The same directory reached through the Exif pointer is read.
    putU32(j.bytes, j.exifPointerEntry + 8, static_cast<std::uint32_t>(at - j.tiff), false);
    EXPECT_EQ(readBytesOf(j.bytes).f.Make, "JVC");
}

TEST(ExifReaderFile, FlagsClearedMembersKept) {
    TempDir dir;
    const std::string withDates = dir.file("a.jpg"), without = dir.file("b.jpg");
    // The builder's default image, which holds both dates.
    writeBytes(withDates, buildJpeg().bytes);
    ExifImage none;
    none.original.reset();
    none.digitized.reset();
    writeBytes(without, buildJpeg(none).bytes);

    PhotoMetadata s;
    ASSERT_TRUE((s = readExif(withDates)).readable);
    EXPECT_TRUE(s.found[ExifOriginal]);
    ASSERT_TRUE((s = readExif(without)).readable);
    EXPECT_FALSE(s.found[ExifOriginal] || s.found[ExifDigitized]);
    EXPECT_EQ(s.fields.DateTimeOriginal, "");  // nothing of the earlier file is kept
    EXPECT_TRUE(s.dateSlots.empty());
    EXPECT_EQ(s.path, without);

    // An empty file is readable yet sets no flag.
    writeBytes(dir.file("empty.jpg"), "");
    EXPECT_TRUE((s = readExif(dir.file("empty.jpg"))).readable);
    EXPECT_EQ(s.found, (std::array<bool, 8>{}));
    EXPECT_FALSE((s = readExif(dir.file("missing.jpg"))).readable);
    // A missing file and a folder both give an unreadable result.
    EXPECT_FALSE((s = readExif(dir.path())).readable);
}

// A big file whose Exif segment lies beyond the first chunk read is still found.
TEST(ExifReaderFile, ExifSegmentFarIntoTheFile) {
    TempDir dir;
    ExifImage img;
    img.iccFirst = true;
    // A 65000-byte ICC segment first, already pushing the Exif segment far in.
    img.iccSize = 65000;
    std::string bytes = buildJpeg(img).bytes;
    // Two more large segments before the Exif one.
    const std::string app = std::string("\xFF\xE3\xFF\xF0", 4) + std::string(0xFFF0 - 2, 'x');
    // Inserted right after the 2-byte start-of-image marker, so both lie before every other
    // segment.
    bytes.insert(2, app + app);
    writeBytes(dir.file("far.jpg"), bytes);
    PhotoMetadata s;
    ASSERT_TRUE((s = readExif(dir.file("far.jpg"))).readable);
    EXPECT_TRUE(s.found[ExifOriginal]);
    EXPECT_EQ(bytes.substr(static_cast<std::size_t>(s.fields.DateTimeOriginalLoc.Offset), 19), "2009:07:15 10:20:30");

    // An Exif segment of 60 KiB whose dates lie near its end: the file reader and the reader over
    // the whole file in memory agree.
    ExifImage large;
    // 60000 bytes of filler in IFD0 put the Exif IFD's values near the segment's end.
    large.extraIfd0.push_back({0xC000, 7, 60000, std::string(60000, 'v'), {}});
    large.userComment = std::string("ASCII\0\0\0end", 11);
    const std::string big = buildJpeg(large).bytes;
    writeBytes(dir.file("big.jpg"), big);
    ASSERT_TRUE((s = readExif(dir.file("big.jpg"))).readable);
    const Read mem = readBytesOf(big);
    EXPECT_EQ(s.found, mem.found);
    EXPECT_TRUE(s.found[ExifOriginal] && s.found[ExifComment] && s.found[ExifHeight]);
    EXPECT_EQ(s.fields.DateTimeDigitizedLoc.Offset, mem.f.DateTimeDigitizedLoc.Offset);
    EXPECT_EQ(s.fields.UserComment, mem.f.UserComment);
    // The comment lies past the 60000 filler bytes, so it was found beyond the filler.
    EXPECT_GT(s.fields.UserCommentLoc.Offset, 60000);
}

TEST(ExifByteOrder, ReverseTextAndBigEndianValue) {
    std::string t = "abcde";
    EXPECT_EQ(reverseText(t), "edcba");
    // reverseText reverses its argument in place as well as returning it.
    EXPECT_EQ(t, "edcba");
    std::string e;
    EXPECT_EQ(reverseText(e), "");
    // Only the first four bytes are read, most significant first; the fifth is ignored.
    EXPECT_EQ(bigEndianValue(std::string("\x01\x02\x03\x04\x05", 5)), 0x01020304u);
    EXPECT_EQ(bigEndianValue("\xFF\xFF\xFF\xFF"), 0xFFFFFFFFu);
    std::string le("\x08\x00\x00\x00", 4);
    // Little-endian 8 reversed and read big-endian gives 8.
    EXPECT_EQ(bigEndianValue(reverseText(le)), 8u);
}

}  // namespace
}  // namespace kavelora::test

// The camera raw files of samples/raw against their MANIFEST.tsv: what is read, every date copy a shift
// moves (and none it must leave), shifting back, and ExifTool's reading of the shifted file.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "metadata/exif_reader.h"
#include "metadata/quicktime_dates.h"
#include "metadata/timestamp_writer.h"
#include "tests/metadata/format_samples.h"
#include "tests/support/testutil.h"

namespace kavelora::test {
namespace {

// Returns an empty string when MANIFEST.tsv is missing. rawRow then has no rows, so the
// parameterized tests skip, and RawDamage skips on the same empty check.
std::string rawDir() {
    const std::string dir = std::string(KAVELORA_SAMPLES_DIR) + "/raw";
    return exists(dir + "/MANIFEST.tsv") ? dir : std::string();
}

// Keeps empty cells: "a\t\tb" gives three cells, a trailing separator gives a last empty cell, and
// a line with no separator (even an empty one) gives exactly one cell.
std::vector<std::string> split(const std::string& line, char sep) {
    std::vector<std::string> cells;
    std::size_t from = 0;
    for (std::size_t at; (at = line.find(sep, from)) != std::string::npos; from = at + 1) cells.push_back(line.substr(from, at - from));
    cells.push_back(line.substr(from));
    return cells;
}

// The manifest is parsed once, on the first call, into a static vector, so the returned pointer
// stays valid for the rest of the run. Lookup is a linear scan on the "file" column, and the first
// matching row wins.
const ManifestRow* rawRow(const std::string& file) {
    static const std::vector<ManifestRow> rows = [] {
        std::vector<ManifestRow> out;
        if (rawDir().empty()) return out;
        std::ifstream in(rawDir() + "/MANIFEST.tsv");
        std::string line;
        // The first line is the header; its cells become the keys of every row.
        std::getline(in, line);
        const auto header = split(line, '\t');
        while (std::getline(in, line)) {
            const auto cells = split(line, '\t');
            ManifestRow row;
            // A short line gets an empty string for each missing column, and cells beyond the
            // header are ignored.
            for (std::size_t i = 0; i < header.size(); ++i) row[header[i]] = i < cells.size() ? cells[i] : "";
            out.push_back(std::move(row));
        }
        return out;
    }();
    for (const auto& row : rows)
        if (row.at("file") == file) return &row;
    return nullptr;
}

// "GROUP:NAME@OFFSET/LENGTH(ENCODING)" positions as offset → length.
std::map<std::int64_t, std::size_t> positions(const std::string& list) {
    // For "Exif:DateTimeOriginal@1234/20(ascii)", at is the last '@' and slash is the first '/'
    // after it. The offset parses "1234", and stoul reads the leading digits of "20(ascii)" and
    // stops at '(', giving 1234 → 20. When two entries share an offset, the later length wins.
    std::map<std::int64_t, std::size_t> out;
    // Without this early return, an empty list would split into one empty cell and stoll would
    // throw on it.
    if (list.empty()) return out;
    for (const std::string& p : split(list, ';')) {
        const auto at = p.rfind('@'), slash = p.find('/', p.rfind('@'));
        out[std::stoll(p.substr(at + 1, slash - at - 1))] = std::stoul(p.substr(slash + 1));
    }
    return out;
}

// Uses the last 19 characters, so a stored value with a byte in front still parses. For example,
// "2023:04:05 06:07:08" shifted by 3600 gives "2023:04:05 07:07:08". When the text does not parse,
// the result is an empty string.
std::string shifted(const std::string& stored, int seconds) {
    const auto t = timestampSeconds(stored.size() > 19 ? stored.substr(stored.size() - 19) : stored);
    return t ? timestampText(*t + seconds) : std::string();
}

// Reads the file, then fills only the dates the file actually has; an absent date leaves its
// TimestampChange member at its default. It writes in place with backups turned off.
WriteResult shiftBy(const std::string& path, int seconds) {
    const PhotoMetadata meta = readExif(path);
    TimestampChange change;
    if (meta.has(ExifOriginal)) change.original = shifted(meta.fields.DateTimeOriginal, seconds);
    if (meta.has(ExifDigitized)) change.digitized = shifted(meta.fields.DateTimeDigitized, seconds);
    WriteOptions options;
    options.backup = false;
    return writeTimestamps(path, meta, change, options);
}

std::string warnings(const std::string& path) {
    // -s -s -s prints bare values and -a keeps duplicate tags, so every warning and error line
    // appears. Callers compare this output before and after a shift, so only new messages fail a
    // test.
    return run({tool("exiftool"), "-s", "-s", "-s", "-a", "-Warning", "-Error", path}).out;
}

class RawSamples : public ::testing::TestWithParam<std::string> {};

TEST_P(RawSamples, ReadAsExifToolReadsThem) {
    const ManifestRow* row = rawRow(GetParam());
    if (!row) GTEST_SKIP() << "samples folder absent";
    const PhotoMetadata meta = readExif(rawDir() + "/" + GetParam());
    ASSERT_TRUE(meta.readable);
    EXPECT_EQ(fileTypeName(meta.type), row->at("type"));
    EXPECT_EQ(meta.fields.Make, row->at("make"));
    EXPECT_EQ(meta.fields.Model, row->at("model"));
    ASSERT_TRUE(meta.has(ExifOriginal));
    // The read value is compared from its second character on, against the manifest's bare
    // timestamp.
    EXPECT_EQ(meta.fields.DateTimeOriginal.substr(1), row->at("date_time_original"));
    EXPECT_EQ(meta.has(ExifDigitized), !row->at("create_date").empty());
    if (meta.has(ExifDigitized)) EXPECT_EQ(meta.fields.DateTimeDigitized.substr(1), row->at("create_date"));

    // The places a shift writes are exactly those the manifest lists.
    std::set<std::int64_t> slots;
    // Only the offsets are compared, as sets. The lengths in shift_positions are not checked here,
    // and repeated offsets collapse into one.
    for (const DateSlot& s : meta.dateSlots) slots.insert(s.offset);
    std::set<std::int64_t> expected;
    for (const auto& [offset, size] : positions(row->at("shift_positions"))) expected.insert(offset);
    EXPECT_EQ(slots, expected);
}

// Flow: copy the sample, record ExifTool's warnings, shift +1 h, check which bytes changed and
// what ExifTool reads, then shift −1 h and require the original bytes back.
TEST_P(RawSamples, ShiftMovesEveryCopyAndBackGivesTheOriginal) {
    const ManifestRow* row = rawRow(GetParam());
    if (!row) GTEST_SKIP() << "samples folder absent";
    TempDir dir;
    const std::string original = readBytes(rawDir() + "/" + GetParam());
    const std::string path = dir.file(GetParam());
    writeBytes(path, original);
    const std::string warnedBefore = warnings(path);

    const WriteResult w = shiftBy(path, 3600);
    ASSERT_TRUE(w.ok) << w.error;
    const std::string after = readBytes(path);
    // A shift rewrites values in place, so the file length must not change.
    ASSERT_EQ(after.size(), original.size());
    const auto moves = positions(row->at("shift_positions"));
    std::vector<std::pair<std::int64_t, std::size_t>> ranges(moves.begin(), moves.end());
    // Nothing outside the manifest's ranges may differ, and the loop below requires that each
    // listed range did change.
    EXPECT_TRUE(differOnlyIn(original, after, ranges));
    for (const auto& [offset, size] : moves) {
        EXPECT_NE(original.substr(static_cast<std::size_t>(offset), size), after.substr(static_cast<std::size_t>(offset), size))
            << "unchanged at " << offset;
    }

    // ExifTool reads the new capture time, and nothing new to warn about.
    const bool crw = row->at("type") == "crw";
    // CRW files keep the capture time in the CanonRaw group; every other type here keeps it in
    // ExifIFD.
    const std::string tag = crw ? "CanonRaw:DateTimeOriginal" : "ExifIFD:DateTimeOriginal";
    const auto dates = exiftoolDates(path, {tag});
    ASSERT_TRUE(dates.count(tag)) << "ExifTool shows no " << tag;
    EXPECT_EQ(dates.at(tag), oneHourLater(row->at("date_time_original")));
    EXPECT_EQ(warnings(path), warnedBefore);

    const WriteResult back = shiftBy(path, -3600);
    ASSERT_TRUE(back.ok) << back.error;
    // Byte equality after shifting back shows that the +1 h and −1 h encodings are exact inverses
    // at every position.
    EXPECT_TRUE(readBytes(path) == original) << "shifting back does not give the original bytes";
}

INSTANTIATE_TEST_SUITE_P(Raw, RawSamples,
                         ::testing::Values("canon_eos1ds_mark3_head.CR2", "canon_eos300d.CRW", "canon_eos350d.CR2",
                                           "canon_eos350d_converted.dng", "canon_eos_m50.CR3",
                                           "canon_eos_r6_pruned.CR3", "fujifilm_s5pro.RAF", "iphone_12_pro.DNG",
                                           "nikon_d70.NEF", "panasonic_dmc-lx3.RW2", "sony_zv-e10_head.ARW"),
                         [](const auto& info) {
                             // Characters that are not letters or digits become '_', so
                             // "canon_eos350d.CR2" becomes the test name "canon_eos350d_CR2".
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
}  // namespace kavelora::test

namespace kavelora::test {
namespace {

// A TIFF-built raw file: header, IFD0, the Exif directory, then the values that do not fit their entry.
struct Entry {
    // tag and type are written as TIFF entry fields. Type 3 counts 2-byte items, type 4 counts
    // 4-byte items, and any other type counts single bytes.
    std::uint16_t tag, type;
    std::string value;  // the value's bytes; ASCII values include their NUL
};

// The header must be 4 bytes, because IFD0 is placed at offset 8. exifAt counts one extra entry
// for the Exif pointer added below: with 4 IFD0 entries it is 8+2+12·5+4 = 74. With 3 Exif
// entries, dataAt is 74+2+36+4 = 116. A value longer than 4 bytes goes to the data area, padded to
// an even length, and its entry holds dataAt plus the data written so far.
std::string buildTiffRaw(const std::string& header, bool bigEndian, std::vector<Entry> ifd0, const std::vector<Entry>& exif) {
    auto num = [&](std::uint64_t v, int n) {
        std::string out(static_cast<std::size_t>(n), '\0');
        // Byte i of v (lowest first) goes to position i for little-endian, or to position n−1−i
        // for big-endian.
        for (int i = 0; i < n; ++i) out[static_cast<std::size_t>(bigEndian ? n - 1 - i : i)] = static_cast<char>(v >> (8 * i));
        return out;
    };
    auto itemSize = [](std::uint16_t type) { return type == 3 ? 2u : type == 4 ? 4u : 1u; };
    const std::size_t ifd0At = 8, exifAt = ifd0At + 2 + 12 * (ifd0.size() + 1) + 4;
    ifd0.push_back({0x8769, 4, num(exifAt, 4)});
    // TIFF directories list tags in ascending order, so IFD0 is sorted after adding the pointer.
    // The Exif list is written as given, so callers pass it already sorted.
    std::sort(ifd0.begin(), ifd0.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    std::size_t dataAt = exifAt + 2 + 12 * exif.size() + 4;
    std::string data;
    auto directory = [&](const std::vector<Entry>& entries) {
        std::string out = num(entries.size(), 2);
        for (const Entry& e : entries) {
            out += num(e.tag, 2) + num(e.type, 2) + num(e.value.size() / itemSize(e.type), 4);
            if (e.value.size() <= 4) {
                // A value of 4 bytes or fewer is stored in the entry itself, padded on the right
                // with zeros.
                out += e.value + std::string(4 - e.value.size(), '\0');
            } else {
                out += num(dataAt + data.size(), 4);
                data += e.value + (e.value.size() % 2 ? std::string(1, '\0') : "");
            }
        }
        return out + num(0, 4);
    };
    // first is built before second because directory appends to data, and the Exif offsets depend
    // on how much IFD0 has already stored there.
    const std::string first = directory(ifd0), second = directory(exif);
    return header + num(ifd0At, 4) + first + second + data;
}

// A date plus its NUL is 20 bytes, too long for an entry, so it goes to the data area.
std::string ascii(const std::string& text) { return text + std::string(1, '\0'); }

struct BuiltRaw {
    const char* name;
    std::string bytes;
    std::string type;
    std::size_t keepFrom, keepSize;  // the maker note, whose date copies stay
};

class BuiltRaws : public ::testing::TestWithParam<BuiltRaw> {};

TEST_P(BuiltRaws, ReadAndShiftedOnlyInTheirDates) {
    const BuiltRaw& raw = GetParam();
    TempDir dir;
    const std::string path = dir.file(raw.name);
    writeBytes(path, raw.bytes);
    const PhotoMetadata meta = readExif(path);
    EXPECT_EQ(fileTypeName(meta.type), raw.type);
    EXPECT_EQ(meta.fields.DateTimeOriginal.substr(1), "2023:04:05 06:07:08");
    // ModifyDate, DateTimeOriginal and CreateDate: three places, each moved.
    ASSERT_EQ(meta.dateSlots.size(), 3u);
    const WriteResult w = shiftBy(path, 3600);
    ASSERT_TRUE(w.ok) << w.error;
    const std::string after = readBytes(path);
    std::vector<std::pair<std::int64_t, std::size_t>> ranges;
    for (const DateSlot& s : meta.dateSlots) {
        // Only the 19 timestamp characters are expected to change; the terminating NUL stays.
        ranges.emplace_back(s.offset, 19);
        EXPECT_EQ(after.substr(static_cast<std::size_t>(s.offset), 19), "2023:04:05 07:07:08");
    }
    EXPECT_TRUE(differOnlyIn(raw.bytes, after, ranges));
    // The bytes from keepFrom for keepSize must be identical after the shift.
    EXPECT_EQ(after.substr(raw.keepFrom, raw.keepSize), raw.bytes.substr(raw.keepFrom, raw.keepSize));
    // The ExifTool check runs only when the tool is installed; the byte checks above and below do
    // not need it.
    if (exists(tool("exiftool"))) {
        const auto dates = exiftoolDates(path, {"ExifIFD:DateTimeOriginal", "IFD0:ModifyDate", "File:FileType"});
        EXPECT_EQ(dates.count("ExifIFD:DateTimeOriginal") ? dates.at("ExifIFD:DateTimeOriginal") : "", "2023:04:05 07:07:08");
        EXPECT_EQ(dates.count("IFD0:ModifyDate") ? dates.at("IFD0:ModifyDate") : "", "2023:04:05 07:07:08");
    }
    ASSERT_TRUE(shiftBy(path, -3600).ok);
    EXPECT_TRUE(readBytes(path) == raw.bytes);
}

BuiltRaw orf() {
    const std::string date = ascii("2023:04:05 06:07:08");
    // Olympus's maker note: "OLYMPUS" 0 "II" 3 0, then a directory; a date-like text inside stays.
    const std::string note = std::string("OLYMPUS\0II\3\0", 12) + std::string("\0\0\0\0", 4) + ascii("2023:04:05 06:07:08");
    const std::string bytes = buildTiffRaw("IIRO", false,
                                           {{0x010F, 2, ascii("OLYMPUS IMAGING CORP.  ")}, {0x0110, 2, ascii("E-M10")},
                                            {0x0132, 2, date}, {0x0111, 4, std::string(4, '\0')}},
                                           {{0x9003, 2, date}, {0x9004, 2, date}, {0x927C, 7, note}});
    return {"P4050001.ORF", bytes, "orf", bytes.find("OLYMPUS\0II", 0), note.size()};
}

// A big-endian ("MM") layout, so the builder's num writes every number most significant byte
// first.
BuiltRaw pef() {
    const std::string date = ascii("2023:04:05 06:07:08");
    // Pentax's maker note: "AOC" 0 "MM", a directory with its binary Date (tag 6: year as 2 bytes, month,
    // day) and Time (tag 7: hour, minute, second).
    const std::string note = std::string("AOC\0MM\0\2\0\6\0\7\0\0\0\4\x07\xE7\4\5\0\7\0\7\0\0\0\3\6\7\x08\0", 32) + std::string(4, '\0');
    const std::string bytes = buildTiffRaw(std::string("MM\0*", 4), true,
                                           {{0x010F, 2, ascii("PENTAX Corporation")}, {0x0110, 2, ascii("PENTAX K-3")},
                                            {0x0132, 2, date}},
                                           {{0x9003, 2, date}, {0x9004, 2, date}, {0x927C, 7, note}});
    return {"IMGP0001.PEF", bytes, "pef", bytes.find(std::string("AOC\0", 4)), note.size()};
}

// Each instance is named by its type string, "orf" or "pef".
INSTANTIATE_TEST_SUITE_P(Raw, BuiltRaws, ::testing::Values(orf(), pef()),
                         [](const auto& info) { return std::string(info.param.type); });

}  // namespace
}  // namespace kavelora::test

namespace kavelora::test {
namespace {

// Raw files cut anywhere and with bytes flipped in their structure: no crash, and every date slot lies
// inside the data, holding the bytes it was read from (so a write never lands outside a date value).
TEST(RawDamage, CutAndFlippedFilesKeepSlotsInside) {
    if (rawDir().empty()) GTEST_SKIP() << "samples folder absent";
    // A fixed seed makes every damaged copy the same on every run.
    std::mt19937 random(18);
    for (const char* name : {"canon_eos350d.CR2", "canon_eos300d.CRW", "canon_eos_m50.CR3", "fujifilm_s5pro.RAF",
                             "panasonic_dmc-lx3.RW2", "canon_eos350d_converted.dng", "nikon_d70.NEF"}) {
        // Only the first 60000 bytes are used, so cuts step by 1 + 60000/300 = 201 bytes, about
        // 299 prefixes per file.
        const std::string whole = readBytes(rawDir() + "/" + name).substr(0, 60000);
        std::vector<std::string> damaged;
        for (std::size_t cut = 0; cut < whole.size(); cut += 1 + whole.size() / 300) damaged.push_back(whole.substr(0, cut));
        for (int i = 0; i < 300; ++i) {
            std::string bytes = whole;
            // Flips in the first 4 KiB, where the directories, boxes and heap tables lie.
            for (int k = 0; k < 3; ++k) bytes[random() % std::min<std::size_t>(bytes.size(), 4096)] = static_cast<char>(random());
            damaged.push_back(bytes);
        }
        for (const std::string& bytes : damaged) {
            // Reads from memory, so no damaged copy touches the disk.
            const PhotoMetadata meta = readExifBytes(Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
            for (const DateSlot& s : meta.dateSlots) {
                ASSERT_LE(static_cast<std::size_t>(s.offset) + s.size, bytes.size()) << name;
                // A slot must hold exactly the bytes at its offset, so a later write there
                // replaces only what was read.
                ASSERT_EQ(bytes.substr(static_cast<std::size_t>(s.offset), s.size), s.old) << name;
            }
        }
    }
}

}  // namespace
}  // namespace kavelora::test

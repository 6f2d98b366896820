// The camera raw files of samples/raw against their MANIFEST.tsv: what is read, every date copy a shift
// moves (and none it must leave), shifting back, and ExifTool's reading of the shifted file.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "metadata/exif_reader.h"
#include "metadata/quicktime_dates.h"
#include "metadata/timestamp_writer.h"
#include "tests/metadata/format_samples.h"
#include "tests/support/testutil.h"

namespace kavelora::test {
namespace {

std::string rawDir() {
    const std::string dir = std::string(KAVELORA_SAMPLES_DIR) + "/raw";
    return exists(dir + "/MANIFEST.tsv") ? dir : std::string();
}

std::vector<std::string> split(const std::string& line, char sep) {
    std::vector<std::string> cells;
    std::size_t from = 0;
    for (std::size_t at; (at = line.find(sep, from)) != std::string::npos; from = at + 1) cells.push_back(line.substr(from, at - from));
    cells.push_back(line.substr(from));
    return cells;
}

const ManifestRow* rawRow(const std::string& file) {
    static const std::vector<ManifestRow> rows = [] {
        std::vector<ManifestRow> out;
        if (rawDir().empty()) return out;
        std::ifstream in(rawDir() + "/MANIFEST.tsv");
        std::string line;
        std::getline(in, line);
        const auto header = split(line, '\t');
        while (std::getline(in, line)) {
            const auto cells = split(line, '\t');
            ManifestRow row;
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
    std::map<std::int64_t, std::size_t> out;
    if (list.empty()) return out;
    for (const std::string& p : split(list, ';')) {
        const auto at = p.rfind('@'), slash = p.find('/', p.rfind('@'));
        out[std::stoll(p.substr(at + 1, slash - at - 1))] = std::stoul(p.substr(slash + 1));
    }
    return out;
}

std::string shifted(const std::string& stored, int seconds) {
    const auto t = timestampSeconds(stored.size() > 19 ? stored.substr(stored.size() - 19) : stored);
    return t ? timestampText(*t + seconds) : std::string();
}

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
    EXPECT_EQ(meta.fields.DateTimeOriginal.substr(1), row->at("date_time_original"));
    EXPECT_EQ(meta.has(ExifDigitized), !row->at("create_date").empty());
    if (meta.has(ExifDigitized)) EXPECT_EQ(meta.fields.DateTimeDigitized.substr(1), row->at("create_date"));

    // The places a shift writes are exactly those the manifest lists.
    std::set<std::int64_t> slots;
    for (const DateSlot& s : meta.dateSlots) slots.insert(s.offset);
    std::set<std::int64_t> expected;
    for (const auto& [offset, size] : positions(row->at("shift_positions"))) expected.insert(offset);
    EXPECT_EQ(slots, expected);
}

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
    ASSERT_EQ(after.size(), original.size());
    const auto moves = positions(row->at("shift_positions"));
    std::vector<std::pair<std::int64_t, std::size_t>> ranges(moves.begin(), moves.end());
    EXPECT_TRUE(differOnlyIn(original, after, ranges));
    for (const auto& [offset, size] : moves) {
        EXPECT_NE(original.substr(static_cast<std::size_t>(offset), size), after.substr(static_cast<std::size_t>(offset), size))
            << "unchanged at " << offset;
    }

    // ExifTool reads the new capture time, and nothing new to warn about.
    const bool crw = row->at("type") == "crw";
    const std::string tag = crw ? "CanonRaw:DateTimeOriginal" : "ExifIFD:DateTimeOriginal";
    const auto dates = exiftoolDates(path, {tag});
    ASSERT_TRUE(dates.count(tag)) << "ExifTool shows no " << tag;
    EXPECT_EQ(dates.at(tag), oneHourLater(row->at("date_time_original")));
    EXPECT_EQ(warnings(path), warnedBefore);

    const WriteResult back = shiftBy(path, -3600);
    ASSERT_TRUE(back.ok) << back.error;
    EXPECT_TRUE(readBytes(path) == original) << "shifting back does not give the original bytes";
}

INSTANTIATE_TEST_SUITE_P(Raw, RawSamples,
                         ::testing::Values("canon_eos1ds_mark3_head.CR2", "canon_eos300d.CRW", "canon_eos350d.CR2",
                                           "canon_eos350d_converted.dng", "canon_eos_m50.CR3",
                                           "canon_eos_r6_pruned.CR3", "fujifilm_s5pro.RAF", "iphone_12_pro.DNG",
                                           "nikon_d70.NEF", "panasonic_dmc-lx3.RW2", "sony_zv-e10_head.ARW"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
}  // namespace kavelora::test

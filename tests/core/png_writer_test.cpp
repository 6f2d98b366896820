// The thumbnail PNG writer checked by zlib, an independent reader: every stream inflates to exactly
// its input, whatever the spread of byte values, and the file's chunks carry good CRCs and the texts.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "core/png_writer.h"
#include "core/thumbnail_cache.h"

namespace kavelora {
namespace {

std::string inflated(const std::string& stream, std::size_t size) {
    std::string out(size + 16, '\0');
    uLongf length = static_cast<uLongf>(out.size());
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(stream.data()),
                   static_cast<uLong>(stream.size())) != Z_OK)
        return "(not inflated)";
    out.resize(length);
    return out;
}

// Counts 1, 2, 4, ... 2^19: with the end of the block (counted once) the plain Huffman tree is a chain
// 21 deep, beyond deflate's 15 bits.
std::string doublingCounts() {
    std::string bytes;
    for (int symbol = 0; symbol < 20; ++symbol) bytes.append(std::size_t(1) << symbol, char(symbol * 11));
    return bytes;
}

std::string everyByte(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t x = 12345;
    for (char& c : bytes) c = char((x = x * 1103515245u + 12345u) >> 23);
    return bytes;
}

struct StreamCase {
    const char* name;
    std::string data;
};

class ZlibLiteralsTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(ZlibLiteralsTest, InflatesToItsInput) {
    const std::string& data = GetParam().data;
    EXPECT_EQ(inflated(zlibLiterals(data), data.size()), data);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, ZlibLiteralsTest,
    ::testing::Values(StreamCase{"empty", ""}, StreamCase{"one_byte", "x"},
                      StreamCase{"one_value_repeated", std::string(70000, '\0')},
                      StreamCase{"every_byte_value", everyByte(100000)},
                      StreamCase{"counts_deeper_than_15_bits", doublingCounts()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PngFromRows, ChunksTextsAndPixelData) {
    // 3 x 2 RGB: the filtered rows are the filter byte 4 and each byte less its Paeth prediction.
    const std::vector<std::uint8_t> rows[2] = {{10, 20, 30, 11, 22, 33, 12, 24, 36}, {10, 20, 30, 10, 20, 30, 0, 0, 0}};
    const std::string png =
        pngFromRows(3, 2, 3, [&](std::uint32_t y) { return rows[y].data(); }, {{"Thumb::URI", "file:///a.jpg"}, {"Thumb::MTime", "5"}});
    ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    std::vector<std::string> types;
    std::string idat;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const auto byte = [&](std::size_t i) { return std::uint32_t(static_cast<unsigned char>(png[i])); };
        const std::uint32_t length = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
        ASSERT_LE(at + 12 + length, png.size());
        const std::string body = png.substr(at + 4, 4 + length);
        const std::uint32_t crc = byte(at + 8 + length) << 24 | byte(at + 9 + length) << 16 |
                                  byte(at + 10 + length) << 8 | byte(at + 11 + length);
        EXPECT_EQ(crc, crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))) << body.substr(0, 4);
        types.push_back(body.substr(0, 4));
        if (types.back() == "IHDR") {
            EXPECT_EQ(body.substr(4), std::string("\0\0\0\3\0\0\0\2\x08\x02\0\0\0", 13));
        }
        if (types.back() == "IDAT") idat = body.substr(4);
        at += 12 + length;
    }
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "tEXt", "tEXt", "IDAT", "IEND"}));
    const auto texts = readPngTexts(png);
    ASSERT_TRUE(texts);
    EXPECT_EQ(texts->at("Thumb::URI"), "file:///a.jpg");
    EXPECT_EQ(texts->at("Thumb::MTime"), "5");
    // Row 0 has nothing above: each byte less its left neighbour. In row 1 the second pixel is
    // predicted from above, the third from above-left.
    const std::string filtered{4, 10, 20, 30, 1, 2, 3, 1, 2, 3, 4, 0, 0, 0, char(-1), char(-2), char(-3), char(-11), char(-22), char(-33)};
    EXPECT_EQ(inflated(idat, filtered.size()), filtered);
}

TEST(PngFromRows, RefusesWhatItCannotWrite) {
    const std::uint8_t pixel[4] = {};
    const auto row = [&](std::uint32_t) { return pixel; };
    EXPECT_TRUE(pngFromRows(0, 1, 3, row).empty());
    EXPECT_TRUE(pngFromRows(1, 0, 3, row).empty());
    EXPECT_TRUE(pngFromRows(1, 1, 2, row).empty());
    EXPECT_FALSE(pngFromRows(1, 1, 4, row).empty());
}

}  // namespace
}  // namespace kavelora

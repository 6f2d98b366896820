// The remark line from the stored UserComment (byte before the value, 8-byte code, text), as UTF-8.
#include <gtest/gtest.h>

#include "metadata/remark_text.h"

namespace kavelora::test {
namespace {

struct RemarkCase {
    const char* name;
    // The 8 bytes after the leading byte are the character code; the rest is the text.
    std::string stored;  // as the reader stores it: one byte before the value, then the value
    std::string shown;
};

class RemarkText : public testing::TestWithParam<RemarkCase> {};

TEST_P(RemarkText, AsTheWindowShowsIt) { EXPECT_EQ(remarkText(GetParam().stored), GetParam().shown); }

// std::string(code, 8) copies exactly 8 bytes, embedded NULs included, so codes like "ASCII\0\0\0"
// keep their full width.
std::string stored(const char* code, std::string body) { return std::string(1, '\0') + std::string(code, 8) + body; }

// Rules shown: trailing blanks and inner NULs are dropped, a Latin-1 byte becomes UTF-8, UNICODE
// text is read in either byte order, a lone surrogate becomes U+FFFD, an odd last byte is dropped,
// and input shorter than the code gives "".
const RemarkCase Cases[] = {
    {"AsciiWithTrailingBlanks", stored("ASCII\0\0\0", "Beach   "), "Beach"},
    {"CanonBlank", stored("\0\0\0\0\0\0\0\0", std::string(264, '\0')), ""},
    {"Latin1HighByte", stored("ASCII\0\0\0", "Caf\xE9"), "Caf\xC3\xA9"},
    {"NulsInsideDropped", stored("ASCII\0\0\0", std::string("a\0b", 3)), "ab"},
    {"UnicodeLittleEndian", stored("UNICODE\0", std::string("H\0i\0\0\0", 6)), "Hi"},
    {"UnicodeBigEndian", stored("UNICODE\0", std::string("\0H\0i\0\0", 6)), "Hi"},
    {"UnicodeBeyondLatin", stored("UNICODE\0", std::string("\xAC\x20 \0", 4)), "\xE2\x82\xAC"},
    {"UnicodeSurrogatePair", stored("UNICODE\0", std::string("A\0\x3D\xD8\x00\xDE" "B\0", 8)), "A\xF0\x9F\x98\x80" "B"},
    {"UnicodeLoneSurrogate", stored("UNICODE\0", std::string("\x00\xDCx\0", 4)), "\xEF\xBF\xBDx"},
    {"UnicodeOddByteDropped", stored("UNICODE\0", std::string("A\0B", 3)), "A"},
    {"CodeOnly", stored("ASCII\0\0\0", ""), ""},
    {"ShorterThanCode", std::string("\0ASC", 4), ""},
};

INSTANTIATE_TEST_SUITE_P(Codes, RemarkText, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<RemarkCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kavelora::test

/*
 * Turns a stored UserComment into UTF-8 display text: remarkText splits off the leading byte and
 * the 8-byte code, then either decodes the body as UCS-2 through fromUcs2 or widens each byte, and
 * appendUtf8 encodes every resulting code point.
 */
#include "metadata/remark_text.h"

#include <vector>

namespace kavelora {

namespace {

// Picks 1 to 4 bytes by the code point's range; e.g. U+00E9 becomes 0xC3 0xA9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string fromUcs2(std::string_view body) {
    // Counts zero bytes at even and odd positions; "A" stored as 00 41 adds to zeroHigh. A tie
    // reads little-endian, and an odd last byte is ignored.
    int zeroHigh = 0, zeroLow = 0;
    for (std::size_t i = 0; i + 1 < body.size(); i += 2) {
        zeroHigh += body[i] == '\0';
        zeroLow += body[i + 1] == '\0';
    }
    const bool bigEndian = zeroHigh > zeroLow;
    std::vector<char16_t> units;
    for (std::size_t i = 0; i + 1 < body.size(); i += 2) {
        const auto a = static_cast<unsigned char>(body[i]);
        const auto b = static_cast<unsigned char>(body[i + 1]);
        const auto unit = static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
        // Zero units are dropped here, before surrogates are paired.
        if (unit != 0) units.push_back(unit);
    }
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // A high then low surrogate combine; e.g. D83D DE00 gives U+1F600.
            appendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

}  // namespace

std::string remarkText(std::string_view userComment) {
    // Byte 0 is the byte before the value, bytes 1 to 8 the code, so nine bytes or fewer leave no
    // text.
    if (userComment.size() <= 9) return {};
    const std::string_view code = userComment.substr(1, 8);
    const std::string_view body = userComment.substr(9);
    std::string text;
    if (code.substr(0, 7) == "UNICODE") {
        text = fromUcs2(body);
    } else {
        // Each byte is taken as a Latin-1 code point.
        for (char c : body)
            if (c != '\0') appendUtf8(text, static_cast<unsigned char>(c));
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace kavelora

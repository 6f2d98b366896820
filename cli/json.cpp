/*
 * Builds JSON string literals from byte strings: both encoders wrap the text in quotes and send
 * quotes, backslashes and bytes below 0x20 through one escaper, and differ only in what they do
 * with bytes of 0x80 and above.
 */
#include "cli/json.h"

#include <cstdio>

namespace kavelora::cli {

namespace {

void appendEscaped(std::string& out, unsigned char c) {
    switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default: {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", c);
        out += buf;
    }
    }
}

}  // namespace

std::string jsonText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (unsigned char c : utf8) {
        if (c < 0x20 || c == '"' || c == '\\') {
            appendEscaped(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    return out;
}

std::string jsonString(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (unsigned char c : text) {
        if (c < 0x20 || c == '"' || c == '\\') {
            appendEscaped(out, c);
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Byte value as a code point (U+0080..U+00FF), encoded as UTF-8.
            out += static_cast<char>(0xC0 | (c >> 6));
            // Example: byte 0xE9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9, the UTF-8 form of
            // U+00E9.
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    out += '"';
    return out;
}

}  // namespace kavelora::cli

// JSON text for the command-line tool. Texts from files are bytes; each byte is written as the code
// point of the same value, so a script sees exactly what was read.
#pragma once

#include <string>
#include <string_view>

namespace kavelora::cli {

// A JSON string literal, quotes included, for the bytes of text.
std::string jsonString(std::string_view text);

// A JSON string literal for text that is UTF-8 already (the remark): its bytes stay as they are, only
// quotes, backslashes and control characters are escaped.
std::string jsonText(std::string_view utf8);

}  // namespace kavelora::cli

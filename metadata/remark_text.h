// The remark as the window shows it, from the stored UserComment.
#pragma once

#include <string>
#include <string_view>

namespace kavelora {

// The stored UserComment is the byte before the value, then the value: an 8-byte character code and
// the text.
//   "UNICODE\0"  UCS-2 in the file's byte order, which shows in where the zero bytes of Latin letters
//                fall (more zeros in the first byte of each pair: big-endian)
//   any other    one byte one character (Latin-1)
// NULs and trailing blanks are dropped. Returns UTF-8; a lone surrogate becomes U+FFFD. Empty when the
// value holds no more than its code.
std::string remarkText(std::string_view userComment);

}  // namespace kavelora

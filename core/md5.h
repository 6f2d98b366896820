// MD5 (RFC 1321). Used only to name cached thumbnails, as the freedesktop thumbnail cache asks; it is
// no protection against anyone.
#pragma once

#include <string>
#include <string_view>

namespace kavelora {

// The digest of bytes as 32 lower-case hex digits.
std::string md5Hex(std::string_view bytes);

}  // namespace kavelora

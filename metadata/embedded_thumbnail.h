// The small JPEG that a camera stores beside the picture in the Exif block (IFD1's
// JPEGInterchangeFormat and JPEGInterchangeFormatLength): a thumbnail that costs a few kilobytes to read
// instead of decoding the whole picture.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "metadata/byte_source.h"

namespace kavelora {

struct EmbeddedThumbnail {
    std::uint64_t offset = 0;  // file offset of the thumbnail's first byte (FF D8)
    std::uint32_t length = 0;
};

// Where the Exif thumbnail of a JPEG lies; nothing when the file is no JPEG, has no Exif block or no
// thumbnail, or when the thumbnail would reach outside the Exif segment.
std::optional<EmbeddedThumbnail> findExifThumbnail(ByteSource& src);

// The thumbnail's bytes, read from the file at path; empty when it has none.
std::string readExifThumbnail(const std::string& path);

}  // namespace kavelora

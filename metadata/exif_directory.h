// The Exif structure that every container carries in the same form: a TIFF header ("II" or "MM", 42,
// the offset of IFD0), IFD0, the Exif directory its pointer names, and IFD1 with the Exif directory some
// cameras hang from it. Shared by the JPEG, HEIF, WebP, PNG and TIFF readers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "metadata/byte_source.h"
#include "metadata/photo_metadata.h"

namespace kavelora {

// Reads the Exif structure whose TIFF header starts at block[tiffStart]; block[0] lies at file offset
// blockFileOffset. Fills meta.found, meta.fields and meta.dateSlots (every copy of each date that holds
// the same value as the first one found). Offsets inside the structure count from the TIFF header;
// nothing is read outside block. Damage (offsets or counts out of range, a directory visited twice)
// ends the scan keeping what was found.
void scanExifStructure(Bytes block, std::size_t tiffStart, std::uint64_t blockFileOffset, PhotoMetadata& meta);

}  // namespace kavelora

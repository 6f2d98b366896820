// The Exif structure that every container carries in the same form: a TIFF header ("II" or "MM", 42,
// the offset of IFD0), IFD0, the Exif directory its pointer names, and IFD1 with the Exif directory some
// cameras hang from it. Shared by the JPEG, HEIF, WebP, PNG and TIFF readers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "metadata/byte_source.h"
#include "metadata/photo_metadata.h"

namespace kavelora {

// What a raw file's IFD0 says beyond the photo's fields: what tells the raw types apart and where the
// blocks lie that carry further date copies. Offsets count from the start of the block.
struct RawDirectoryFacts {
    bool dngVersion = false;     // tag 0xC612
    bool subDirectories = false; // tag 0x014A (the raw picture's own directories)
    std::uint64_t xmpOffset = 0, xmpSize = 0;          // tag 0x02BC, the XMP packet; size 0 when absent
    std::uint64_t previewOffset = 0, previewSize = 0;  // tag 0x002E, a JPEG preview with its own Exif
};

// Reads the Exif structure whose TIFF header starts at block[tiffStart]; block[0] lies at file offset
// blockFileOffset. Fills meta.found, meta.fields and meta.dateSlots (every copy of each date that holds
// the same value as the shown one, and ModifyDate where it holds the shown original date). With
// copiesOnly the structure is a second one of the same photo (an embedded preview's, a CR3's further
// block): it only adds the date copies of the dates already shown. Offsets inside the structure count
// from the TIFF header; nothing is read outside block. Damage (offsets or counts out of range, a
// directory visited twice) ends the scan keeping what was found. facts, when given, receives what IFD0
// says of a raw file.
void scanExifStructure(Bytes block, std::size_t tiffStart, std::uint64_t blockFileOffset, PhotoMetadata& meta,
                       bool copiesOnly = false, RawDirectoryFacts* facts = nullptr);

}  // namespace kavelora

// The Exif reader: maker, model, both capture timestamps, the user comment and the pixel sizes of a
// JPEG file, with the file offsets of the values the writer may put back.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/declararties.h"

namespace kavelora {

// Reads the file at path into s.ExifFound and s.ExifFields. Clears the eight flags first; members of
// ExifFields keep earlier values until this file overwrites them. Never changes the file.
// Returns false only when the file could not be opened or read at all (the flags are then clear).
bool readExif(Declararties& s, const std::string& path);

// The same on bytes already in memory (the fuzz targets and tests use it). path is recorded as the
// file the located values belong to.
void readExifBytes(std::span<const std::uint8_t> bytes, std::array<bool, 8>& found, ExifFieldsRecord& fields,
                   const std::string& path = {});

// Reverses text in place and returns it.
std::string& reverseText(std::string& text);

// The number formed by the first four characters of text, most significant first.
std::uint32_t bigEndianValue(std::string_view text);

}  // namespace kavelora

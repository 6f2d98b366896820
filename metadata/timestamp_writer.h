// Writing changed timestamps back into a photo in place, after a ".old" backup copy.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/declararties.h"

namespace kavelora {

// Writes the found fields of s.ExifFields (comment, original, digitised) into the file: with an empty
// target into s.CurrentPhotoPath itself after the backup copy (when s.BackupCopy is on and no export is
// running), and sets target to that path; with a target, into a fresh copy of CurrentPhotoPath there.
// A field is written only where the reader located its value out of line in that very file, never
// more bytes than the value holds before its NUL and never past the file's end; a failed backup copy
// means nothing is written. Returns true when everything that was to be written was written.
bool writeTimestamps(Declararties& s, std::string& target);

// Writes text without its first character so that its second character lands at offset position.
// Writes no more than maxBytes bytes and nothing past the file's end. Returns true when all was written.
bool writeFieldAt(const std::string& path, std::string_view text, std::int64_t position, std::uint32_t maxBytes);

// Copies a file byte for byte (replacing dest) with one copy call of the operating system.
bool copyFile(const std::string& source, const std::string& dest);

}  // namespace kavelora

// Reading a photo's metadata: maker, model, both capture timestamps, the user comment and the pixel
// sizes, with every place a write of the dates must change and the identity of the file read.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "metadata/byte_source.h"
#include "metadata/photo_metadata.h"

namespace kavelora {

// Reads the file at path. Never changes the file and never waits on one that is not a regular file.
// readable is false when the file could not be opened or read at all (no field is then found). The
// sidecars found beside a file of a known type are read with it.
PhotoMetadata readExif(const std::string& path);

// The same from a file already open for reading.
PhotoMetadata readExifFrom(int fd, const std::string& path);

// The same on bytes already in memory (the fuzz targets and tests use it); path is recorded as given.
PhotoMetadata readExifBytes(Bytes bytes, const std::string& path = {});

// The names a sidecar of the photo at path may have: "path.xmp" (and ".XMP"), and for a raw file the
// path with its extension replaced by ".xmp" (and ".XMP").
std::vector<std::string> sidecarCandidates(const std::string& path, FileType type);

// The XMP file at path as a sidecar of photo: its date slots move by as much as photo's shown dates.
Sidecar readSidecar(const std::string& path, const PhotoMetadata& photo);

// The file's identity now; size -1 when it cannot be looked at.
FileIdentity fileIdentity(const std::string& path);

// Reverses text in place and returns it.
std::string& reverseText(std::string& text);

// The number formed by the first four characters of text, most significant first.
std::uint32_t bigEndianValue(std::string_view text);

}  // namespace kavelora

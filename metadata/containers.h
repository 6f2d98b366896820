// The readers of the containers beside JPEG. Each takes the file's bytes through a ByteSource, finds the
// metadata the container carries and fills meta as the JPEG reader does (type, found, fields, dateSlots,
// checksums). Every box, chunk and count is checked against what is left of the data; damage ends the
// scan keeping what was found.
#pragma once

#include "metadata/byte_source.h"
#include "metadata/photo_metadata.h"

namespace kavelora {

// The container a file's first bytes announce (at least 16 bytes given where the file has them).
FileType sniffFileType(Bytes head);

void readJpegContainer(ByteSource& src, PhotoMetadata& meta);
void readHeifContainer(ByteSource& src, PhotoMetadata& meta);       // .heic .heif .avif
void readWebpContainer(ByteSource& src, PhotoMetadata& meta);       // RIFF "WEBP", chunk "EXIF"
void readPngContainer(ByteSource& src, PhotoMetadata& meta);        // chunk "eXIf"
void readTiffContainer(ByteSource& src, PhotoMetadata& meta);       // the file is the Exif structure
void readQuickTimeContainer(ByteSource& src, PhotoMetadata& meta);  // .mp4 .mov .m4v .3gp

}  // namespace kavelora

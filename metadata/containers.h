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
void readTiffContainer(ByteSource& src, PhotoMetadata& meta);       // the file is the Exif structure,
                                                                    // also CR2 NEF ARW DNG ORF RW2 PEF
void readQuickTimeContainer(ByteSource& src, PhotoMetadata& meta);  // .mp4 .mov .m4v .3gp
void readCr3Container(ByteSource& src, PhotoMetadata& meta);        // ISO boxes, Exif in Canon's CMT boxes
void readCrwContainer(ByteSource& src, PhotoMetadata& meta);        // CIFF heaps
void readRafContainer(ByteSource& src, PhotoMetadata& meta);        // RAF header, Exif in its JPEG

// The JPEG image at [start, end) of src: its Exif (see scanExifStructure for copiesOnly), then the
// copies of the dates in its XMP and IPTC segments.
void scanJpegImage(ByteSource& src, std::uint64_t start, std::uint64_t end, PhotoMetadata& meta, bool copiesOnly);

// The IPTC records of a Photoshop resource block (an APP13 segment's data after "Photoshop 3.0" 00) at
// [at, at + size): date slots for DateCreated/TimeCreated and DigitalCreationDate/Time.
void addIptcSlots(ByteSource& src, std::uint64_t at, std::uint32_t size, PhotoMetadata& meta);

}  // namespace kavelora

// What every container's fuzz target checks on arbitrary bytes: the reader names its type, every date
// slot and checksum lies inside the data and holds the bytes it read, a found date is a 19-character
// timestamp, and the patches of a date change touch nothing outside the slots and checksums.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "metadata/byte_source.h"
#include "metadata/containers.h"
#include "metadata/date_slots.h"

namespace kavelora {

inline bool insideOf(std::string_view file, std::int64_t offset, std::uint64_t size) {
    return offset >= 0 && static_cast<std::uint64_t>(offset) <= file.size() && size <= file.size() - static_cast<std::uint64_t>(offset);
}

template <typename Reader>
void fuzzContainer(const std::uint8_t* data, std::size_t size, FileType type, Reader read) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    MemorySource src(Bytes(data, size));
    PhotoMetadata meta;
    read(src, meta);
    // The TIFF reader names the raw types built on TIFF by what IFD0 says.
    const bool tiffFamily = type == FileType::Tiff && (meta.type == FileType::Cr2 || meta.type == FileType::Nef ||
                                                       meta.type == FileType::Arw || meta.type == FileType::Dng ||
                                                       meta.type == FileType::Orf || meta.type == FileType::Rw2 ||
                                                       meta.type == FileType::Pef);
    FUZZ_CHECK(meta.type == type || tiffFamily);
    FUZZ_CHECK(!meta.has(ExifJpeg));
    for (int field : {ExifOriginal, ExifDigitized}) {
        if (!meta.has(static_cast<ExifFlag>(field))) continue;
        const std::string& text = field == ExifOriginal ? meta.fields.DateTimeOriginal : meta.fields.DateTimeDigitized;
        FUZZ_CHECK(text.size() == 20);
    }
    for (const DateSlot& s : meta.dateSlots) {
        FUZZ_CHECK(insideOf(file, s.offset, s.size));
        FUZZ_CHECK(file.substr(static_cast<std::size_t>(s.offset), s.size) == s.old);
        FUZZ_CHECK(meta.has(static_cast<ExifFlag>(s.field)));
    }
    for (const ChecksumChunk& c : meta.checksums) {
        FUZZ_CHECK(insideOf(file, c.start, c.length) && insideOf(file, c.crcOffset, 4));
        FUZZ_CHECK(file.substr(static_cast<std::size_t>(c.start), c.length) == c.bytes);
    }

    // A change of both dates: every patch replaces bytes of a slot or a checksum with as many bytes.
    TimestampChange change{"2001:02:03 04:05:06", "2001:02:03 04:05:07"};
    std::string why;
    for (const BytePatch& p : datePatches(meta, change, why)) {
        FUZZ_CHECK(p.old.size() == p.bytes.size() && insideOf(file, p.offset, p.old.size()));
        FUZZ_CHECK(file.substr(static_cast<std::size_t>(p.offset), p.old.size()) == p.old);
        bool covered = false;
        for (const DateSlot& s : meta.dateSlots)
            covered = covered || (p.offset >= s.offset && p.offset + static_cast<std::int64_t>(p.old.size()) <= s.offset + s.size);
        for (const ChecksumChunk& c : meta.checksums) covered = covered || (p.offset == c.crcOffset && p.old.size() == 4);
        FUZZ_CHECK(covered);
    }
}

}  // namespace kavelora

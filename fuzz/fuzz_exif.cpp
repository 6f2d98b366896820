// The Exif reader on arbitrary file bytes, from memory and from a file: every located value and every
// place of a date lies inside the file, a found date's 19 bytes are the bytes at its position, both ways
// of reading agree, and the writer then changes no byte outside the places of the dates (and a checksum
// over them) and never the file's length.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "metadata/exif_reader.h"
#include "metadata/timestamp_writer.h"

using namespace kavelora;

namespace {

std::string photoPath;

void removePhoto() { ::unlink(photoPath.c_str()); }

void checkDate(bool found, const std::string& text, std::int32_t pos, const FieldLocation& loc, std::string_view file) {
    if (!found) return;
    FUZZ_CHECK(text.size() == 20);
    FUZZ_CHECK(loc.OutOfLine && loc.Size >= 19);
    FUZZ_CHECK(loc.Offset >= 0 && loc.Offset == pos);
    FUZZ_CHECK(static_cast<std::uint64_t>(loc.Offset) + loc.Size <= file.size());
    // The stored form's leading byte is the byte before the value, or a blank where the value opens
    // the metadata block (a TIFF file's first bytes, say).
    FUZZ_CHECK(text[0] == ' ' || (pos >= 1 && text[0] == file[static_cast<std::size_t>(pos) - 1]));
    FUZZ_CHECK(text.compare(1, 19, file.substr(static_cast<std::size_t>(pos), 19)) == 0);
}

bool sameFields(const ExifFieldsRecord& a, const ExifFieldsRecord& b, const std::array<bool, 8>& found) {
    bool same = true;
    if (found[ExifOriginal]) same = same && a.DateTimeOriginal == b.DateTimeOriginal && a.DateTimeOriginalPos == b.DateTimeOriginalPos;
    if (found[ExifDigitized]) same = same && a.DateTimeDigitized == b.DateTimeDigitized && a.DateTimeDigitizedPos == b.DateTimeDigitizedPos;
    if (found[ExifComment]) same = same && a.UserComment == b.UserComment && a.UserCommentLoc.Offset == b.UserCommentLoc.Offset;
    if (found[ExifMake]) same = same && a.Make == b.Make;
    if (found[ExifModel]) same = same && a.Model == b.Model;
    if (found[ExifWidth]) same = same && a.PixelXDimension == b.PixelXDimension;
    if (found[ExifHeight]) same = same && a.PixelYDimension == b.PixelYDimension;
    return same;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The folder the runner gives, else a memory-backed one: files are written and read on every run.
    const char* given = std::getenv("KAVELORA_FUZZ_TMP");
    const char* folder = given && *given ? given : ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    photoPath = std::string(folder) + "/kavelora-fuzz-exif-" + std::to_string(::getpid()) + ".jpg";
    std::atexit(removePhoto);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const PhotoMetadata meta = readExifBytes(std::span<const std::uint8_t>(data, size), photoPath);
    const auto& found = meta.found;
    const ExifFieldsRecord& f = meta.fields;
    FUZZ_CHECK(meta.readable && meta.path == photoPath);

    const bool jpeg = size >= 2 && data[0] == 0xFF && data[1] == 0xD8;
    FUZZ_CHECK(found[ExifJpeg] == jpeg);
    if (meta.type == FileType::Unknown)
        for (bool flag : found) FUZZ_CHECK(!flag);
    checkDate(found[ExifOriginal], f.DateTimeOriginal, f.DateTimeOriginalPos, f.DateTimeOriginalLoc, file);
    checkDate(found[ExifDigitized], f.DateTimeDigitized, f.DateTimeDigitizedPos, f.DateTimeDigitizedLoc, file);
    if (found[ExifComment] && f.UserCommentLoc.OutOfLine) {
        const FieldLocation& loc = f.UserCommentLoc;
        FUZZ_CHECK(loc.Offset >= 0 && static_cast<std::uint64_t>(loc.Offset) + loc.Size <= size);
        FUZZ_CHECK(f.UserComment.size() <= loc.Size);
        // The byte before the value leads, or a blank where the value opens the metadata block.
        const auto at = static_cast<std::size_t>(loc.Offset);
        if (at >= 1 && f.UserComment[0] == file[at - 1]) {
            FUZZ_CHECK(file.substr(at - 1, f.UserComment.size()) == f.UserComment);
        } else {
            FUZZ_CHECK(f.UserComment[0] == ' ');
            FUZZ_CHECK(file.substr(at, f.UserComment.size() - 1) == f.UserComment.substr(1));
        }
    }
    for (const std::string* number : {&f.PixelXDimension, &f.PixelYDimension}) {
        if (number == &f.PixelXDimension ? !found[ExifWidth] : !found[ExifHeight]) continue;
        FUZZ_CHECK(!number->empty() && number->size() <= 10);
        for (char c : *number) FUZZ_CHECK(c >= '0' && c <= '9');
    }
    FUZZ_CHECK(f.Make.size() <= size && f.Model.size() <= size && f.UserComment.size() <= size);
    // Every place a write would change lies inside the file and holds the bytes recorded for it; a
    // found date has at least one.
    for (const DateSlot& slot : meta.dateSlots) {
        FUZZ_CHECK(slot.field == ExifOriginal || slot.field == ExifDigitized);
        FUZZ_CHECK(found[static_cast<std::size_t>(slot.field)]);
        FUZZ_CHECK(slot.offset >= 0 && static_cast<std::uint64_t>(slot.offset) + slot.size <= size);
        FUZZ_CHECK(slot.old.size() == slot.size);
        FUZZ_CHECK(file.substr(static_cast<std::size_t>(slot.offset), slot.size) == slot.old);
    }
    for (const ChecksumChunk& chunk : meta.checksums)
        FUZZ_CHECK(chunk.crcOffset >= 0 && static_cast<std::uint64_t>(chunk.crcOffset) + 4 <= size);

    // The same bytes as a file.
    if (std::FILE* out = std::fopen(photoPath.c_str(), "wb")) {
        std::fwrite(file.data(), 1, size, out);
        std::fclose(out);
    }
    const PhotoMetadata read = readExif(photoPath);
    FUZZ_CHECK(read.readable);
    FUZZ_CHECK(read.found == found && read.type == meta.type);
    FUZZ_CHECK(sameFields(read.fields, f, found));
    FUZZ_CHECK(read.dateSlots.size() == meta.dateSlots.size());
    for (std::size_t i = 0; i < read.dateSlots.size(); ++i)
        FUZZ_CHECK(read.dateSlots[i].offset == meta.dateSlots[i].offset && read.dateSlots[i].old == meta.dateSlots[i].old);

    // Writing new dates in place changes only the places of the dates (and a checksum over them).
    if (!found[ExifOriginal] && !found[ExifDigitized]) return 0;
    const std::string newTime = "1999:12:31 23:59:58";
    WriteOptions options;
    options.backup = false;
    const WriteResult written = writeTimestamps(photoPath, read, TimestampChange{newTime, newTime}, options);
    const std::string after = readAll(photoPath);
    FUZZ_CHECK(after.size() == size);
    std::vector<bool> mayChange(size, false);
    for (const DateSlot& slot : read.dateSlots)
        for (std::uint32_t i = 0; i < slot.size; ++i) mayChange[static_cast<std::size_t>(slot.offset) + i] = true;
    for (const ChecksumChunk& chunk : read.checksums)
        for (int i = 0; i < 4; ++i) mayChange[static_cast<std::size_t>(chunk.crcOffset) + i] = true;
    for (std::size_t i = 0; i < size; ++i)
        if (!mayChange[i]) FUZZ_CHECK(after[i] == file[i]);
    if (written.ok && found[ExifDigitized])
        FUZZ_CHECK(after.compare(static_cast<std::size_t>(f.DateTimeDigitizedPos), 19, newTime) == 0);
    if (written.ok && found[ExifOriginal])
        FUZZ_CHECK(after.compare(static_cast<std::size_t>(f.DateTimeOriginalPos), 19, newTime) == 0);
    return 0;
}

// The Exif reader on arbitrary file bytes, from memory and from a file: every located value lies inside
// the file, a found date's 19 bytes are the bytes at its position, both ways of reading agree, and the
// writer then changes no byte outside the two dates' values and never the file's length.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "core/declararties.h"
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
    FUZZ_CHECK(loc.Offset >= 1 && loc.Offset == pos);
    FUZZ_CHECK(static_cast<std::uint64_t>(loc.Offset) + loc.Size <= file.size());
    FUZZ_CHECK(text[0] == file[static_cast<std::size_t>(pos) - 1]);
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
    std::array<bool, 8> found{};
    ExifFieldsRecord f;
    readExifBytes(std::span<const std::uint8_t>(data, size), found, f, photoPath);

    const bool jpeg = size >= 2 && data[0] == 0xFF && data[1] == 0xD8;
    FUZZ_CHECK(found[ExifJpeg] == jpeg);
    if (!jpeg)
        for (bool flag : found) FUZZ_CHECK(!flag);
    checkDate(found[ExifOriginal], f.DateTimeOriginal, f.DateTimeOriginalPos, f.DateTimeOriginalLoc, file);
    checkDate(found[ExifDigitized], f.DateTimeDigitized, f.DateTimeDigitizedPos, f.DateTimeDigitizedLoc, file);
    if (found[ExifComment] && f.UserCommentLoc.OutOfLine) {
        const FieldLocation& loc = f.UserCommentLoc;
        FUZZ_CHECK(loc.Offset >= 1 && static_cast<std::uint64_t>(loc.Offset) + loc.Size <= size);
        FUZZ_CHECK(f.UserComment.size() <= loc.Size);
        FUZZ_CHECK(file.substr(static_cast<std::size_t>(loc.Offset) - 1, f.UserComment.size()) == f.UserComment);
    }
    for (const std::string* number : {&f.PixelXDimension, &f.PixelYDimension}) {
        if (number == &f.PixelXDimension ? !found[ExifWidth] : !found[ExifHeight]) continue;
        FUZZ_CHECK(!number->empty() && number->size() <= 10);
        for (char c : *number) FUZZ_CHECK(c >= '0' && c <= '9');
    }
    FUZZ_CHECK(f.Make.size() <= size && f.Model.size() <= size && f.UserComment.size() <= size);

    // The same bytes as a file.
    if (std::FILE* out = std::fopen(photoPath.c_str(), "wb")) {
        std::fwrite(file.data(), 1, size, out);
        std::fclose(out);
    }
    Declararties s;
    FUZZ_CHECK(readExif(s, photoPath));
    FUZZ_CHECK(s.ExifFound == found);
    FUZZ_CHECK(sameFields(s.ExifFields, f, found));

    // Writing new dates in place changes only their 19-byte values.
    if (!found[ExifOriginal] && !found[ExifDigitized] && !found[ExifComment]) return 0;
    const std::string newTime = "1999:12:31 23:59:58";
    s.CurrentPhotoPath = photoPath;
    s.BackupCopy = false;
    s.ExifFields.DateTimeOriginal = std::string(1, '\0') + newTime;
    s.ExifFields.DateTimeDigitized = std::string(1, '\0') + newTime;
    std::string target;
    const bool written = writeTimestamps(s, target);
    const std::string after = readAll(photoPath);
    FUZZ_CHECK(after.size() == size);
    // Compare the stretches between the date values (sorted, possibly overlapping).
    std::size_t windows[2] = {size, size};
    if (found[ExifOriginal]) windows[0] = static_cast<std::size_t>(f.DateTimeOriginalPos);
    if (found[ExifDigitized]) windows[1] = static_cast<std::size_t>(f.DateTimeDigitizedPos);
    if (windows[1] < windows[0]) std::swap(windows[0], windows[1]);
    std::size_t from = 0;
    for (std::size_t w : windows) {
        if (w > from) FUZZ_CHECK(std::memcmp(after.data() + from, file.data() + from, std::min(w, size) - from) == 0);
        from = std::max(from, std::min(w + 19, size));
    }
    if (from < size) FUZZ_CHECK(std::memcmp(after.data() + from, file.data() + from, size - from) == 0);
    if (written && found[ExifDigitized])
        FUZZ_CHECK(after.compare(static_cast<std::size_t>(f.DateTimeDigitizedPos), 19, newTime) == 0);
    return 0;
}

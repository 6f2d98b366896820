// The XMP date finder on arbitrary text, as a sidecar or a packet inside a photo gives it: every date slot
// lies inside the text and holds the bytes it read, and the patches of a date change stay inside them.
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "metadata/date_slots.h"
#include "metadata/xmp_dates.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kavelora;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    PhotoMetadata photo;
    photo.found[ExifOriginal] = photo.found[ExifDigitized] = true;
    photo.fields.DateTimeOriginal = " 2001:02:03 04:05:06";
    photo.fields.DateTimeDigitized = " 2001:02:03 04:05:06";
    std::string problem;
    addXmpSlots(text, 0, photo, photo.dateSlots, &problem);
    for (const DateSlot& s : photo.dateSlots) {
        FUZZ_CHECK(s.offset >= 0 && static_cast<std::size_t>(s.offset) + s.size <= size);
        FUZZ_CHECK(text.substr(static_cast<std::size_t>(s.offset), s.size) == s.old);
    }
    std::string why;
    for (const BytePatch& p : datePatches(photo, {"2011:12:13 14:15:16", "1999:12:31 23:59:59"}, why)) {
        bool covered = false;
        for (const DateSlot& s : photo.dateSlots)
            covered = covered || (p.offset == s.offset && p.bytes.size() == s.size);
        FUZZ_CHECK(covered);
    }
    return 0;
}

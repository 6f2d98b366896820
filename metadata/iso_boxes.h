// The box structure of ISO base media files (HEIF, AVIF, MP4, QuickTime, 3GPP), read through a
// ByteSource. A box is
//   size (4, big-endian)  type (4 characters)  [largesize (8) when size is 1]  payload
// and a size of 0 means "to the end of the enclosing box". A "full box" starts its payload with
// version (1) and flags (3).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "metadata/byte_source.h"

namespace kavelora {

struct IsoBox {
    std::uint64_t start = 0;    // file offset of the size field
    std::uint64_t payload = 0;  // file offset of the first byte after the header
    std::uint64_t end = 0;      // one past the last byte; never beyond the enclosing box
    std::uint32_t type = 0;

    bool is(std::string_view fourcc) const;
    std::uint64_t payloadSize() const { return end - payload; }
};

constexpr std::uint32_t fourcc(const char (&t)[5]) {
    return std::uint32_t(std::uint8_t(t[0])) << 24 | std::uint32_t(std::uint8_t(t[1])) << 16 |
           std::uint32_t(std::uint8_t(t[2])) << 8 | std::uint8_t(t[3]);
}

// The box whose header starts at offset, inside [offset, limit). Nothing when the header does not fit
// or the box claims more than is left of the enclosing box.
std::optional<IsoBox> readIsoBox(ByteSource& src, std::uint64_t offset, std::uint64_t limit);

// Walks the boxes that follow one another in [from, limit), calling visit(box) for each; visit returns
// false to stop. Damage ends the walk. At most MaxBoxesPerLevel boxes are visited.
inline constexpr int MaxBoxesPerLevel = 100000;
template <typename Visit>
void forEachIsoBox(ByteSource& src, std::uint64_t from, std::uint64_t limit, Visit&& visit) {
    std::uint64_t at = from;
    for (int n = 0; n < MaxBoxesPerLevel && at < limit; ++n) {
        const auto box = readIsoBox(src, at, limit);
        if (!box) return;
        if (!visit(*box)) return;
        at = box->end;
    }
}

// The first child of the given type in [from, limit).
std::optional<IsoBox> findIsoBox(ByteSource& src, std::uint64_t from, std::uint64_t limit, std::string_view type);

// An unsigned big-endian number of 0, 1, 2, 4 or 8 bytes (the sizes the item location box uses).
std::optional<std::uint64_t> readBigEndian(ByteSource& src, std::uint64_t offset, unsigned bytes);

}  // namespace kavelora

/*
 * Reads ISO box headers from a ByteSource, each bounded by its enclosing limit, and finds a box of
 * a given type among its siblings. forEachIsoBox chains headers read here by their end offsets,
 * and findIsoBox stops that walk at the first match. It also reads big-endian numbers of up to
 * eight bytes.
 */
#include "metadata/iso_boxes.h"

namespace kavelora {

bool IsoBox::is(std::string_view t) const {
    // A type text of any length other than four never matches.
    if (t.size() != 4) return false;
    // Each character is widened as an unsigned byte, so characters above 0x7F do not sign-extend;
    // this is the same packing as fourcc.
    return type == (std::uint32_t(std::uint8_t(t[0])) << 24 | std::uint32_t(std::uint8_t(t[1])) << 16 |
                    std::uint32_t(std::uint8_t(t[2])) << 8 | std::uint8_t(t[3]));
}

std::optional<IsoBox> readIsoBox(ByteSource& src, std::uint64_t offset, std::uint64_t limit) {
    limit = std::min(limit, src.size());
    // Checking offset > limit first keeps limit - offset from wrapping around.
    if (offset > limit || limit - offset < 8) return std::nullopt;
    const auto size32 = src.be32(offset);
    const auto type = src.be32(offset + 4);
    if (!size32 || !type) return std::nullopt;
    IsoBox box;
    box.start = offset;
    box.type = *type;
    std::uint64_t size = *size32;
    std::uint64_t header = 8;
    // A size of 1 means a 64-bit largesize follows, making the header 16 bytes.
    if (size == 1) {
        if (limit - offset < 16) return std::nullopt;
        const auto large = src.be64(offset + 8);
        if (!large) return std::nullopt;
        size = *large;
        header = 16;
    } else if (size == 0) {
        size = limit - offset;
    }
    // Refusing a size below the header keeps end past payload, so payloadSize cannot wrap and a
    // walk always moves forward.
    if (size < header || size > limit - offset) return std::nullopt;
    box.payload = offset + header;
    box.end = offset + size;
    return box;
}

std::optional<IsoBox> findIsoBox(ByteSource& src, std::uint64_t from, std::uint64_t limit, std::string_view type) {
    std::optional<IsoBox> found;
    forEachIsoBox(src, from, limit, [&](const IsoBox& box) {
        if (box.is(type)) found = box;
        // Returning false once a box matches ends the walk.
        return !found;
    });
    return found;
}

std::optional<std::uint64_t> readBigEndian(ByteSource& src, std::uint64_t offset, unsigned bytes) {
    if (bytes == 0) return 0;
    if (bytes > 8) return std::nullopt;
    const auto b = src.exactly(offset, bytes);
    if (!b) return std::nullopt;
    std::uint64_t v = 0;
    // For example, the bytes 01 02 give 0x0102, which is 258.
    for (std::uint8_t c : *b) v = v << 8 | c;
    return v;
}

}  // namespace kavelora

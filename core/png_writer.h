// PNG files for thumbnails, made quickly. A thumbnail is written once per photo and is small, so what
// a general writer spends on trying filters per row and on searching repeats (which photos hardly
// have) would be most of the cost of making it. Here every row takes the Paeth filter, and the
// filtered bytes are coded with one Huffman code made for them, without repeats: a few times faster
// than zlib's fastest level, and the files come out about as small.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kavelora {

// A zlib stream (RFC 1950) of data as one deflate block (RFC 1951) of literals under a Huffman code
// made for data's byte counts.
std::string zlibLiterals(std::string_view data);

// A PNG of an 8-bit RGB picture (channels 3) or RGBA picture, not premultiplied (channels 4):
// row(y) gives the width * channels bytes of row y, asked top to bottom once each; a row must stay
// in place while the next one is read. Each text becomes a tEXt chunk
// (Latin-1 keyword and text) right after the header, where readers look first. Empty when the size
// or channels are out of range.
std::string pngFromRows(std::uint32_t width, std::uint32_t height, int channels,
                        const std::function<const std::uint8_t*(std::uint32_t)>& row,
                        const std::vector<std::pair<std::string, std::string>>& texts = {});

}  // namespace kavelora

#include "core/png_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <queue>

namespace kavelora {

namespace {

constexpr int Literals = 257;       // bytes 0..255 and the end of the block (256)
constexpr int EndOfBlock = 256;
constexpr int MaxCodeLength = 15;   // of the literal code
constexpr int MaxLengthCodeLength = 7;  // of the code that codes the literal code's lengths

// Codes go into the stream from the lowest bit of each byte up. The writer gathers bits in a word and
// hands out the whole bytes after each put, or after up to three codes of at most 15 bits
// (putUnflushed), and writes into room made ahead of it, so the loop over the bytes stays short.
class BitWriter {
public:
    explicit BitWriter(std::string& out) : out_(out), at_(out.size()) {}
    void makeRoom(std::size_t bytes) {
        if (out_.size() < at_ + bytes + 8) out_.resize(at_ + bytes + 8);
    }
    void putUnflushed(std::uint32_t bits, int count) {
        buffer_ |= std::uint64_t(bits) << filled_;
        filled_ += count;
    }
    void flush() {  // the whole bytes gathered; fewer than 8 bits stay
        char* p = out_.data() + at_;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(p, &buffer_, 8);
        } else {
            for (int i = 0; i < 8; ++i) p[i] = static_cast<char>(buffer_ >> (8 * i));
        }
        at_ += std::size_t(filled_ >> 3);
        buffer_ >>= (filled_ & ~7);
        filled_ &= 7;
    }
    void put(std::uint32_t bits, int count) {
        makeRoom(8);
        putUnflushed(bits, count);
        flush();
    }
    void finish() {  // the last byte is filled up with zero bits
        makeRoom(8);
        flush();
        if (filled_ > 0) ++at_;
        out_.resize(at_);
    }

private:
    std::string& out_;
    std::size_t at_;
    std::uint64_t buffer_ = 0;
    int filled_ = 0;
};

// Huffman code lengths for counts (none for a count of 0): the plain Huffman tree's depths. A lone
// symbol gets a partner, because a decoder accepts only complete codes.
std::vector<int> huffmanLengths(std::vector<std::uint64_t> counts) {
    const std::size_t n = counts.size();
    std::size_t used = std::count_if(counts.begin(), counts.end(), [](std::uint64_t c) { return c > 0; });
    if (used < 2) {
        for (std::size_t i = 0; i < n && used < 2; ++i)
            if (counts[i] == 0) {
                counts[i] = 1;
                ++used;
            }
    }
    // Nodes 0..n-1 are the symbols, the ones after them are joined pairs.
    std::vector<int> parent(n, -1);
    using Item = std::pair<std::uint64_t, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    for (std::size_t i = 0; i < n; ++i)
        if (counts[i] > 0) queue.emplace(counts[i], int(i));
    while (queue.size() > 1) {
        const Item a = queue.top();
        queue.pop();
        const Item b = queue.top();
        queue.pop();
        const int joined = int(parent.size());
        parent.push_back(-1);
        parent[std::size_t(a.second)] = joined;
        parent[std::size_t(b.second)] = joined;
        queue.emplace(a.first + b.first, joined);
    }
    // A parent always comes after its children, so depths fill from the root (the last node) down.
    std::vector<int> depth(parent.size(), 0);
    for (std::size_t i = parent.size() - 1; i-- > 0;)
        if (parent[i] >= 0) depth[i] = depth[std::size_t(parent[i])] + 1;
    std::vector<int> lengths(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        if (counts[i] > 0) lengths[i] = depth[i];
    return lengths;
}

// Lengths no longer than limit: the counts are made flatter (halved, kept above 0) until the tree is
// shallow enough. Rare, and it ends, because equal counts give a balanced tree.
std::vector<int> limitedLengths(std::vector<std::uint64_t> counts, int limit) {
    for (;;) {
        std::vector<int> lengths = huffmanLengths(counts);
        if (*std::max_element(lengths.begin(), lengths.end()) <= limit) return lengths;
        for (std::uint64_t& c : counts)
            if (c > 0) c = (c + 1) / 2;
    }
}

// The canonical code of each length (RFC 1951, 3.2.2), its bits reversed because the stream is read
// from the lowest bit up.
std::vector<std::uint32_t> canonicalCodes(const std::vector<int>& lengths) {
    std::array<std::uint32_t, MaxCodeLength + 2> perLength{};
    for (int l : lengths) ++perLength[std::size_t(l)];
    perLength[0] = 0;
    std::array<std::uint32_t, MaxCodeLength + 2> next{};
    std::uint32_t code = 0;
    for (int bits = 1; bits <= MaxCodeLength; ++bits) {
        code = (code + perLength[std::size_t(bits - 1)]) << 1;
        next[std::size_t(bits)] = code;
    }
    std::vector<std::uint32_t> codes(lengths.size(), 0);
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        const int l = lengths[i];
        if (l == 0) continue;
        const std::uint32_t c = next[std::size_t(l)]++;
        std::uint32_t reversed = 0;
        for (int b = 0; b < l; ++b) reversed |= ((c >> b) & 1u) << (l - 1 - b);
        codes[i] = reversed;
    }
    return codes;
}

std::uint32_t adler32(std::string_view data) {
    std::uint32_t a = 1, b = 0;
    // 5552 bytes is the most that can be summed before b could pass 32 bits.
    for (std::size_t at = 0; at < data.size();) {
        const std::size_t end = std::min(data.size(), at + 5552);
        for (; at < end; ++at) {
            a += static_cast<unsigned char>(data[at]);
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
    return b << 16 | a;
}

// CRC-32 as PNG chunks carry it (polynomial 0xEDB88320, reflected), a byte at a time from a table.
constexpr std::array<std::uint32_t, 256> CrcTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        table[i] = c;
    }
    return table;
}();

std::uint32_t crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) crc = CrcTable[(crc ^ c) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void appendBigEndian32(std::string& out, std::uint32_t v) {
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(bytes, 4);
}

// A chunk: the length of its data (4 bytes, big-endian), its type (4 letters), the data, and the CRC-32
// of type and data (4 bytes, big-endian).
void appendChunk(std::string& out, std::string_view type, std::string_view data) {
    appendBigEndian32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.append(type);
    out.append(data);
    appendBigEndian32(out, crc32(std::string_view(out).substr(start)));
}

// The Paeth predictor of a byte from its left (a), upper (b) and upper-left (c) neighbours; written
// without branches, so the compiler can do many bytes at once.
inline int paeth(int a, int b, int c) {
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    const int bc = pb <= pc ? b : c;
    return (pa <= pb) & (pa <= pc) ? a : bc;
}

}  // namespace

// The zlib stream: CMF 78 (deflate, 32 KiB window), FLG 01 (fastest; CMF * 256 + FLG is a multiple
// of 31), the deflate data, the Adler-32 of data (4 bytes, big-endian).
// The deflate block, read from the lowest bit up:
//   BFINAL 1 (1 bit), BTYPE 2 = dynamic Huffman codes (2 bits)
//   HLIT (5 bits) literal/length codes - 257: 0, as only bytes and the end of the block occur
//   HDIST (5 bits) distance codes - 1: 1, two distance codes of one bit, never used (a complete code,
//     which every decoder takes)
//   HCLEN (4 bits) code length codes - 4, then their lengths (3 bits each) in the order
//     16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1 15
//   the 257 + 2 code lengths in that code: 0..15 as themselves, 17 + 3 bits for 3..10 zeros,
//     18 + 7 bits for 11..138 zeros
//   every byte's code, then the end of block's code.
std::string zlibLiterals(std::string_view data) {
    std::vector<std::uint64_t> counts(Literals, 0);
    for (unsigned char c : data) ++counts[c];
    counts[EndOfBlock] = 1;
    const std::vector<int> lengths = limitedLengths(counts, MaxCodeLength);
    const std::vector<std::uint32_t> codes = canonicalCodes(lengths);

    std::vector<int> all(lengths);
    all.push_back(1);  // the two distance codes
    all.push_back(1);
    struct Token {
        int symbol;
        int extra;
    };
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < all.size();) {
        std::size_t run = 0;
        while (i + run < all.size() && all[i + run] == 0 && run < 138) ++run;
        if (run >= 11) {
            tokens.push_back({18, int(run - 11)});
            i += run;
        } else if (run >= 3) {
            tokens.push_back({17, int(run - 3)});
            i += run;
        } else {
            tokens.push_back({all[i], 0});
            ++i;
        }
    }
    std::vector<std::uint64_t> lengthCounts(19, 0);
    for (const Token& t : tokens) ++lengthCounts[std::size_t(t.symbol)];
    const std::vector<int> lengthLengths = limitedLengths(lengthCounts, MaxLengthCodeLength);
    const std::vector<std::uint32_t> lengthCodes = canonicalCodes(lengthLengths);
    static constexpr int Order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    int sent = 19;
    while (sent > 4 && lengthLengths[std::size_t(Order[sent - 1])] == 0) --sent;

    std::string out("\x78\x01", 2);
    BitWriter bits(out);
    bits.put(1, 1);
    bits.put(2, 2);
    bits.put(0, 5);
    bits.put(1, 5);
    bits.put(std::uint32_t(sent - 4), 4);
    for (int i = 0; i < sent; ++i) bits.put(std::uint32_t(lengthLengths[std::size_t(Order[i])]), 3);
    for (const Token& t : tokens) {
        bits.put(lengthCodes[std::size_t(t.symbol)], lengthLengths[std::size_t(t.symbol)]);
        if (t.symbol == 17) bits.put(std::uint32_t(t.extra), 3);
        if (t.symbol == 18) bits.put(std::uint32_t(t.extra), 7);
    }
    // Code and length of each byte in one word, for the loop that writes them.
    std::array<std::uint32_t, 256> table{};
    for (std::size_t c = 0; c < 256; ++c) table[c] = codes[c] | std::uint32_t(lengths[c]) << 16;
    bits.makeRoom(data.size() * 2);
    std::size_t at = 0;
    for (; at + 3 <= data.size(); at += 3) {
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint32_t code = table[static_cast<unsigned char>(data[at + k])];
            bits.putUnflushed(code & 0xFFFF, int(code >> 16));
        }
        bits.flush();
    }
    for (; at < data.size(); ++at) {
        const std::uint32_t code = table[static_cast<unsigned char>(data[at])];
        bits.put(code & 0xFFFF, int(code >> 16));
    }
    bits.put(codes[EndOfBlock], lengths[EndOfBlock]);
    bits.finish();
    appendBigEndian32(out, adler32(data));
    return out;
}

// The file: the signature 89 'P' 'N' 'G' 0D 0A 1A 0A, then the chunks
//   IHDR  width (4), height (4), bit depth 8, colour type (2 RGB, 6 RGBA), compression 0, filter 0,
//         interlace 0
//   tEXt  keyword, NUL, text                      (one per text)
//   IDAT  the zlib stream of the filtered rows
//   IEND  no data
// A filtered row is its filter type (4, Paeth) and then each byte less the Paeth prediction from the
// same channel of the pixel to its left, the row above and the pixel above-left (zero outside the picture).
std::string pngFromRows(std::uint32_t width, std::uint32_t height, int channels,
                        const std::function<const std::uint8_t*(std::uint32_t)>& row,
                        const std::vector<std::pair<std::string, std::string>>& texts) {
    // The limits keep every size below in range; a thumbnail is far smaller.
    if (width == 0 || height == 0 || width > 65535 || height > 65535 || (channels != 3 && channels != 4)) return {};
    const std::size_t step = std::size_t(channels);
    const std::size_t rowBytes = std::size_t(width) * step;
    std::string filtered((rowBytes + 1) * height, '\0');
    const std::vector<std::uint8_t> zeros(rowBytes, 0);
    const std::uint8_t* above = zeros.data();
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* line = row(y);
        auto* out = reinterpret_cast<std::uint8_t*>(filtered.data()) + std::size_t(y) * (rowBytes + 1);
        *out++ = 4;
        for (std::size_t i = 0; i < step; ++i) out[i] = std::uint8_t(line[i] - above[i]);
        for (std::size_t i = step; i < rowBytes; ++i)
            out[i] = std::uint8_t(line[i] - paeth(line[i - step], above[i], above[i - step]));
        above = line;
    }

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    appendBigEndian32(header, width);
    appendBigEndian32(header, height);
    header += std::string{'\x08', channels == 4 ? '\x06' : '\x02', '\0', '\0', '\0'};
    appendChunk(png, "IHDR", header);
    for (const auto& [keyword, text] : texts) appendChunk(png, "tEXt", keyword + '\0' + text);
    appendChunk(png, "IDAT", zlibLiterals(filtered));
    appendChunk(png, "IEND", {});
    return png;
}

}  // namespace kavelora

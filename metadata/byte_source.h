// Where a reader gets its bytes: a file read in a few large chunks, or bytes already in memory. Every
// container reader (JPEG segments, TIFF, ISO base media boxes, RIFF and PNG chunks) reads through one of
// these, so no reader ever touches a byte past the end of its data.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kavelora {

using Bytes = std::span<const std::uint8_t>;

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to n bytes from offset: fewer at the end of the data, none past it. The span stays valid until
    // the next call.
    virtual Bytes at(std::uint64_t offset, std::size_t n) = 0;
    virtual std::uint64_t size() const = 0;

    // Exactly n bytes from offset, or nothing.
    std::optional<Bytes> exactly(std::uint64_t offset, std::size_t n) {
        const Bytes b = at(offset, n);
        if (b.size() != n) return std::nullopt;
        return b;
    }
    std::optional<std::uint16_t> be16(std::uint64_t offset) {
        const auto b = exactly(offset, 2);
        if (!b) return std::nullopt;
        return static_cast<std::uint16_t>((*b)[0] << 8 | (*b)[1]);
    }
    std::optional<std::uint32_t> be32(std::uint64_t offset) {
        const auto b = exactly(offset, 4);
        if (!b) return std::nullopt;
        return std::uint32_t{(*b)[0]} << 24 | std::uint32_t{(*b)[1]} << 16 | std::uint32_t{(*b)[2]} << 8 | (*b)[3];
    }
    std::optional<std::uint64_t> be64(std::uint64_t offset) {
        const auto hi = be32(offset);
        const auto lo = hi ? be32(offset + 4) : std::nullopt;
        if (!lo) return std::nullopt;
        return std::uint64_t{*hi} << 32 | *lo;
    }
    std::optional<std::uint32_t> le32(std::uint64_t offset) {
        const auto b = exactly(offset, 4);
        if (!b) return std::nullopt;
        return std::uint32_t{(*b)[3]} << 24 | std::uint32_t{(*b)[2]} << 16 | std::uint32_t{(*b)[1]} << 8 | (*b)[0];
    }
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(Bytes bytes) : bytes_(bytes) {}
    Bytes at(std::uint64_t offset, std::size_t n) override {
        if (offset >= bytes_.size()) return {};
        return bytes_.subspan(static_cast<std::size_t>(offset),
                              static_cast<std::size_t>(std::min<std::uint64_t>(n, bytes_.size() - offset)));
    }
    std::uint64_t size() const override { return bytes_.size(); }

private:
    Bytes bytes_;
};

// Keeps one window of an open file in memory. The first read takes the first 16 KiB, which holds the
// whole metadata of most camera files; a request outside the window reads a new window from the
// requested offset, as large as the request or 16 KiB.
class FileSource final : public ByteSource {
public:
    static constexpr std::size_t Chunk = 16 * 1024;
    FileSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    bool failed() const { return failed_; }
    std::uint64_t size() const override { return size_; }
    Bytes at(std::uint64_t offset, std::size_t n) override;

private:
    bool fill(std::uint64_t offset, std::size_t want);

    int fd_;
    std::uint64_t size_;
    std::uint64_t start_ = 0;
    std::vector<std::uint8_t> buf_;
    bool failed_ = false;
};

}  // namespace kavelora

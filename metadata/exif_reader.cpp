#include "metadata/exif_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

namespace kavelora {

namespace {

using Bytes = std::span<const std::uint8_t>;

// Where the reader gets its bytes: a file read in a few large chunks, or bytes already in memory.
// at() returns up to n bytes from offset (fewer at the end of the data, none past it).
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual Bytes at(std::uint64_t offset, std::size_t n) = 0;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(Bytes bytes) : bytes_(bytes) {}
    Bytes at(std::uint64_t offset, std::size_t n) override {
        if (offset >= bytes_.size()) return {};
        return bytes_.subspan(offset, std::min<std::uint64_t>(n, bytes_.size() - offset));
    }

private:
    Bytes bytes_;
};

// Keeps one window of the file in memory. The first read takes the first 16 KiB, which holds the
// whole Exif segment of most camera files; a request outside the window reads a new window from the
// requested offset, as large as the request (a whole Exif segment, up to 64 KiB) or 16 KiB.
class FileSource final : public ByteSource {
public:
    static constexpr std::size_t Chunk = 16 * 1024;
    FileSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    bool failed() const { return failed_; }

    Bytes at(std::uint64_t offset, std::size_t n) override {
        if (offset >= size_) return {};
        n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - offset));
        if (offset < start_ || offset - start_ > buf_.size() || buf_.size() - (offset - start_) < n) {
            if (!fill(offset, std::max(n, Chunk))) return {};
            n = std::min(n, buf_.size());
        }
        return Bytes(buf_).subspan(static_cast<std::size_t>(offset - start_), n);
    }

private:
    bool fill(std::uint64_t offset, std::size_t want) {
        want = static_cast<std::size_t>(std::min<std::uint64_t>(want, size_ - offset));
        buf_.resize(want);
        std::size_t got = 0;
        while (got < want) {
            const ssize_t r = ::pread(fd_, buf_.data() + got, want - got, static_cast<off_t>(offset + got));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) {
                if (r < 0) failed_ = true;
                break;
            }
            got += static_cast<std::size_t>(r);
        }
        buf_.resize(got);
        start_ = offset;
        return got > 0;
    }

    int fd_;
    std::uint64_t size_;
    std::uint64_t start_ = 0;
    std::vector<std::uint8_t> buf_;
    bool failed_ = false;
};

// Bounds-checked reads inside the Exif block, in the block's byte order. Every check is made by
// subtraction from the block's size, so no offset + size can wrap.
class ExifBlock {
public:
    ExifBlock(Bytes data, bool bigEndian) : d_(data), be_(bigEndian) {}
    std::size_t size() const { return d_.size(); }
    std::optional<Bytes> bytes(std::uint64_t offset, std::uint64_t n) const {
        if (n > d_.size() || offset > d_.size() - n) return std::nullopt;
        return d_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(n));
    }
    std::optional<std::uint16_t> u16(std::uint64_t offset) const {
        const auto b = bytes(offset, 2);
        if (!b) return std::nullopt;
        return decode16(b->data());
    }
    std::optional<std::uint32_t> u32(std::uint64_t offset) const {
        const auto b = bytes(offset, 4);
        if (!b) return std::nullopt;
        return decode32(b->data());
    }
    std::uint16_t decode16(const std::uint8_t* p) const {
        return be_ ? static_cast<std::uint16_t>(p[0] << 8 | p[1]) : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
    }
    std::uint32_t decode32(const std::uint8_t* p) const {
        return be_ ? (std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3])
                   : (std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0]);
    }

private:
    Bytes d_;
    bool be_;
};

// Item size of a TIFF type; 0 for a type code outside 1..12, whose entries are skipped.
std::uint64_t itemSize(std::uint16_t type) {
    switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: return 4;
    case 5: case 10: case 12: return 8;
    default: return 0;
    }
}

std::string text(Bytes b) { return std::string(reinterpret_cast<const char*>(b.data()), b.size()); }

constexpr std::uint16_t TagMake = 0x010F, TagModel = 0x0110, TagExifPointer = 0x8769;
constexpr std::uint16_t TagOriginal = 0x9003, TagDigitized = 0x9004, TagComment = 0x9286;
constexpr std::uint16_t TagWidth = 0xA002, TagHeight = 0xA003;
constexpr std::uint32_t DamagedCount = 32768;  // an entry count this large only comes from damage

// The directories of one Exif block. Offsets inside the block are counted from T, the TIFF header;
// the block itself starts 6 bytes earlier, at "Exif" 00 00, so the byte before a value at offset 0
// is still inside it. Values are never read past the end of the segment or of the file.
class ExifScan {
public:
    ExifScan(Bytes segmentData, std::uint64_t tiffFileOffset, std::array<bool, 8>& found, ExifFieldsRecord& fields)
        : tFile_(tiffFileOffset), found_(found), f_(fields),
          block_(segmentData, segmentData.size() > 6 && segmentData[6] == 'M') {}

    void run() {
        // TIFF header: "II" or "MM", the number 42, the 32-bit offset of IFD0 from T.
        const auto header = block_.bytes(6, 8);
        if (!header) return;
        const std::uint8_t b0 = (*header)[0], b1 = (*header)[1];
        if (!((b0 == 'I' && b1 == 'I') || (b0 == 'M' && b1 == 'M'))) return;
        std::optional<std::uint32_t> next = block_.u32(6 + 4);
        // IFD0 first, read to its end; then the directory its Exif pointer names, read to its end.
        while (next) {
            const std::uint32_t dir = *next;
            if (std::find(visited_.begin(), visited_.end(), dir) != visited_.end()) return;
            visited_.push_back(dir);
            next.reset();
            if (!readDirectory(dir, next)) return;
        }
    }

private:
    // A directory: 16-bit entry count, then 12-byte entries (tag, type, count, value field).
    // Returns false on damage; pointer receives the Exif pointer met in it, if any.
    bool readDirectory(std::uint32_t dir, std::optional<std::uint32_t>& pointer) {
        const auto count = block_.u16(6 + std::uint64_t{dir});
        if (!count || *count >= DamagedCount) return false;
        for (std::uint32_t i = 0; i < *count; ++i) {
            const std::uint64_t e = 6 + std::uint64_t{dir} + 2 + 12 * std::uint64_t{i};
            const auto entry = block_.bytes(e, 12);
            if (!entry) return false;
            const std::uint8_t* p = entry->data();
            const std::uint16_t tag = block_.decode16(p);
            if (tag == TagExifPointer) {
                const std::uint32_t v = block_.decode32(p + 8);
                if (v != 0 && !pointer) pointer = v;
                continue;
            }
            if (tag != TagMake && tag != TagModel && tag != TagOriginal && tag != TagDigitized &&
                tag != TagComment && tag != TagWidth && tag != TagHeight)
                continue;
            const std::uint16_t type = block_.decode16(p + 2);
            const std::uint64_t size = itemSize(type) * std::uint64_t{block_.decode32(p + 4)};
            if (itemSize(type) == 0) continue;
            if (!readValue(tag, type, size, e, p)) return false;
        }
        return true;
    }

    // One of the seven read tags. entryAt is the entry's offset in the block.
    bool readValue(std::uint16_t tag, std::uint16_t type, std::uint64_t size, std::uint64_t entryAt,
                   const std::uint8_t* entry) {
        const bool outOfLine = size > 4;
        std::uint64_t valueAt = entryAt + 8;  // offset in the block of the value's first byte
        if (outOfLine) {
            valueAt = 6 + std::uint64_t{block_.decode32(entry + 8)};
            if (!block_.bytes(valueAt, size)) return false;  // value past the segment or the file
        }
        const Bytes field(entry + 8, 4);
        const Bytes value = outOfLine ? *block_.bytes(valueAt, size) : field.first(static_cast<std::size_t>(size));
        const std::int64_t filePos = static_cast<std::int64_t>(tFile_ + valueAt - 6);
        const FieldLocation loc{filePos, static_cast<std::uint32_t>(size), outOfLine};

        switch (tag) {
        case TagMake:
        case TagModel: {
            std::string t = text(value);
            if (!t.empty() && t.back() == '\0') t.pop_back();
            (tag == TagMake ? f_.Make : f_.Model) = std::move(t);
            found_[tag == TagMake ? ExifMake : ExifModel] = true;
            break;
        }
        case TagOriginal:
        case TagDigitized: {
            // Stored form: the byte before the value, then the value's 19 characters (its NUL, or
            // anything after the 19th byte, is not part of it). Shorter values are no timestamp.
            if (size < 19) break;
            const std::string t = text(*block_.bytes(valueAt - 1, 20));
            const bool orig = tag == TagOriginal;
            (orig ? f_.DateTimeOriginal : f_.DateTimeDigitized) = t;
            (orig ? f_.DateTimeOriginalPos : f_.DateTimeDigitizedPos) = static_cast<std::int32_t>(filePos);
            (orig ? f_.DateTimeOriginalLoc : f_.DateTimeDigitizedLoc) = loc;
            found_[orig ? ExifOriginal : ExifDigitized] = true;
            break;
        }
        case TagComment:
            // Out of line: the byte before the value and all but its last byte. Inline: the value
            // field as it stands; such a comment is never written back.
            f_.UserComment = outOfLine ? text(*block_.bytes(valueAt - 1, size)) : text(field);
            f_.UserCommentPos = static_cast<std::int32_t>(filePos);
            f_.UserCommentLoc = loc;
            found_[ExifComment] = true;
            break;
        case TagWidth:
        case TagHeight: {
            // SHORT: the first 16-bit item; LONG and anything else: the first 32 bits. A value too
            // long for the value field is read where it lies.
            const std::uint8_t* v = outOfLine ? value.data() : field.data();
            const std::uint32_t n = type == 3 ? block_.decode16(v) : block_.decode32(v);
            (tag == TagWidth ? f_.PixelXDimension : f_.PixelYDimension) = std::to_string(n);
            found_[tag == TagWidth ? ExifWidth : ExifHeight] = true;
            break;
        }
        default:
            break;
        }
        return true;
    }

    std::uint64_t tFile_;
    std::array<bool, 8>& found_;
    ExifFieldsRecord& f_;
    ExifBlock block_;
    std::vector<std::uint32_t> visited_;
};

// Walks the marker segments from SOI to the start of scan and reads the first APP1 segment whose data
// starts with "Exif" 00 00. A segment is FF, a marker byte, a 16-bit big-endian length that counts
// itself, and length - 2 bytes of data; markers may be preceded by FF fill bytes.
void scan(ByteSource& src, std::array<bool, 8>& found, ExifFieldsRecord& fields) {
    const Bytes soi = src.at(0, 2);
    if (soi.size() < 2 || soi[0] != 0xFF || soi[1] != 0xD8) return;
    found[ExifJpeg] = true;

    std::uint64_t pos = 2;
    for (;;) {
        Bytes m = src.at(pos, 2);
        if (m.size() < 2 || m[0] != 0xFF) return;
        const std::uint8_t marker = m[1];
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return;                    // end of image, start of scan
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {       // markers without a length
            pos += 2;
            continue;
        }
        const Bytes len = src.at(pos + 2, 2);
        if (len.size() < 2) return;
        const std::uint32_t length = std::uint32_t{len[0]} << 8 | len[1];
        if (length < 2) return;
        if (marker == 0xE1 && length >= 8) {
            const Bytes id = src.at(pos + 4, 6);
            static const std::uint8_t exifId[6] = {'E', 'x', 'i', 'f', 0, 0};
            if (id.size() == 6 && std::equal(id.begin(), id.end(), exifId)) {
                // The whole segment in one piece. A segment that the end of the file cuts short is a
                // damaged file: nothing in it is taken, as the other readers of such files do.
                const Bytes data = src.at(pos + 4, length - 2);
                if (data.size() < length - 2) return;
                ExifScan(data, pos + 10, found, fields).run();
                return;
            }
        }
        pos += 2 + std::uint64_t{length};
    }
}

}  // namespace

void readExifBytes(std::span<const std::uint8_t> bytes, std::array<bool, 8>& found, ExifFieldsRecord& fields,
                   const std::string& path) {
    found.fill(false);
    fields.LocatedPath = path;
    fields.DateTimeOriginalLoc = {};
    fields.DateTimeDigitizedLoc = {};
    fields.UserCommentLoc = {};
    MemorySource src(bytes);
    scan(src, found, fields);
}

bool readExif(Declararties& s, const std::string& path) {
    s.ExifFound.fill(false);
    ExifFieldsRecord& f = s.ExifFields;
    f.LocatedPath = path;
    f.DateTimeOriginalLoc = {};
    f.DateTimeDigitizedLoc = {};
    f.UserCommentLoc = {};

    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a FIFO must not block
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    FileSource src(fd, static_cast<std::uint64_t>(st.st_size));
    scan(src, s.ExifFound, f);
    ::close(fd);
    if (src.failed()) {
        // An I/O error part way: nothing read can be trusted to belong to this file.
        s.ExifFound.fill(false);
        f.DateTimeOriginalLoc = f.DateTimeDigitizedLoc = f.UserCommentLoc = {};
        return false;
    }
    return true;
}

std::string& reverseText(std::string& text) {
    std::reverse(text.begin(), text.end());
    return text;
}

std::uint32_t bigEndianValue(std::string_view text) {
    // Characters missing at the end of a shorter text count as 0.
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | (i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0u);
    return v;
}

}  // namespace kavelora

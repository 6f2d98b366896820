#include "metadata/exif_reader.h"
#include "metadata/write_intent.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "metadata/containers.h"
#include "metadata/exif_directory.h"

namespace kavelora {

namespace {

FileIdentity identityOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// Hands the bytes to the reader of the container they start.
void readContainer(ByteSource& src, PhotoMetadata& meta) {
    switch (sniffFileType(src.at(0, 64))) {
    case FileType::Jpeg: readJpegContainer(src, meta); break;
    case FileType::Heif: readHeifContainer(src, meta); break;
    case FileType::Webp: readWebpContainer(src, meta); break;
    case FileType::Png: readPngContainer(src, meta); break;
    case FileType::Tiff: readTiffContainer(src, meta); break;
    case FileType::QuickTime: readQuickTimeContainer(src, meta); break;
    case FileType::Unknown: break;
    }
}

// Walks the marker segments from SOI to the start of scan and reads the first APP1 segment whose data
// starts with "Exif" 00 00. A segment is FF, a marker byte, a 16-bit big-endian length that counts
// itself, and length - 2 bytes of data; markers may be preceded by FF fill bytes.
}  // namespace

void readJpegContainer(ByteSource& src, PhotoMetadata& meta) {
    const Bytes soi = src.at(0, 2);
    if (soi.size() < 2 || soi[0] != 0xFF || soi[1] != 0xD8) return;
    meta.type = FileType::Jpeg;
    meta.found[ExifJpeg] = true;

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
                scanExifStructure(data, 6, pos + 4, meta);
                return;
            }
        }
        pos += 2 + std::uint64_t{length};
    }
}


PhotoMetadata readExifBytes(Bytes bytes, const std::string& path) {
    PhotoMetadata meta;
    meta.path = path;
    meta.readable = true;
    MemorySource src(bytes);
    readContainer(src, meta);
    return meta;
}

FileIdentity fileIdentity(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return identityOf(st);
}

PhotoMetadata readExifFrom(int fd, const std::string& path) {
    PhotoMetadata meta;
    meta.path = path;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return meta;
    meta.identity = identityOf(st);
    FileSource src(fd, static_cast<std::uint64_t>(st.st_size));
    readContainer(src, meta);
    if (src.failed()) {
        // An I/O error part way: nothing read can be trusted to belong to this file.
        PhotoMetadata none;
        none.path = path;
        none.identity = meta.identity;
        return none;
    }
    meta.readable = true;
    return meta;
}

PhotoMetadata readExif(const std::string& path) {
    // A write of this photo that was cut off (kill -9, a power loss) is finished before it is read.
    std::string finished = finishInterruptedWrite(path);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a FIFO must not block
    if (fd < 0) {
        PhotoMetadata meta;
        meta.path = path;
        return meta;
    }
    PhotoMetadata meta = readExifFrom(fd, path);
    ::close(fd);
    meta.interruptedWrite = std::move(finished);
    return meta;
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

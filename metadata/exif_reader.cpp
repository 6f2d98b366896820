#include "metadata/exif_reader.h"
#include "metadata/write_intent.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "metadata/containers.h"
#include "metadata/exif_directory.h"
#include "metadata/xmp_dates.h"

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
    case FileType::Tiff:
    case FileType::Cr2:
    case FileType::Orf:
    case FileType::Rw2: readTiffContainer(src, meta); break;
    case FileType::QuickTime: readQuickTimeContainer(src, meta); break;
    case FileType::Cr3: readCr3Container(src, meta); break;
    case FileType::Crw: readCrwContainer(src, meta); break;
    case FileType::Raf: readRafContainer(src, meta); break;
    case FileType::Nef:
    case FileType::Arw:
    case FileType::Dng:
    case FileType::Pef:
    case FileType::Unknown: break;
    }
    // Raw files pad make and model with blanks, which no reader shows.
    if (isRawType(meta.type))
        for (std::string* t : {&meta.fields.Make, &meta.fields.Model})
            while (!t->empty() && t->back() == ' ') t->pop_back();
}

constexpr std::uint64_t MaxSidecar = 4u << 20;

// The path without the extension of its last component; the path itself when it has none.
std::string withoutExtension(const std::string& path) {
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash + 2)) return path;
    return path.substr(0, dot);
}

}  // namespace

std::vector<std::string> sidecarCandidates(const std::string& path, FileType type) {
    std::vector<std::string> names{path + ".xmp", path + ".XMP"};
    if (isRawType(type) && withoutExtension(path) != path) {
        names.push_back(withoutExtension(path) + ".xmp");
        names.push_back(withoutExtension(path) + ".XMP");
    }
    return names;
}

Sidecar readSidecar(const std::string& path, const PhotoMetadata& photo) {
    Sidecar side;
    side.path = path;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > MaxSidecar) {
        if (fd >= 0) ::close(fd);
        side.problem = "the sidecar cannot be read";
        return side;
    }
    side.identity = identityOf(st);
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t r = ::pread(fd, text.data() + got, text.size() - got, static_cast<off_t>(got));
        if (r <= 0) break;
        got += static_cast<std::size_t>(r);
    }
    ::close(fd);
    if (got != text.size()) {
        side.problem = "the sidecar cannot be read";
        return side;
    }
    addXmpSlots(text, 0, photo, side.dateSlots, &side.problem);
    return side;
}

void readJpegContainer(ByteSource& src, PhotoMetadata& meta) {
    const Bytes soi = src.at(0, 2);
    if (soi.size() < 2 || soi[0] != 0xFF || soi[1] != 0xD8) return;
    meta.type = FileType::Jpeg;
    meta.found[ExifJpeg] = true;
    scanJpegImage(src, 0, src.size(), meta, false);
}

// Walks the marker segments from SOI to the start of scan. A segment is FF, a marker byte, a 16-bit
// big-endian length that counts itself, and length - 2 bytes of data; markers may be preceded by FF
// fill bytes. The first APP1 segment whose data starts with "Exif" 00 00 holds the Exif structure; an
// APP1 starting "http://ns.adobe.com/xap/1.0/" 00 holds XMP, an APP13 starting "Photoshop 3.0" 00 the
// IPTC records. Their dates are copies of the Exif dates, taken once those are known.
void scanJpegImage(ByteSource& src, std::uint64_t start, std::uint64_t end, PhotoMetadata& meta, bool copiesOnly) {
    static const std::string_view exifId("Exif\0\0", 6);
    static const std::string_view xmpId("http://ns.adobe.com/xap/1.0/\0", 29);
    static const std::string_view iptcId("Photoshop 3.0\0", 14);
    end = std::min(end, src.size());
    const Bytes soi = src.at(start, 2);
    if (soi.size() < 2 || soi[0] != 0xFF || soi[1] != 0xD8) return;
    bool exifSeen = false;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> xmp, iptc;  // data offset and size

    std::uint64_t pos = start + 2;
    while (pos < end) {
        Bytes m = src.at(pos, 2);
        if (m.size() < 2 || m[0] != 0xFF) break;
        const std::uint8_t marker = m[1];
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) break;                     // end of image, start of scan
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {       // markers without a length
            pos += 2;
            continue;
        }
        const Bytes len = src.at(pos + 2, 2);
        if (len.size() < 2) break;
        const std::uint32_t length = std::uint32_t{len[0]} << 8 | len[1];
        if (length < 2 || length - 2 > end - std::min(end, pos + 4)) break;
        const Bytes idBytes = src.at(pos + 4, std::min<std::uint32_t>(length - 2, 29));
        const std::string_view id(reinterpret_cast<const char*>(idBytes.data()), idBytes.size());
        if (marker == 0xE1 && !exifSeen && id.substr(0, 6) == exifId) {
            // The whole segment in one piece. A segment that the end of the file cuts short is a
            // damaged file: nothing in it is taken, as the other readers of such files do.
            exifSeen = true;
            const Bytes data = src.at(pos + 4, length - 2);
            if (data.size() < length - 2) break;
            scanExifStructure(data, 6, pos + 4, meta, copiesOnly);
        } else if (marker == 0xE1 && id == xmpId) {
            xmp.emplace_back(pos + 4 + xmpId.size(), length - 2 - static_cast<std::uint32_t>(xmpId.size()));
        } else if (marker == 0xED && id.substr(0, 14) == iptcId) {
            iptc.emplace_back(pos + 4 + iptcId.size(), length - 2 - static_cast<std::uint32_t>(iptcId.size()));
        }
        pos += 2 + std::uint64_t{length};
    }
    for (const auto& [at, size] : xmp) {
        const Bytes data = src.at(at, size);
        addXmpSlots(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), at, meta, meta.dateSlots);
    }
    for (const auto& [at, size] : iptc) addIptcSlots(src, at, size, meta);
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
    if (!path.empty() && meta.type != FileType::Unknown) {
        for (const std::string& name : sidecarCandidates(path, meta.type)) {
            struct stat side {};
            if (::stat(name.c_str(), &side) != 0 || !S_ISREG(side.st_mode)) continue;
            // One file under two spellings (a folder that ignores case) counts once.
            const bool seen = std::any_of(meta.sidecars.begin(), meta.sidecars.end(), [&](const Sidecar& s) {
                return s.identity.inode == static_cast<std::uint64_t>(side.st_ino) &&
                       s.identity.device == static_cast<std::uint64_t>(side.st_dev);
            });
            if (!seen) meta.sidecars.push_back(readSidecar(name, meta));
        }
    }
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

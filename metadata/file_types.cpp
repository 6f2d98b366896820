#include "metadata/file_types.h"

#include <cstring>

#include "metadata/containers.h"

namespace kavelora {

namespace {

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The extension of the last path component, with its dot; empty without one (a leading dot names a
// hidden file, not an extension).
std::string_view extensionOf(std::string_view path) {
    const auto slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot);
}

}  // namespace

bool isListedExtension(std::string_view ext) {
    static constexpr const char* listed[] = {".jpg", ".jpeg", ".heic", ".heif", ".avif", ".webp", ".png",
                                             ".tif", ".tiff", ".mp4",  ".mov",  ".m4v",  ".3gp",
                                             ".cr2", ".cr3",  ".crw",  ".nef",  ".arw",  ".dng",  ".orf",
                                             ".rw2", ".raf",  ".pef"};
    const std::string lower = lowered(ext);
    for (const char* e : listed)
        if (lower == e) return true;
    return false;
}

std::string copyExtension(std::string_view path) {
    const std::string lower = lowered(extensionOf(path));
    if (lower.empty() || lower == ".jpg" || lower == ".jpeg") return ".JPG";
    std::string upper(extensionOf(path));
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// JPEG: FF D8. TIFF: "II" 42 0 or "MM" 0 42; a CR2 adds "CR" 2 0 at byte 8. ORF: "IIRO", "IIRS" or
// "MMOR"; RW2: "IIU" 0. CRW: "II", header length (4), "HEAPCCDR". RAF: "FUJIFILMCCD-RAW ". CR3: ISO base
// media of brand "crx ". PNG: its 8-byte signature. WebP: "RIFF", size, "WEBP".
// ISO base media: size (4), "ftyp", major brand (4), minor version (4), compatible brands: a HEIF brand
// makes it a still picture, anything else a clip. Older QuickTime files start with another top-level box.
FileType sniffFileType(Bytes head) {
    auto at = [&](std::size_t offset, const char* text) {
        const std::size_t n = std::strlen(text);
        return head.size() >= offset + n && std::memcmp(head.data() + offset, text, n) == 0;
    };
    if (head.size() >= 2 && head[0] == 0xFF && head[1] == 0xD8) return FileType::Jpeg;
    if (head.size() >= 4 && ((at(0, "II") && head[2] == 42 && head[3] == 0) || (at(0, "MM") && head[2] == 0 && head[3] == 42)))
        return at(0, "II") && at(8, "CR\x02") ? FileType::Cr2 : FileType::Tiff;
    if (at(0, "IIRO") || at(0, "IIRS") || at(0, "MMOR")) return FileType::Orf;
    if (at(0, "IIU") && head.size() >= 4 && head[3] == 0) return FileType::Rw2;
    if (at(0, "II") && at(6, "HEAPCCDR")) return FileType::Crw;
    if (at(0, "FUJIFILMCCD-RAW")) return FileType::Raf;
    if (at(4, "ftypcrx ")) return FileType::Cr3;
    if (at(0, "\x89PNG\r\n\x1a\n")) return FileType::Png;
    if (at(0, "RIFF") && at(8, "WEBP")) return FileType::Webp;
    if (at(4, "ftyp")) {
        static constexpr const char* stills[] = {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1",
                                                 "msf1", "mif2", "avif", "avis", "avci"};
        static constexpr const char* clips[] = {"isom", "iso2", "mp41", "mp42", "qt  ", "M4V ", "3gp", "3g2", "avc1", "dash"};
        for (const char* brand : clips)
            if (at(8, brand)) return FileType::QuickTime;
        for (const char* brand : stills)
            if (at(8, brand)) return FileType::Heif;
        // Compatible brands, as far as the head goes (within the ftyp box).
        const std::size_t boxEnd = std::min<std::size_t>(head.size(), std::size_t{head[0]} << 24 | std::size_t{head[1]} << 16 | std::size_t{head[2]} << 8 | head[3]);
        for (std::size_t o = 16; o + 4 <= boxEnd; o += 4)
            for (const char* brand : stills)
                if (at(o, brand)) return FileType::Heif;
        return FileType::QuickTime;
    }
    for (const char* box : {"moov", "mdat", "wide", "free", "skip", "pnot"})
        if (at(4, box)) return FileType::QuickTime;
    return FileType::Unknown;
}

}  // namespace kavelora

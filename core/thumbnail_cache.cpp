/*
 * Names, checks and stores thumbnails in the desktop's shared cache. planThumbnail turns a file
 * into its URI (absoluteFilePath, then fileUri), its modification time and a cache path named by
 * the MD5 of that URI. It then reads any PNG already at that path, and readPngTexts supplies the
 * Thumb::URI and Thumb::MTime texts that decide whether it is fresh. storeThumbnail makes the
 * missing folders and writes through a temporary file. withPngTexts builds tEXt chunks with
 * appendBigEndian32 and crc32.
 */
#include "core/thumbnail_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/fileio.h"
#include "core/md5.h"

namespace kavelora {

namespace {

bool keptInUri(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // strchr also matches the terminating NUL when c is 0, so the c != 0 test keeps byte 0
    // escaped.
    return std::strchr("-_.!~*'()/&=:@+$,", c) != nullptr && c != 0;
}

std::uint32_t bigEndian32(std::string_view bytes, std::size_t at) {
    return std::uint32_t(static_cast<unsigned char>(bytes[at])) << 24 |
           std::uint32_t(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           std::uint32_t(static_cast<unsigned char>(bytes[at + 2])) << 8 |
           std::uint32_t(static_cast<unsigned char>(bytes[at + 3]));
}

// CRC-32 as PNG chunks carry it (polynomial 0xEDB88320, reflected), over type and data.
std::uint32_t crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is XORed in only then, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

void appendBigEndian32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

std::string errnoText() { return std::strerror(errno); }

bool makeFolder(const std::string& folder, std::string* error) {
    // An entry that already exists counts as made, so a second store into the same folders does
    // not fail.
    if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return true;
    if (error) *error = folder + ": " + errnoText();
    return false;
}

// A thumbnail larger than this is no thumbnail; it is not read.
constexpr std::size_t MaxThumbnailBytes = 8u << 20;

}  // namespace

int thumbnailPixels(ThumbnailSize size) { return size == ThumbnailSize::Large ? 256 : 128; }

std::string absoluteFilePath(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(path), ec);
    // When the working folder cannot be had, the path is kept as given and only normalized.
    if (ec) p = std::filesystem::path(path);
    std::string text = p.lexically_normal().string();
    // "//x" is a POSIX root name that lexically_normal keeps; the file layer writes one slash.
    while (text.size() > 1 && text[0] == '/' && text[1] == '/') text.erase(0, 1);
    return text;
}

std::string fileUri(const std::string& absolutePath) {
    static const char* const Hex = "0123456789ABCDEF";
    std::string uri = "file://";
    uri.reserve(uri.size() + absolutePath.size());
    for (unsigned char c : absolutePath) {
        if (keptInUri(c)) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            // The high nibble comes first, so a space (0x20) becomes "%20".
            uri += Hex[c >> 4];
            uri += Hex[c & 15];
        }
    }
    return uri;
}

std::string thumbnailCacheFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // A relative XDG_CACHE_HOME is ignored, and the lookup falls through to HOME.
    if (cache && cache[0] == '/') return joinPath(cache, "thumbnails");
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return joinPath(joinPath(home, ".cache"), "thumbnails");
    return {};
}

// A PNG: the 8-byte signature 89 'P' 'N' 'G' 0D 0A 1A 0A, then chunks of
//   length (4, big-endian, data only), type (4), data (length), CRC (4).
// tEXt data: keyword, NUL, Latin-1 text. iTXt data: keyword, NUL, compression flag (1), method (1),
// language tag, NUL, translated keyword, NUL, UTF-8 text.
std::optional<std::map<std::string, std::string>> readPngTexts(std::string_view png) {
    static constexpr std::string_view Signature("\x89PNG\r\n\x1a\n", 8);
    if (png.size() < Signature.size() || png.substr(0, Signature.size()) != Signature) return std::nullopt;
    std::map<std::string, std::string> texts;
    std::size_t at = Signature.size();
    // Each chunk needs at least 12 bytes for length, type and CRC. Since at never passes
    // png.size(), the subtraction cannot wrap.
    while (png.size() - at >= 12) {
        const std::uint32_t length = bigEndian32(png, at);
        const std::string_view type = png.substr(at + 4, 4);
        // The test is written as a subtraction so that at + 12 + length cannot overflow. A chunk
        // that is cut short ends the walk, and the texts found so far are kept.
        if (length > png.size() - at - 12) break;
        const std::string_view data = png.substr(at + 8, length);
        if (type == "IEND") break;
        const std::size_t nul = data.find('\0');
        // A chunk with no NUL, or with an empty keyword, is skipped.
        if (nul != std::string_view::npos && nul > 0) {
            const std::string key(data.substr(0, nul));
            if (type == "tEXt") {
                texts.emplace(key, std::string(data.substr(nul + 1)));
            } else if (type == "iTXt" && data.size() - nul >= 3 && data[nul + 1] == 0) {
                // The search starts past the flag and method bytes, at the language tag.
                const std::size_t language = data.find('\0', nul + 3);
                const std::size_t translated =
                    language == std::string_view::npos ? language : data.find('\0', language + 1);
                if (translated != std::string_view::npos) texts.emplace(key, std::string(data.substr(translated + 1)));
            }
        }
        // CRCs are not checked. Only lengths move the walk forward.
        at += 12 + static_cast<std::size_t>(length);
    }
    return texts;
}

std::string withPngTexts(std::string_view png, const std::vector<std::pair<std::string, std::string>>& texts) {
    // Signature (8 bytes), then IHDR: length 13, "IHDR", 13 bytes, CRC: 33 bytes in all.
    constexpr std::size_t HeaderEnd = 8 + 12 + 13;
    // readPngTexts serves as the signature check. Bytes 12..15 are the first chunk's type, right
    // after the signature and the length.
    if (!readPngTexts(png) || png.size() < HeaderEnd || png.substr(12, 4) != "IHDR") return std::string(png);
    std::string out(png.substr(0, HeaderEnd));
    for (const auto& [key, text] : texts) {
        const std::string chunk = "tEXt" + key + '\0' + text;
        // The length counts only the data, so the 4 type bytes are taken off. The CRC covers both
        // type and data.
        appendBigEndian32(out, static_cast<std::uint32_t>(chunk.size() - 4));
        out += chunk;
        appendBigEndian32(out, crc32(chunk));
    }
    out.append(png.substr(HeaderEnd));
    return out;
}

std::optional<ThumbnailPlan> planThumbnail(const std::string& file, ThumbnailSize size, const std::string& cacheFolder,
                                           std::string* error) {
    const int fd = openRegularForReading(file);
    if (fd < 0) {
        if (error) *error = errno == EINVAL ? "not a regular file" : errnoText();
        return std::nullopt;
    }
    struct stat info {};
    const bool statted = ::fstat(fd, &info) == 0;
    ::close(fd);
    if (!statted) {
        if (error) *error = errnoText();
        return std::nullopt;
    }
    ThumbnailPlan plan;
    plan.uri = fileUri(absoluteFilePath(file));
    // Only whole seconds are kept, which matches the text stored in Thumb::MTime.
    plan.mtime = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    plan.path = joinPath(joinPath(cacheFolder, size == ThumbnailSize::Large ? "large" : "normal"),
                         md5Hex(plan.uri) + ".png");
    if (const auto bytes = readFileBytes(plan.path, MaxThumbnailBytes)) {
        if (const auto texts = readPngTexts(*bytes)) {
            const auto uri = texts->find("Thumb::URI");
            const auto mtime = texts->find("Thumb::MTime");
            // Both texts must be present. The time is compared as decimal text, so a stored "0123"
            // does not match 123.
            plan.fresh = uri != texts->end() && uri->second == plan.uri && mtime != texts->end() &&
                         mtime->second == std::to_string(plan.mtime);
        }
    }
    return plan;
}

bool storeThumbnail(const ThumbnailPlan& plan, std::string_view png, std::string* error) {
    const std::filesystem::path target(plan.path);
    const std::string sizeFolder = target.parent_path().string();
    const std::string cacheFolder = target.parent_path().parent_path().string();
    // For example, a path of .../.cache/thumbnails/normal/x.png gives the folders normal,
    // thumbnails and .cache.
    const std::string cacheParent = target.parent_path().parent_path().parent_path().string();
    // The cache folder's parent (~/.cache) may be missing on a fresh account.
    if (!isDirectory(cacheParent) && !makeFolder(cacheParent, error)) return false;
    if (!makeFolder(cacheFolder, error) || !makeFolder(sizeFolder, error)) return false;

    // The temporary file sits in the same folder as the target, so the rename never crosses
    // filesystems. The pid and mkstemp's random suffix keep concurrent writers apart.
    std::string temporary = plan.path + ".kavelora-" + std::to_string(::getpid()) + "-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        if (error) *error = sizeFolder + ": " + errnoText();
        return false;
    }
    ::fchmod(fd, 0600);
    std::size_t written = 0;
    while (written < png.size()) {
        const ssize_t n = ::write(fd, png.data() + written, png.size() - written);
        if (n < 0 && errno == EINTR) continue;
        // A write that returns zero is treated as a failure, so the loop cannot spin forever.
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    const bool whole = written == png.size();
    // The error is recorded before close, so errno still holds the write's failure.
    if (!whole && error) *error = plan.path + ": " + errnoText();
    if (::close(fd) != 0 || !whole || ::rename(temporary.c_str(), plan.path.c_str()) != 0) {
        if (whole && error) *error = plan.path + ": " + errnoText();
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace kavelora

// The shared thumbnail cache of the Linux desktop (the freedesktop Thumbnail Managing Standard):
// $XDG_CACHE_HOME/thumbnails/normal (longer side 128 px) and large (256 px), each thumbnail a PNG named
// by the MD5 of the file's URI and carrying that URI (Thumb::URI) and the file's modification time in
// seconds (Thumb::MTime). A file manager finds ours there and we use its own; a thumbnail whose time
// differs from the file's is stale and is made again. This part names, checks and stores; making the
// picture is the window's decoding call.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kavelora {

enum class ThumbnailSize { Normal, Large };

int thumbnailPixels(ThumbnailSize size);  // 128 or 256: the longest side a thumbnail may have

// path made absolute against the working folder and cleaned of "." and ".." parts and doubled slashes
// (symbolic links are not followed, as the desktop's file layer names files).
std::string absoluteFilePath(const std::string& path);

// "file://" and the absolute path with every byte escaped as %XX (upper-case hex) except letters,
// digits and - _ . ! ~ * ' ( ) / & = : @ + $ , : the form the desktop's file layer writes, so the
// name hashes to the same thumbnail.
std::string fileUri(const std::string& absolutePath);

// $XDG_CACHE_HOME/thumbnails, else $HOME/.cache/thumbnails; empty when neither is set.
std::string thumbnailCacheFolder();

// The text chunks of a PNG: tEXt, and iTXt when not compressed. Nothing when bytes are no PNG; chunks
// are read up to the first damaged one.
std::optional<std::map<std::string, std::string>> readPngTexts(std::string_view png);

// png with a tEXt chunk for each key and text put right after its header chunk (IHDR), where readers
// look first; png as it is when it is no PNG.
std::string withPngTexts(std::string_view png, const std::vector<std::pair<std::string, std::string>>& texts);

struct ThumbnailPlan {
    std::string uri;          // Thumb::URI
    std::int64_t mtime = 0;   // Thumb::MTime, the file's modification time in whole seconds
    std::string path;         // the thumbnail's place in the cache
    bool fresh = false;       // a thumbnail already lies there for this very file and time
};

// Where the thumbnail of file lies in cacheFolder and whether the one there is still good. Nothing,
// with the reason in error, when file is no readable regular file.
std::optional<ThumbnailPlan> planThumbnail(const std::string& file, ThumbnailSize size, const std::string& cacheFolder,
                                           std::string* error = nullptr);

// Puts png at plan.path: the cache folders are made (mode 0700) where missing, the bytes go to a
// temporary file (mode 0600) renamed into place, so a reader never sees half a thumbnail. False, with
// the reason in error, when it cannot be stored.
bool storeThumbnail(const ThumbnailPlan& plan, std::string_view png, std::string* error = nullptr);

}  // namespace kavelora

#include "metadata/photo_metadata.h"

namespace kavelora {

std::string_view fileTypeName(FileType type) {
    switch (type) {
    case FileType::Jpeg: return "jpeg";
    case FileType::Heif: return "heif";
    case FileType::Webp: return "webp";
    case FileType::Png: return "png";
    case FileType::Tiff: return "tiff";
    case FileType::QuickTime: return "quicktime";
    case FileType::Unknown: break;
    }
    return "";
}

}  // namespace kavelora

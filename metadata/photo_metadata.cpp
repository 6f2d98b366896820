/*
 * Names each FileType by its lowercase text and tells the camera raw types apart from the rest.
 */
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
    case FileType::Cr2: return "cr2";
    case FileType::Cr3: return "cr3";
    case FileType::Crw: return "crw";
    case FileType::Nef: return "nef";
    case FileType::Arw: return "arw";
    case FileType::Dng: return "dng";
    case FileType::Orf: return "orf";
    case FileType::Rw2: return "rw2";
    case FileType::Raf: return "raf";
    case FileType::Pef: return "pef";
    case FileType::Unknown: break;
    }
    // Unknown, and any value outside the enumerators, gives "".
    return "";
}

// This depends on the declaration order: every type declared from Cr2 onward counts as raw.
bool isRawType(FileType type) { return type >= FileType::Cr2; }

}  // namespace kavelora

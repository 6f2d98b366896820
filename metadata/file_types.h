// Which file names the program lists and how an exported copy of each is named.
#pragma once

#include <string>
#include <string_view>

namespace kavelora {

// True for the extensions of the types the program reads, without regard to case: .jpg .jpeg .heic
// .heif .avif .webp .png .tif .tiff .mp4 .mov .m4v .3gp and the raw files' .cr2 .cr3 .crw .nef .arw
// .dng .orf .rw2 .raf .pef. ext includes its dot.
bool isListedExtension(std::string_view ext);

// The extension of an exported copy of the file at path: the source's own extension in upper case,
// ".JPG" for a JPEG (".jpeg" too) and for a name without extension.
std::string copyExtension(std::string_view path);

}  // namespace kavelora

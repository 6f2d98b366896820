#include "core/install_location.h"

#include <filesystem>

namespace kavelora {

bool isSystemInstall(const std::string& programFolder) {
    if (programFolder.empty() || programFolder[0] != '/') return false;
    const std::string folder = std::filesystem::path(programFolder).lexically_normal().string();
    return folder == "/usr" || folder == "/usr/" || folder.rfind("/usr/", 0) == 0;
}

}  // namespace kavelora

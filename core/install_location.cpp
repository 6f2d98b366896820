/*
 * Decides from the executable's folder whether the program counts as installed under /usr, and
 * from that which README paths the about page may offer.
 */
#include "core/install_location.h"

#include <filesystem>

namespace kavelora {

bool isSystemInstall(const std::string& programFolder) {
    // An empty or relative folder never counts as a system install.
    if (programFolder.empty() || programFolder[0] != '/') return false;
    const std::string folder = std::filesystem::path(programFolder).lexically_normal().string();
    // "/usrlocal" does not match, as the prefix tested includes the slash.
    return folder == "/usr" || folder == "/usr/" || folder.rfind("/usr/", 0) == 0;
}

std::vector<std::string> aboutPageCandidates(const std::string& programFolder, const std::string& sourceFolder) {
    namespace fs = std::filesystem;
    const fs::path folder(programFolder);
    std::vector<std::string> pages{(folder / ".." / "share/doc/kavelora/README.md").lexically_normal().string()};
    if (isSystemInstall(programFolder)) return pages;
    pages.push_back((folder / ".." / "README.md").lexically_normal().string());
    if (!sourceFolder.empty()) pages.push_back((fs::path(sourceFolder) / "README.md").lexically_normal().string());
    return pages;
}

}  // namespace kavelora

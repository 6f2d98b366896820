/*
 * Finds the entries whose photo path is not a regular file and points them at a file of the same
 * name in a folder the caller gives. relinkMissing takes the indexes from missingEntries and
 * replaces a path only where that candidate exists, returning how many it replaced.
 */
#include "project/missing_photos.h"

#include <sys/stat.h>

#include "core/fileio.h"

namespace kavelora {

namespace {

// stat follows links, so a link to a regular file counts as present; a folder or broken link
// counts as missing.
bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The last part of a path: what the photo is called wherever it lies.
std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::vector<int> missingEntries(const Project& s) {
    std::vector<int> missing;
    for (int i = 0; i < s.EntryCount(); ++i)
        if (!isRegularFile(s.ProjectTable[static_cast<std::size_t>(i)].ProjectPath)) missing.push_back(i);
    return missing;
}

int relinkMissing(Project& s, const std::string& folder) {
    if (folder.empty()) return 0;
    int relinked = 0;
    for (int i : missingEntries(s)) {
        ProjectEntry& e = s.ProjectTable[static_cast<std::size_t>(i)];
        const std::string name = fileNameOf(e.ProjectPath);
        // A path ending in "/" gives an empty name, which is skipped rather than joined onto the
        // folder.
        if (name.empty()) continue;
        const std::string candidate = joinPath(folder, name);
        if (!isRegularFile(candidate)) continue;
        e.ProjectPath = candidate;
        ++relinked;
    }
    return relinked;
}

}  // namespace kavelora

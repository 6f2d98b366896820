#include "project/folder_listing.h"

#include <filesystem>

#include "metadata/file_types.h"

namespace kavelora {

bool isListedPhotoName(std::string_view name) {
    if (name.empty() || name[0] == '.') return false;
    // Every type the program reads, by extension without regard to case.
    const auto dot = name.rfind('.');
    return dot != std::string_view::npos && isListedExtension(name.substr(dot));
}

FolderListing listPhotoFiles(const std::string& folder, const WorkControl& control) {
    FolderListing out;
    if (folder.empty()) return out;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    if (ec) return out;
    out.opened = true;
    std::size_t seen = 0;
    for (; it != end; it.increment(ec)) {
        if (control.cancelled()) {
            control.report(out.names.size(), 0);
            return out;
        }
        const std::string name = it->path().filename().native();
        // The folder's entry type where the file system gives it; a stat only for links and unknowns.
        std::error_code statError;
        if (isListedPhotoName(name) && it->is_regular_file(statError)) out.names.push_back(name);
        if (++seen % ListingProgressEvery == 0) control.report(out.names.size(), 0);
    }
    out.complete = !ec;
    control.report(out.names.size(), 0);
    return out;
}

}  // namespace kavelora

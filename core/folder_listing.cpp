/*
 * Collects the names of the JPEG photos in one folder: entries not starting with a dot, ending in
 * .jpg or .jpeg in any letter case, and being regular files. Progress goes through WorkControl
 * every ListingProgressEvery entries and once at the end; a cancel returns the names found so far.
 */
#include "core/folder_listing.h"

#include <filesystem>

namespace kavelora {

namespace {

// ASCII only, so each suffix passed to endsWithNoCase must be written in lower case.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool endsWithNoCase(std::string_view name, std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    const std::string_view tail = name.substr(name.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (lower(tail[i]) != suffix[i]) return false;
    return true;
}

}  // namespace

bool isListedPhotoName(std::string_view name) {
    if (name.empty() || name[0] == '.') return false;
    return endsWithNoCase(name, ".jpg") || endsWithNoCase(name, ".jpeg");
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
        // Total is 0 because the number of entries is not known while listing.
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
    // An error while stepping to the next entry leaves complete false, while the names found
    // before it are kept.
    out.complete = !ec;
    control.report(out.names.size(), 0);
    return out;
}

}  // namespace kavelora

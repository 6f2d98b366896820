/*
 * Decides which language files the program can see and load. languageSearchFolders builds the
 * folder list that the other functions take. findLanguageFile resolves a bare name to the first
 * folder that holds it. listLanguageFiles merges the folders' lists so that each name appears
 * once, and only from the folder that lookup would pick. languageNameForLocale and
 * firstStartLanguage turn locale variables into a file name that one of the folders holds.
 */
#include "i18n/language_folders.h"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>

#include "core/fileio.h"

namespace kavelora {

std::vector<std::string> languageSearchFolders(const std::string& programFolder) {
    std::vector<std::string> folders{programFolder};
    // With no program folder, the share path cannot be built, so only the empty entry is returned.
    if (programFolder.empty()) return folders;
    const std::string shared = std::filesystem::path(joinPath(programFolder, "../share/kavelora")).lexically_normal();
    if (shared != programFolder) folders.push_back(shared);
    return folders;
}

std::vector<LanguageListItem> listLanguageFiles(const std::vector<std::string>& folders) {
    std::vector<LanguageListItem> items;
    std::set<std::string> seen;
    for (const std::string& folder : folders) {
        for (LanguageListItem& item : listLanguageFiles(folder)) {
            // Listed from the folder the table would be loaded from, so the list shows what OK takes.
            if (findLanguageFile(folders, item.fileName) != joinPath(folder, item.fileName)) continue;
            // The set keeps the first listing of a name, in folder order.
            if (seen.insert(item.fileName).second) items.push_back(std::move(item));
        }
    }
    return items;
}

std::string findLanguageFile(const std::vector<std::string>& folders, const std::string& name) {
    if (name.empty() || !isBareFileName(name)) return {};
    for (const std::string& folder : folders) {
        const std::string path = joinPath(folder, name);
        std::error_code ec;
        // The error_code overload turns an unreadable path into "not here" instead of throwing,
        // and the search moves on.
        if (std::filesystem::is_regular_file(path, ec)) return path;
    }
    return {};
}

std::string languageNameForLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    const char* chosen = nullptr;
    for (const char* value : {lcAll, lcMessages, lang})
        if (value && *value) {
            chosen = value;
            break;
        }
    if (!chosen) return {};
    const std::string locale(chosen);
    // With none of the separators present, npos keeps the whole value: "de_DE.UTF-8" gives "de",
    // while "C" and "POSIX" fail the two-letter check.
    const std::string language = locale.substr(0, locale.find_first_of("_.@"));
    if (language.size() != 2) return {};
    std::string code;
    for (const char c : language) {
        if (c >= 'a' && c <= 'z') code += static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z') code += c;
        else return {};
    }
    if (code == "EN") return {};
    return "Kavelora" + code + ".lng";
}

std::string firstStartLanguage(const std::vector<std::string>& folders) {
    const std::string name =
        languageNameForLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    // Returns the bare name, not the path, since loading searches the folders again.
    return findLanguageFile(folders, name).empty() ? std::string() : name;
}

}  // namespace kavelora

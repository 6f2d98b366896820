/*
 * Loads and saves the three-line settings file and runs window start-up. Reading takes the path
 * from settingsPathForReading, caps the bytes at MaxSettingsBytes and passes each LF-ended line to
 * processLine. processLine sets the language name, the backup flag, or the slide code and its
 * interval. A last line with no LF is not applied. Writing builds the same three keys with
 * settingsText and tries the program's folder before the user's configuration folder.
 */
#include "session/settings.h"

#include <cstdlib>
#include <sys/stat.h>

#include "core/fileio.h"
#include "core/install_location.h"

namespace kavelora {

namespace {

// Cap on the bytes read and parsed: readFileBytes gets it, and applySettingsBytes ignores anything
// past it.
constexpr std::size_t MaxSettingsBytes = 32767;

void processLine(Declararties& s, const std::string& line) {
    // The key is the text before the first '='. Lines without one, and unknown keys, change
    // nothing.
    const auto eq = line.find('=');
    if (eq == std::string::npos) return;
    const std::string key = line.substr(0, eq);
    const std::string rest = line.substr(eq + 1);
    if (key == "LANGUAGE") {
        // The value runs to the line's last character, which is the CR of a line the program wrote.
        // A line with nothing after "=" gives an empty name.
        std::string value = rest.empty() ? std::string() : rest.substr(0, rest.size() - 1);
        // A value that isn't a bare file name is dropped, and LanguageName keeps its previous
        // value.
        if (isBareFileName(value)) s.LanguageName = value;
    } else if (key == "BACKUP") {
        // Any value not starting with TRUE, such as "FALSE\r" or "true", clears the flag.
        s.BackupCopy = rest.compare(0, 4, "TRUE") == 0 && rest.size() >= 4;
    } else if (key == "DIAINTERVAL") {
        // Only the first character counts: "3\r" gives code 3 and 10000 ms. A value outside 1 to 3
        // leaves both fields as they were.
        if (!rest.empty() && rest[0] >= '1' && rest[0] <= '3') {
            s.DiaIntervalCode = rest[0] - '0';
            s.SlideIntervalMs = slideIntervalForCode(s.DiaIntervalCode);
        }
    }
}

}  // namespace

int slideIntervalForCode(int code) {
    switch (code) {
    case 1: return 1000;
    case 3: return 10000;
    default: return 5000;
    }
}

std::string userConfigFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // An empty variable counts as unset. Without HOME the result is ./.config/kavelora, relative
    // to the working folder.
    if (xdg && *xdg) return joinPath(xdg, "kavelora");
    const char* home = std::getenv("HOME");
    return joinPath(home && *home ? home : ".", ".config/kavelora");
}

std::string settingsPathForReading(const Declararties& s) {
    const std::string beside = joinPath(s.ProgramFolder, SettingsFileName);
    if (!isSystemInstall(s.ProgramFolder) && fileExists(beside)) return beside;
    const std::string user = joinPath(userConfigFolder(), SettingsFileName);
    if (fileExists(user)) return user;
    return {};
}

void applySettingsBytes(Declararties& s, const std::string& bytes) {
    const std::size_t len = bytes.size() < MaxSettingsBytes ? bytes.size() : MaxSettingsBytes;
    std::string line;
    for (std::size_t i = 0; i < len; ++i) {
        const char c = bytes[i];
        if (c != '\n') {
            line += c;
        } else {
            // Lines split only at LF, so a CR stays on the line; the LANGUAGE case drops that last
            // character.
            processLine(s, line);
            line.clear();
        }
    }
}

void loadSettings(Declararties& s) {
    const std::string path = settingsPathForReading(s);
    if (path.empty()) return;
    if (auto bytes = readFileBytes(path, MaxSettingsBytes)) applySettingsBytes(s, *bytes);
}

std::string settingsText(const Declararties& s) {
    std::string text = "LANGUAGE=" + s.LanguageName + "\r\n";
    text += std::string("BACKUP=") + (s.BackupCopy ? "TRUE" : "FALSE") + "\r\n";
    text += "DIAINTERVAL=";
    // An out-of-range code writes "DIAINTERVAL=" with no digit, which processLine ignores on
    // reading.
    if (s.DiaIntervalCode >= 1 && s.DiaIntervalCode <= 3) text += static_cast<char>('0' + s.DiaIntervalCode);
    text += "\r\n";
    return text;
}

std::string saveSettings(const Declararties& s) {
    const std::string text = settingsText(s);
    const std::string beside = joinPath(s.ProgramFolder, SettingsFileName);
    // Falling through covers both a system install and a failed write beside the program.
    if (!isSystemInstall(s.ProgramFolder) && writeFileReplacing(beside, text)) return beside;
    const std::string folder = userConfigFolder();
    // Create the configuration folder and its parent (~/.config may not exist yet).
    const auto parent = folder.substr(0, folder.rfind('/'));
    ::mkdir(parent.c_str(), 0755);
    ::mkdir(folder.c_str(), 0755);
    const std::string user = joinPath(folder, SettingsFileName);
    if (writeFileReplacing(user, text)) return user;
    return {};
}

void startUp(Declararties& s, const std::function<void()>& layout, const std::function<void()>& applyLanguage) {
    s.ListClickEnabled = true;
    s.SlideShowActive = false;
    if (layout) layout();
    // Settings load after layout and before applyLanguage, so the language named in the file is
    // the one applied.
    loadSettings(s);
    s.LanguageTextCount = LanguageLastIndex;
    if (applyLanguage) applyLanguage();
    // Only entries 1 to 15 of SetShift are blanked here.
    for (int n = 1; n <= 15; ++n) s.project.SetShift[n] = BlankMask;
}

}  // namespace kavelora

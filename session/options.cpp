/*
 * Reads and writes the options file as KEY=VALUE lines. loadOptions finds the file with
 * optionsPathForReading, reads at most MaxOptionsBytes and passes the bytes to parseOptions, which
 * splits them at LF and hands each line to processLine. saveOptions writes optionsText beside the
 * program or into the user's configuration folder.
 */
#include "session/options.h"

#include <sys/stat.h>

#include "core/fileio.h"
#include "core/install_location.h"
#include "session/settings.h"

namespace kavelora {

namespace {

constexpr std::size_t MaxOptionsBytes = 32767;
constexpr const char* KeepFileDatesKey = "KEEPFILEDATES";
constexpr const char* CopyFileTimesKey = "COPYFILETIMES";
constexpr const char* ThumbnailGridKey = "THUMBNAILS";

void processLine(Options& o, std::string line) {
    // Dropping the CR of a CR LF line end lets the value compare equal to "TRUE"; a line without
    // '=' is skipped.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto eq = line.find('=');
    if (eq == std::string::npos) return;
    const std::string key = line.substr(0, eq);
    const std::string value = line.substr(eq + 1);
    // Keys and values are compared exactly and case-sensitively: only "TRUE" turns an option on,
    // any other value turns it off, and a later line for the same key wins.
    if (key == KeepFileDatesKey) o.KeepFileDates = value == "TRUE";
    if (key == CopyFileTimesKey) o.CopyFileTimes = value == "TRUE";
    if (key == ThumbnailGridKey) o.ThumbnailGrid = value == "TRUE";
}

}  // namespace

std::string optionsPathForReading(const std::string& programFolder) {
    const std::string beside = joinPath(programFolder, OptionsFileName);
    if (!isSystemInstall(programFolder) && fileExists(beside)) return beside;
    const std::string user = joinPath(userConfigFolder(), OptionsFileName);
    if (fileExists(user)) return user;
    return {};
}

Options parseOptions(const std::string& bytes) {
    Options o;
    // Bytes past the limit are ignored even when the caller passes more.
    const std::size_t len = bytes.size() < MaxOptionsBytes ? bytes.size() : MaxOptionsBytes;
    std::string line;
    for (std::size_t i = 0; i < len; ++i) {
        if (bytes[i] != '\n') {
            line += bytes[i];
        } else {
            processLine(o, line);
            line.clear();
        }
    }
    processLine(o, line);  // a last line without its line end still counts
    return o;
}

std::string optionsText(const Options& o) {
    std::string text = std::string(KeepFileDatesKey) + "=" + (o.KeepFileDates ? "TRUE" : "FALSE") + "\r\n";
    // Written only when on, so a file of a program that never had it stays as it was.
    if (o.CopyFileTimes) text += std::string(CopyFileTimesKey) + "=TRUE\r\n";
    if (o.ThumbnailGrid) text += std::string(ThumbnailGridKey) + "=TRUE\r\n";
    return text;
}

Options loadOptions(const std::string& programFolder) {
    const std::string path = optionsPathForReading(programFolder);
    if (path.empty()) return {};
    if (auto bytes = readFileBytes(path, MaxOptionsBytes)) return parseOptions(*bytes);
    return {};
}

std::string saveOptions(const std::string& programFolder, const Options& o) {
    const std::string text = optionsText(o);
    const std::string beside = joinPath(programFolder, OptionsFileName);
    // A failed write beside the program falls through to the user's folder instead of returning
    // empty.
    if (!isSystemInstall(programFolder) && writeFileReplacing(beside, text)) return beside;
    const std::string folder = userConfigFolder();
    // The parent of the configuration folder is created before the folder itself; mkdir on a
    // folder that already exists leaves it as it is.
    const auto parent = folder.substr(0, folder.rfind('/'));
    ::mkdir(parent.c_str(), 0755);
    ::mkdir(folder.c_str(), 0755);
    const std::string user = joinPath(folder, OptionsFileName);
    if (writeFileReplacing(user, text)) return user;
    return {};
}

}  // namespace kavelora

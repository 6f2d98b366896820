// The options file Kavelora-options.ini: options added after the three-line settings file was fixed.
// KEY=VALUE lines ending in CR LF, in the same folder as the settings file and chosen by the same rule
// (beside the program, else the user's configuration folder; only the user's folder for a program
// installed under /usr, whose folder is not its own), written the same safe way. Unknown keys are
// ignored on reading, so an older program reads a newer file.
#pragma once

#include <string>

namespace kavelora {

inline constexpr const char* OptionsFileName = "Kavelora-options.ini";

struct Options {
    // Keep each photo's modification time across an in-place write. Off: backup tools that compare
    // size and time would otherwise miss the change.
    bool KeepFileDates = false;
    // The export gives each copy its corrected capture time as modification time.
    bool CopyFileTimes = false;
    // The file panel shows its files as a grid of thumbnails rather than a list.
    bool ThumbnailGrid = false;
};

// The file loadOptions reads: beside the program, else in the user's configuration folder; empty
// when neither exists. A program installed under /usr reads only the user's file, so a file left in
// /usr/bin by an earlier version run as root overrides nobody's choice.
std::string optionsPathForReading(const std::string& programFolder);

// Options from a file's bytes (only the first 32767 bytes count); missing keys keep their defaults.
Options parseOptions(const std::string& bytes);
// The bytes saveOptions writes.
std::string optionsText(const Options& o);

Options loadOptions(const std::string& programFolder);

// Writes the options beside the program, or into the user's configuration folder when the program's
// folder cannot be written or lies under /usr; the previous file stays whole when a write fails. Returns the path
// written, or empty when nothing could be written.
std::string saveOptions(const std::string& programFolder, const Options& o);

}  // namespace kavelora

// Small file helpers shared by every part of the core. Files are bytes: one byte, one character.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kavelora {

// Opens a regular file for reading without ever waiting (a named pipe, a device or a folder is
// refused at once); -1 when it cannot be opened or is no regular file.
int openRegularForReading(const std::string& path);

// Reads at most maxBytes bytes from the start of a regular file; nothing when it cannot be read.
std::optional<std::string> readFileBytes(const std::string& path, std::size_t maxBytes = static_cast<std::size_t>(-1));

// Replaces path with bytes so that a symbolic link at path stays and the file it names is replaced, the
// old file's permission bits are kept, a path that is no regular file is refused, and a failure at any point leaves the previous file whole: the bytes go
// to a temporary file in the same folder, are flushed to disk, and the temporary file is renamed over
// the old one. Returns false (and removes the temporary file) when anything fails.
bool writeFileReplacing(const std::string& path, std::string_view bytes);

bool fileExists(const std::string& path);    // a file or folder of that name exists
bool isDirectory(const std::string& path);

// The folder of the running executable, without a trailing "/".
std::string executableFolder();

// A language or settings name taken from outside must stay a bare file name in the program's folder.
bool isBareFileName(std::string_view name);

// Joins a folder and a file name with "/".
std::string joinPath(std::string_view folder, std::string_view name);

// Gives the file at path the modification time seconds (since 1970 UTC), its access time unchanged.
// Returns false when that could not be done.
bool setModificationTime(const std::string& path, long long seconds);

}  // namespace kavelora

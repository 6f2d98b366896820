// The verbs of kavelora-cli. Each takes the arguments after its verb and returns the exit status:
// 0 done, 1 some file could not be read or written, 2 a usage error.
#pragma once

#include <string>
#include <vector>

namespace kavelora::cli {

using Args = std::vector<std::string>;

int cmdInfo(const Args& args);
int cmdShift(const Args& args);
int cmdAdd(const Args& args);
int cmdSort(const Args& args);
int cmdSetShift(const Args& args);
int cmdShow(const Args& args);
int cmdExport(const Args& args);
int cmdRestore(const Args& args);

// True when text is a change mask in its composed form: six signed, zero-padded differences,
// such as +0000+00+00+01+00+00.
bool isComposedMask(const std::string& text);

// Prints "kavelora-cli: " and the message on stderr, and returns 2.
int usageError(const std::string& message);

}  // namespace kavelora::cli

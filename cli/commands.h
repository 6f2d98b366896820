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

// Prints "kavelora-cli: " and the message on stderr, and returns 2.
int usageError(const std::string& message);

}  // namespace kavelora::cli

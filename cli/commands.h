// The verbs of kavelora-cli. Each takes the arguments after its verb and returns the exit status:
// 0 done, 1 some file could not be read or written, 2 a usage error.
#pragma once

#include <string>
#include <vector>

#include "project/project.h"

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
int cmdAlign(const Args& args);
int cmdThumbnail(const Args& args);  // in builds with the picture decoders

// Removes every occurrence of flag (such as "--dry-run") from args; true when there was one.
bool takeFlag(Args& args, const std::string& flag);

// Loads a project for a verb that changes it (an absent file is an empty project when absentIsEmpty);
// false, with a message on stderr, when it cannot be worked on.
bool loadProjectForVerb(kavelora::Project& project, const std::string& path, bool absentIsEmpty);

// The dry runs of set-shift and export: one line per entry, what, old value and new value, tab
// separated; nothing is written.
void printSetShiftPlan(const kavelora::Project& project, int set, const std::string& mask);
void printExportPlan(const kavelora::Project& project, const std::string& folderText, const std::string& baseName);

// Prints "kavelora-cli: " and the message on stderr, and returns 2.
int usageError(const std::string& message);

}  // namespace kavelora::cli

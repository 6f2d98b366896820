// The verbs of kavelora-cli. Each takes the arguments after its verb and returns the exit status:
// 0 done, 1 some file could not be read or written, 2 a usage error.
#pragma once

#include <atomic>
#include <initializer_list>
#include <map>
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
int cmdZone(const Args& args);
int cmdThumbnail(const Args& args);  // in builds with the picture decoders

// The arguments of a verb split into its options and the rest. An option is recognised anywhere
// before "--", which ends the options; after it every argument is an operand, whatever it looks like.
// An argument of one "-" and a letter or digit (a mask such as -30m) is an operand too.
struct ParsedArgs {
    std::map<std::string, std::string> options;  // flag -> "" (a flag) or its value
    Args operands;
    bool has(const std::string& flag) const { return options.count(flag) != 0; }
};
// False, with error set, for an option the verb does not know or one that lacks its value.
bool parseArgs(const Args& args, std::initializer_list<const char*> flags, std::initializer_list<const char*> valued,
               ParsedArgs& out, std::string& error);

// Set when SIGINT, SIGTERM or SIGHUP arrives after holdStopSignals: the verb finishes the file in hand,
// then stops.
extern std::atomic<bool> stopRequested;
void holdStopSignals();

// Names, on stderr, the file a run stopped after and every file left undone; returns 1.
int reportStopped(const std::string& lastDone, const std::vector<std::string>& undone);

// Says on stderr what was done about an interrupted earlier write (nothing when note is empty).
void sayFinished(const std::string& note);

// Removes every occurrence of flag (such as "--dry-run") from args; true when there was one.
bool takeFlag(Args& args, const std::string& flag);

// Loads a project for a verb that changes it (an absent file is an empty project when absentIsEmpty);
// false, with a message on stderr, when it cannot be worked on.
bool loadProjectForVerb(kavelora::Project& project, const std::string& path, bool absentIsEmpty);

// The dry runs of set-shift and export: one line per entry, what, old value and new value, tab
// separated; nothing is written.
void printSetShiftPlan(const kavelora::Project& project, int set, const std::string& mask);

// Prints "kavelora-cli: " and the message on stderr, and returns 2.
int usageError(const std::string& message);

}  // namespace kavelora::cli

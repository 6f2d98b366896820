// kavelora-cli: the program's core for scripts and for photographers with thousands of photos.

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>

#include "cli/commands.h"
#include "kavelora_version.h"

namespace kavelora::cli {

bool takeFlag(Args& args, const std::string& flag) {
    const auto end = std::remove(args.begin(), args.end(), flag);
    const bool found = end != args.end();
    args.erase(end, args.end());
    return found;
}

int usageError(const std::string& message) {
    std::cerr << "kavelora-cli: " << message << "\n";
    std::cerr << "Try 'kavelora-cli --help'.\n";
    return 2;
}

}  // namespace kavelora::cli

namespace {

const char* const HelpText =
    "Usage:\n"
    "  kavelora-cli info [--raw] FILE...                  metadata, one JSON object per line and file\n"
    "  kavelora-cli shift [--no-backup] [--keep-mtime] MASK FILE...\n"
    "                                                     move every found date of each file by MASK, in place\n"
    "  kavelora-cli add PROJECT.kvo [--set N] FILE...     add photos to a project (set N, 1 to 15; default 1)\n"
    "  kavelora-cli sort PROJECT.kvo                      sort the project on date and time\n"
    "  kavelora-cli set-shift PROJECT.kvo N MASK          give set N the mask MASK and rewrite its lines\n"
    "  kavelora-cli show PROJECT.kvo                      the project, as JSON lines\n"
    "  kavelora-cli export PROJECT.kvo FOLDER BASENAME    numbered copies with corrected timestamps\n"
    "  kavelora-cli align PROJECT.kvo REF LINE [REF2 LINE2]\n"
    "                                                     LINE's set (and drift) from same-moment pairs\n"
    "  kavelora-cli restore FILE...                       put FILE.old back in place of FILE\n"
    "  kavelora-cli thumbnail [--large] FILE...           the desktop's cached thumbnail of each FILE, made\n"
    "                                                     where missing or stale: PATH, a tab, the thumbnail\n"
    "  kavelora-cli --help | --version\n"
    "\n"
    "MASK is a change mask: a signed difference for year, month, day, hour, minute and second, such as\n"
    "+0000+00+00+01+00+00 (one hour later), or a signed duration such as +1h, -30m, +1d2h, -1y2mo3d4h5m6s\n"
    "(units y, mo, d, h, m, s) or +0:59:30 (H:MM:SS).\n"
    "info prints the remark as the window shows it; --raw adds the comment's bytes as stored.\n"
    "A progress line appears on stderr when it is a terminal and a verb runs for more than a second.\n"
    "shift, set-shift, align and export take --dry-run: one line per file or entry with what would\n"
    "change, its old and its new value; nothing is written.\n"
    "thumbnail writes 128-pixel thumbnails (256 with --large) into $XDG_CACHE_HOME/thumbnails, where the\n"
    "desktop's file managers share them.\n"
    "Exit status: 0 done, 1 a file could not be read or written, 2 a usage error.\n";

}  // namespace

int main(int argc, char** argv) {
    using namespace kavelora::cli;
    if (argc < 2) return usageError("a verb is missing");
    const std::string verb = argv[1];
    if (verb == "--help" || verb == "-h" || verb == "help") {
        std::fputs(HelpText, stdout);
        return 0;
    }
    if (verb == "--version" || verb == "-V") {
        std::printf("kavelora-cli %s\n", kavelora::ProgramVersion);
        return 0;
    }
    const Args args(argv + 2, argv + argc);
    static const std::map<std::string, int (*)(const Args&)> verbs = {
        {"info", cmdInfo},   {"shift", cmdShift}, {"add", cmdAdd},         {"sort", cmdSort},
        {"set-shift", cmdSetShift}, {"show", cmdShow}, {"export", cmdExport},
        {"restore", cmdRestore}, {"align", cmdAlign},
#ifdef KAVELORA_CLI_PICTURES
        {"thumbnail", cmdThumbnail},
#endif
    };
#ifndef KAVELORA_CLI_PICTURES
    if (verb == "thumbnail") return usageError("thumbnail: this build has no picture decoders (built without the window)");
#endif
    const auto it = verbs.find(verb);
    if (it == verbs.end()) return usageError("unknown verb '" + verb + "'");
    return it->second(args);
}

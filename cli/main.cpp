// kavelora-cli: the program's core for scripts and for photographers with thousands of photos.

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <string>

#include "cli/commands.h"
#include "kavelora_version.h"

namespace kavelora::cli {

bool takeFlag(Args& args, const std::string& flag) {
    // std::remove moves the non-matching arguments forward in their order and returns the new end;
    // it differs from args.end() only when at least one copy of flag was present, and erase then
    // drops the leftover tail.
    const auto end = std::remove(args.begin(), args.end(), flag);
    const bool found = end != args.end();
    args.erase(end, args.end());
    return found;
}

bool parseArgs(const Args& args, std::initializer_list<const char*> flags, std::initializer_list<const char*> valued,
               ParsedArgs& out, std::string& error) {
    auto known = [](std::initializer_list<const char*> list, const std::string& a) {
        return std::any_of(list.begin(), list.end(), [&](const char* f) { return a == f; });
    };
    // Turns false at the first "--", which is not kept as an operand; every later argument, even a
    // known flag, becomes an operand.
    bool options = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (options && a == "--") {
            options = false;
        } else if (options && known(flags, a)) {
            // A flag given twice is stored once.
            out.options[a] = "";
        } else if (options && known(valued, a)) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            // The next argument is taken as the value as it stands, even when it starts with "-"
            // or is "--", and the index skips over it; a repeated valued option keeps its last
            // value.
            out.options[a] = args[++i];
        } else if (options && a.size() > 1 && a[0] == '-' && (a[1] == '-' || !std::isalnum(static_cast<unsigned char>(a[1])))) {
            error = "unknown option '" + a + "'";
            return false;
        } else {
            out.operands.push_back(a);
        }
    }
    return true;
}

// Starts false; only onStopSignal sets it, and nothing in this file clears it.
std::atomic<bool> stopRequested{false};

namespace {
// The handler only stores into the atomic flag; the verb itself decides when to look at it.
void onStopSignal(int) { stopRequested = true; }
}  // namespace

void holdStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    // SA_RESTART lets system calls interrupted by these signals resume instead of failing with
    // EINTR, so the file in hand keeps being read and written until the verb checks stopRequested.
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    // The same handler is installed for all three signals, with no further signals added to the
    // mask while it runs.
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(sig, &sa, nullptr);
}

int reportStopped(const std::string& lastDone, const std::vector<std::string>& undone) {
    // Flushing stdout first puts the verb's buffered lines ahead of this report when both streams
    // reach the same terminal or file.
    std::fflush(stdout);
    // Example: lastDone "a.jpg" and two undone files give "stopped after a.jpg; 2 files left
    // undone:", then one name per line; an empty lastDone says "before the first file".
    std::string text = "kavelora-cli: stopped " + (lastDone.empty() ? std::string("before the first file") : "after " + lastDone) +
                       "; " + std::to_string(undone.size()) + (undone.size() == 1 ? " file" : " files") + " left undone:\n";
    for (const auto& f : undone) text += f + "\n";
    std::fputs(text.c_str(), stderr);
    return 1;
}

// Flushes stdout before writing, for the same ordering as reportStopped.
void sayFinished(const std::string& note) {
    if (note.empty()) return;
    std::fflush(stdout);
    std::cerr << "kavelora-cli: " << note << "\n";
}

int usageError(const std::string& message) {
    std::cerr << "kavelora-cli: " << message << "\n";
    std::cerr << "Try 'kavelora-cli --help'.\n";
    // main returns this status straight from its own checks; a verb's 2 reaches the exit through
    // finishStdout unchanged.
    return 2;
}

}  // namespace kavelora::cli

namespace {

// verbHelp cuts each verb's help out of this text by the "  kavelora-cli " line prefix and by the
// phrases "MASK is", "info prints" and "-- ends the options", so those must stay as they are, and
// the usage block must end at the first empty line.
const char* const HelpText =
    "Usage:\n"
    "  kavelora-cli info [--raw] [--zone ±HH:MM] FILE...  metadata, one JSON object per line and file\n"
    "  kavelora-cli shift [--no-backup] [--keep-mtime|--set-mtime] [--zone ±HH:MM] [--dry-run] MASK FILE...\n"
    "                                                     move every found date of each file by MASK, in place\n"
    "  kavelora-cli add PROJECT.kvo [--set N] FILE...     add photos to a project (set N, 1 to 15; default 1)\n"
    "  kavelora-cli sort PROJECT.kvo                      sort the project on date and time\n"
    "  kavelora-cli set-shift [--dry-run] PROJECT.kvo N MASK\n"
    "                                                     give set N the mask MASK and rewrite its lines\n"
    "  kavelora-cli show PROJECT.kvo                      the project, as JSON lines\n"
    "  kavelora-cli export [--overwrite] [--dry-run] [--set-mtime] PROJECT.kvo FOLDER BASENAME\n"
    "                                                     numbered copies with corrected timestamps\n"
    "  kavelora-cli align [--dry-run] PROJECT.kvo REF LINE [REF2 LINE2]\n"
    "                                                     LINE's set (and drift) from same-moment pairs\n"
    "  kavelora-cli align --gps PROJECT.kvo SET           SET's clock from its photos' GPS time\n"
    "  kavelora-cli zone PROJECT.kvo [±HH:MM|auto]        the trip's time zone: print it, or set it\n"
    "  kavelora-cli restore FILE...                       put FILE.old back in place of FILE\n"
    "  kavelora-cli thumbnail [--large] FILE...           the desktop's cached thumbnail of each FILE, made\n"
    "                                                     where missing or stale: PATH, a tab, the thumbnail\n"
    "  kavelora-cli --help | --version | VERB --help\n"
    "\n"
    "MASK is a change mask: a signed difference for year, month, day, hour, minute and second, such as\n"
    "+0000+00+00+01+00+00 (one hour later), or a signed duration such as +1h, -30m, +1d2h, -1y2mo3d4h5m6s\n"
    "(units y, mo, d, h, m, s) or +0:59:30 (H:MM:SS).\n"
    "info prints the remark as the window shows it; --raw adds the comment's bytes as stored; --zone shows\n"
    "clips (those without Apple's date text) on that zone instead of the machine's.\n"
    "zone sets the zone on which the project shows clips (auto: the photos' most common offset, else the\n"
    "machine's) and rewrites the clip lines; export writes a set zone into the offset tags a photo has.\n"
    "shift --zone writes the zone into the offset tags a photo has (a plain shift leaves them alone) and\n"
    "moves clips on that zone. --set-mtime gives each file (each copy) its corrected capture time as\n"
    "modification time: on the zone written, else the photo's own offset, else the project's zone\n"
    "(export) or the machine's (shift); a clip's own UTC time.\n"
    "A progress line appears on stderr when it is a terminal and a verb runs for more than a second.\n"
    "shift, set-shift, align and export take --dry-run: one line per file or entry with what would\n"
    "change, its old and its new value; nothing is written.\n"
    "align --gps prints the set's new mask, how many photos gave it and the spread of their errors.\n"
    "thumbnail writes 128-pixel thumbnails (256 with --large) into $XDG_CACHE_HOME/thumbnails, where the\n"
    "desktop's file managers share them.\n"
    "export refuses (exit 2) when files already stand at the names of its copies, and names them;\n"
    "--overwrite replaces them.\n"
    "-- ends the options of every verb. A file that another Kavelora program is writing is waited for a\n"
    "few seconds, then named as busy. Ctrl+C lets the file in hand finish, then stops and names what is\n"
    "left undone.\n"
    "Exit status: 0 done, 1 a file could not be read or written, 2 a usage error.\n";

// The usage lines of one verb (with their continuation lines), what a MASK is for the verbs that take
// one, and the notes that hold for every verb.
std::string verbHelp(const std::string& verb) {
    const std::string text = HelpText;
    std::string usage = "Usage:\n";
    const std::string own = "  kavelora-cli " + verb + " ";
    bool inOwn = false;
    // Skips the "Usage:" line; the loop stops at the first empty line, where nl equals at, so only
    // the usage block is scanned.
    std::size_t at = text.find('\n') + 1;
    for (std::size_t nl; (nl = text.find('\n', at)) != std::string::npos && nl > at; at = nl + 1) {
        const std::string line = text.substr(at, nl - at + 1);
        // A line starting with the program name opens a new usage entry and decides whether it is
        // this verb's; the further-indented continuation lines keep that decision. For align, both
        // the plain and the --gps entries are taken.
        if (line.rfind("  kavelora-cli ", 0) == 0) inOwn = line.rfind(own, 0) == 0;
        if (inOwn) usage += line;
    }
    const auto mask = text.find("MASK is"), maskEnd = text.find("info prints");
    const std::string maskNote =
        verb == "shift" || verb == "set-shift" ? text.substr(mask, maskEnd - mask) : std::string();
    // Every verb's help ends with the shared notes from "-- ends the options" to the end, exit
    // statuses included.
    return usage + "\n" + maskNote + text.substr(text.find("-- ends the options"));
}

// A failed write or close of stdout (a full disk, a closed pipe) fails the verb.
int finishStdout(int status) {
    // A flush failure, an error flag left by an earlier failed write, or a failing fclose each
    // count; once one check fails, the later ones, fclose included, are not run.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) || std::fclose(stdout) != 0) {
        // When errno is zero, EIO's message is printed instead.
        std::cerr << "kavelora-cli: cannot write the output: " << std::strerror(errno ? errno : EIO) << "\n";
        // A verb's own non-zero status is kept; only a success is turned into 1.
        return status == 0 ? 1 : status;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kavelora::cli;
    // Usage errors go to stderr and return 2 directly, without passing through finishStdout.
    if (argc < 2) return usageError("a verb is missing");
    const std::string verb = argv[1];
    if (verb == "--help" || verb == "-h" || verb == "help") {
        std::fputs(HelpText, stdout);
        return finishStdout(0);
    }
    if (verb == "--version" || verb == "-V") {
        std::printf("kavelora-cli %s\n", kavelora::ProgramVersion);
        return finishStdout(0);
    }
    // The verb's arguments are everything after the verb itself.
    const Args args(argv + 2, argv + argc);
    // Built once, on the first run of main; without KAVELORA_CLI_PICTURES it has no thumbnail
    // entry.
    static const std::map<std::string, int (*)(const Args&)> verbs = {
        {"info", cmdInfo},   {"shift", cmdShift}, {"add", cmdAdd},         {"sort", cmdSort},
        {"set-shift", cmdSetShift}, {"show", cmdShow}, {"export", cmdExport},
        {"restore", cmdRestore}, {"align", cmdAlign}, {"zone", cmdZone},
#ifdef KAVELORA_CLI_PICTURES
        {"thumbnail", cmdThumbnail},
#endif
    };
#ifndef KAVELORA_CLI_PICTURES
    // Checked before the lookup, so such a build explains the absent verb instead of calling it
    // unknown.
    if (verb == "thumbnail") return usageError("thumbnail: this build has no picture decoders (built without the window)");
#endif
    const auto it = verbs.find(verb);
    if (it == verbs.end()) return usageError("unknown verb '" + verb + "'");
    // VERB --help, anywhere before "--".
    for (const auto& a : args) {
        if (a == "--") break;
        if (a == "--help") {
            std::fputs(verbHelp(verb).c_str(), stdout);
            return finishStdout(0);
        }
    }
    // The verb's status passes through finishStdout, so a failed write of its output turns a
    // success into 1.
    return finishStdout(it->second(args));
}

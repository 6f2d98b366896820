// The verbs that undo and align: restore puts a photo's ".old" backup back in its place; align gives
// a set the mask (and, from two pairs, its entries the own masks) that make same-moment photos agree.
// Also the dry run of set-shift, which prints what that verb would change.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>

#include "cli/commands.h"
#include "core/parallel_reads.h"
#include "metadata/exif_reader.h"
#include "metadata/restore.h"
#include "metadata/timestamps.h"
#include "project/align.h"
#include "project/export.h"
#include "project/project_file.h"
#include "project/sets.h"
#include "project/trip_zone.h"

namespace kavelora::cli {

namespace {

// Flushes stdout before writing to stderr, so result lines printed so far come out ahead of the
// message when both streams go to the same place.
void fail(const std::string& message) {
    std::fflush(stdout);
    std::cerr << "kavelora-cli: " << message << "\n";
}

// A line number as the list shows it (1-based) as a 0-based index. A text of digits always gives an
// index, perhaps outside the project, which the alignment then refuses by name.
bool parseLineNumber(const std::string& text, int& index) {
    // Six digits at most keeps std::stoi from overflowing; a sign, a blank or any other character
    // is refused. For example "12" gives index 11, and "0" gives index -1.
    if (text.empty() || text.size() > 6 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    index = std::stoi(text) - 1;
    return true;
}

// What a line shows now: its date and time columns as one timestamp.
std::string shownTimestamp(const ProjectEntry& e) {
    // The date is taken from columns 21 to 30 and the time from columns 36 to 43, so a line
    // shorter than 44 characters has no readable timestamp and shows "-".
    if (e.ProjectLine.size() < 44) return "-";
    return e.ProjectLine.substr(21, 10) + " " + e.ProjectLine.substr(36, 8);
}

std::string lineName(int index) { return "line " + padNumber(index + 1, 4); }

std::string setName(int set) { return "SET " + padNumber(set, 2); }

// The lines of a set before and after a change of the project, as the dry runs print them.
std::string setLinesPlan(const Project& before, const Project& after, int set) {
    std::string out;
    for (int i = 0; i < before.EntryCount(); ++i) {
        const ProjectEntry& was = before.ProjectTable[std::size_t(i)];
        if (entrySetNumber(was) != set) continue;
        out += lineName(i) + "\t" + shownTimestamp(was) + "\t" + shownTimestamp(after.ProjectTable[std::size_t(i)]) + "\n";
    }
    return out;
}

// Flushed at once, so any later stderr message comes out after this text.
void print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

// Once stop signals are held, a stop is noticed only between files. A file already in hand is
// finished first. Any file that is not restored cleanly makes the exit status 1, and the other
// files are still tried.
int cmdRestore(const Args& given) {
    ParsedArgs parsed;
    std::string error;
    if (!parseArgs(given, {}, {}, parsed, error)) return usageError(error);
    const Args& args = parsed.operands;
    if (args.empty()) return usageError("restore needs at least one FILE");
    holdStopSignals();
    int status = 0;
    std::string lastDone;
    std::map<std::pair<dev_t, ino_t>, std::string> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& path = args[i];
        // The current operand and all the ones after it are handed over as not yet done, together
        // with the last path restored.
        if (stopRequested) return reportStopped(lastDone, Args(args.begin() + static_cast<std::ptrdiff_t>(i), args.end()));
        struct stat st {};
        // emplace fails for a second name of a file seen already, and the map keeps the first
        // name. A path that stat cannot read is not checked here; restorePhoto reports on it.
        if (::stat(path.c_str(), &st) == 0 && !seen.emplace(std::make_pair(st.st_dev, st.st_ino), path).second) {
            fail(path + " is the same file as " + seen[{st.st_dev, st.st_ino}] + "; restored once");
            continue;
        }
        const RestoreResult r = restorePhoto(path);
        sayFinished(r.finished);
        std::string problem;
        switch (r.status) {
        case RestoreStatus::Restored:
            std::printf("%s\trestored from\t%s\n", path.c_str(), r.backup.c_str());
            lastDone = path;
            // A clean restore adds nothing to the status. A restore that carries an error still
            // counts as done, but it is reported and makes the status 1.
            if (r.error.empty()) continue;
            problem = "restored, but " + r.error;
            break;
        case RestoreStatus::NoBackup: problem = "no backup " + r.backup; break;
        case RestoreStatus::NotRegular: problem = r.backup + " or the photo is not a regular file; left as it is"; break;
        case RestoreStatus::Busy: problem = "busy: another program is writing it; not restored"; break;
        case RestoreStatus::Failed: problem = "cannot put " + r.backup + " back: " + r.error; break;
        }
        fail(path + ": " + problem);
        status = 1;
    }
    return status;
}

// align --gps PROJECT SET: the set's clock from its photos' GPS time.
int alignOnGps(const Args& args, bool dryRun) {
    if (args.size() != 2) return usageError("align --gps needs a project file and a set number");
    // std::all_of is true for an empty text, so the empty check is what keeps std::stoi from
    // throwing. Anything that is not one or two digits becomes 0, which the range check below
    // refuses.
    const int set = args[1].size() <= 2 && std::all_of(args[1].begin(), args[1].end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                            !args[1].empty()
                        ? std::stoi(args[1])
                        : 0;
    if (set < 1 || set > 15) return usageError("the set number must be 1 to 15, not '" + args[1] + "'");
    Project p;
    if (!loadProjectForVerb(p, args[0], false)) return 1;
    // The GPS times of the set's photos, read several at once.
    std::map<std::string, std::string> gps;
    // Photos of other sets give an empty string without being read. Only the second callback fills
    // the map, and empty GPS times are never stored.
    forEachInOrder<std::string>(
        p.ProjectTable.size(),
        [&](std::size_t i) {
            const ProjectEntry& e = p.ProjectTable[i];
            return entrySetNumber(e) == set ? readExif(e.ProjectPath).times.gpsUtc : std::string();
        },
        [&](std::size_t i, std::string&& t) {
            if (!t.empty()) gps[p.ProjectTable[i].ProjectPath] = std::move(t);
        });
    const TripZone zone = tripZone(p);
    // Through operator[], a photo without a GPS time yields an empty string (and an empty map
    // entry). A trip zone that comes from the machine is looked up at each instant; any other
    // source uses its fixed offset.
    const GpsAlignment r = alignToGps(
        p, set, [&](const ProjectEntry& e) { return gps[e.ProjectPath]; },
        [&](std::int64_t utc) { return zone.source == ZoneSource::Machine ? machineZoneAt(utc) : zone.seconds; });
    // Exit 2 means there was nothing to align, 1 means an I/O failure; usage errors come from
    // usageError.
    if (r.photos == 0) {
        fail(setName(set) + " has no photo with GPS time; nothing changed");
        return 2;
    }
    if (r.setMask.empty()) {
        fail(alignErrorText(AlignError::NoMask));
        return 2;
    }
    // A spread of more than 120 seconds only warns; the mask is still applied and saved.
    if (r.spread > 120)
        fail("warning: the errors of " + setName(set) + " spread over " + std::to_string(r.spread) +
             " s; a photo's GPS time may be stale");
    // The change is made on a copy, so the dry run can compare the old lines with the new ones and
    // nothing is written.
    Project after = p;
    applySetMask(after, set, r.setMask);
    if (dryRun) {
        print(setName(set) + " mask\t" + p.SetShift[std::size_t(set)] + "\t" + r.setMask + "\n" + setLinesPlan(p, after, set));
        return 0;
    }
    if (!saveProject(after, args[0])) {
        fail("cannot write the project " + args[0]);
        return 1;
    }
    print(r.setMask + "\t" + std::to_string(r.photos) + " photos\tspread " + std::to_string(r.spread) + " s\n");
    return 0;
}

// Two line numbers after the project form one pair; four form two pairs and give the drift
// alignment. The line numbers are checked before the project is loaded. An absent project loads as
// an empty one, and the alignment then refuses its lines.
int cmdAlign(const Args& given) {
    ParsedArgs parsed;
    std::string error;
    if (!parseArgs(given, {"--dry-run", "--gps"}, {}, parsed, error)) return usageError(error);
    const Args& args = parsed.operands;
    const bool dryRun = parsed.has("--dry-run");
    if (parsed.has("--gps")) return alignOnGps(args, dryRun);
    if (args.size() != 3 && args.size() != 5)
        return usageError("align needs a project file and a pair of line numbers (REF LINE), or two pairs");
    std::vector<int> lines(args.size() - 1);
    for (std::size_t i = 1; i < args.size(); ++i)
        if (!parseLineNumber(args[i], lines[i - 1])) return usageError("'" + args[i] + "' is not a line number");

    Project p;
    if (!loadProjectForVerb(p, args[0], true)) return 1;
    const bool drift = lines.size() == 4;
    const AlignResult r = drift ? alignFromTwoPairs(p, lines[0], lines[1], lines[2], lines[3])
                                : alignFromPair(p, lines[0], lines[1]);
    if (!r.ok()) {
        fail(alignErrorText(r.error));
        return 2;
    }
    Project after = p;
    // The own masks and the set mask are both applied to the copy, and the saved project holds
    // both.
    applyOwnMasks(after, r);
    applySetMask(after, r.set, r.setMask);

    if (dryRun) {
        std::string out = setName(r.set) + " mask\t" + p.SetShift[std::size_t(r.set)] + "\t" + r.setMask + "\n";
        // Only the own masks that actually change are listed.
        for (const OwnMaskChange& c : r.ownMasks) {
            const std::string& old = p.ProjectTable[std::size_t(c.index)].ProjectShift;
            if (old != c.mask) out += lineName(c.index) + " own mask\t" + old + "\t" + c.mask + "\n";
        }
        print(out + setLinesPlan(p, after, r.set));
        return 0;
    }
    if (!saveProject(after, args[0])) {
        fail("cannot write the project " + args[0]);
        return 1;
    }
    std::string out = r.setMask + "\n";
    // The count of replaced own masks is printed only for the two-pair form.
    if (drift) out += std::to_string(r.replacedOwnMasks) + " own masks replaced\n";
    print(out);
    return 0;
}

// Prints the set-shift plan from a changed copy; project itself is left as it is.
void printSetShiftPlan(const Project& project, int set, const std::string& mask) {
    Project after = project;
    applySetMask(after, set, mask);
    print(setName(set) + " mask\t" + project.SetShift[std::size_t(set)] + "\t" + mask + "\n" +
          setLinesPlan(project, after, set));
}

}  // namespace kavelora::cli

// The project verbs: add, sort, set-shift, show, export. A verb that changes a project loads it (an
// absent file is an empty project), works as the window's operation does, and saves it. A file that is
// not a project, or one that is damaged, is left as it is: saving what could be read would lose the rest.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

#include "cli/commands.h"
#include "cli/json.h"
#include "cli/progress.h"
#include "core/fileio.h"
#include "core/parallel_reads.h"
#include "metadata/exif_reader.h"
#include "metadata/mask_text.h"
#include "metadata/timestamps.h"
#include "project/export.h"
#include "project/project_file.h"
#include "project/project_list.h"
#include "project/sets.h"
#include "project/trip_zone.h"
#include "metadata/quicktime_dates.h"

namespace kavelora::cli {

namespace {

// Clears the progress line first, so the message does not run into it.
void fail(const std::string& message) {
    clearProgressLine();
    std::cerr << "kavelora-cli: " << message << "\n"; }

// Why a project cannot be read: a path that is no regular file is named as such.
std::string unreadable(const std::string& path) {
    // A path that stat can read and that is not a regular file gets its own message. Absent files
    // and unreadable ones get the general one.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return "the project " + path + " is not a regular file";
    return "cannot read the project " + path;
}

// Loads the project at path into s. Returns false (with a message) when it cannot be worked on.
bool loadForUse(Project& s, const std::string& path, bool absentIsEmpty) {
    // The project is cleared first, so an absent project that may be empty is returned with no
    // entries. After Damaged, s holds the entries that were read, and their count goes into the
    // message.
    clearProject(s);
    if (absentIsEmpty && !fileExists(path)) return true;
    switch (loadProjectFile(s, path)) {
    case ProjectLoadStatus::Complete: return true;
    case ProjectLoadStatus::Unreadable: fail(unreadable(path)); break;
    case ProjectLoadStatus::NotProject: fail(path + " is not a project file (no \"KVO01\" at its start)"); break;
    case ProjectLoadStatus::Damaged:
        fail(path + " is damaged; only its first " + std::to_string(s.EntryCount()) + " entries could be read");
        break;
    }
    return false;
}

// Returns the exit status to use: 0 when saved, 1 after the message.
int save(const Project& s, const std::string& path) {
    if (saveProject(s, path)) return 0;
    fail("cannot write the project " + path);
    return 1;
}

// A set number 1 to 15 given as decimal digits.
int parseSetNumber(const std::string& text) {
    // 0 stands for refused. For example "07" gives 7, while "0", "16" and "123" give 0.
    if (text.empty() || text.size() > 2) return 0;
    for (char c : text)
        if (c < '0' || c > '9') return 0;
    const int n = std::stoi(text);
    return n >= 1 && n <= 15 ? n : 0;
}

// A path as given made absolute: a relative one is joined to the current folder, its bytes otherwise
// kept, so the project finds its photos from any folder.
std::string absolutePath(const std::string& file) {
    // If getcwd fails, the relative path is returned unchanged. Otherwise the buffer is cut at its
    // first NUL before joining.
    if (!file.empty() && file[0] == '/') return file;
    std::string cwd(4096, '\0');
    if (!::getcwd(cwd.data(), cwd.size())) return file;
    cwd.resize(std::char_traits<char>::length(cwd.c_str()));
    return joinPath(cwd, file);
}

// "zone":"+HH:MM","zone_source":"set"|"photos"|"machine"
std::string zoneFields(const TripZone& z) {
    // Returns the two fields without braces; each caller wraps them.
    return "\"zone\":" + jsonString(zoneText(z.seconds)) + ",\"zone_source\":" +
           jsonString(std::string(zoneSourceName(z.source)));
}

}  // namespace

// The loader for verbs in other files, such as align.
bool loadProjectForVerb(Project& project, const std::string& path, bool absentIsEmpty) {
    return loadForUse(project, path, absentIsEmpty);
}

int cmdAdd(const Args& given) {
    ParsedArgs parsed;
    std::string error;
    // --set is checked before the photo list, so a bad set number is reported even when no photos
    // are given.
    if (!parseArgs(given, {}, {"--set"}, parsed, error)) return usageError(error);
    if (parsed.operands.empty()) return usageError("add needs a project file and photos");
    const std::string project = parsed.operands[0];
    const Args files(parsed.operands.begin() + 1, parsed.operands.end());
    std::string setText = "SET 01";
    if (parsed.has("--set")) {
        const int n = parseSetNumber(parsed.options["--set"]);
        if (n == 0) return usageError("--set needs a set number from 1 to 15, not '" + parsed.options["--set"] + "'");
        setText = "SET " + padNumber(n, 2);
    }
    if (files.empty()) return usageError("add needs at least one photo");

    Project s;
    if (!loadForUse(s, project, true)) return 1;
    int status = 0;
    ProgressLine line(static_cast<long>(files.size()));
    // Several photos are read at once; they are added, and refused, in argument order.
    struct Photo {
        bool found = false;
        std::string folder, name;
        PhotoMetadata meta;
    };
    std::vector<Photo> photos;
    photos.reserve(files.size());
    forEachInOrder<Photo>(
        files.size(),
        [&](std::size_t i) {
            Photo p;
            const std::string& file = files[i];
            // A missing path or a folder leaves found false, and it is refused later in argument
            // order.
            if (!fileExists(file) || isDirectory(file)) return p;
            // The folder and the name of the absolute path: the path stored is folder + "/" + name.
            const std::string full = absolutePath(file);
            const auto slash = full.rfind('/');
            p.found = true;
            // For example "/home/u/a.jpg" gives folder "/home/u" and name "a.jpg", while "/a.jpg"
            // gives folder "/". With no slash at all, the folder is empty and the path is the bare
            // name.
            p.folder = slash == std::string::npos ? std::string() : full.substr(0, slash == 0 ? 1 : slash);
            p.name = slash == std::string::npos ? full : full.substr(slash + 1);
            p.meta = readExif(p.folder.empty() ? p.name : joinPath(p.folder, p.name));
            return p;
        },
        [&](std::size_t, Photo&& p) {
            line.step();
            sayFinished(p.meta.interruptedWrite);
            photos.push_back(std::move(p));
        });
    // read runs parallel to photos and files by index. Clips are adjusted to the project's trip
    // zone before the entries are made from them.
    std::vector<PhotoMetadata> read;
    for (Photo& p : photos) read.push_back(std::move(p.meta));
    showClipsOnTripZone(s, read);
    // Each new entry is numbered one past the current count. A refused photo makes the status 1,
    // but the photos before and after it are still added.
    for (std::size_t i = 0; i < photos.size(); ++i) {
        const Photo& p = photos[i];
        const std::string& file = files[i];
        if (!p.found) {
            fail("no photo " + file + "; not added");
            status = 1;
        } else if (s.EntryCount() >= MaxEntries) {
            fail("the project holds " + std::to_string(MaxEntries) + " entries; " + file + " not added");
            status = 1;
        } else {
            const std::string path = p.folder.empty() ? p.name : joinPath(p.folder, p.name);
            s.ProjectTable.push_back(makeEntry(s.EntryCount() + 1, setText, path, p.name, read[i]));
        }
    }
    // The project is saved even when nothing was added. A failed save's status takes precedence
    // over refused photos.
    const int saved = save(s, project);
    return saved != 0 ? saved : status;
}

// The operands of a verb that takes no options but "--"; false after a usage error.
bool operandsOnly(const Args& given, std::initializer_list<const char*> flags, ParsedArgs& parsed, int& status) {
    std::string error;
    if (parseArgs(given, flags, {}, parsed, error)) return true;
    status = usageError(error);
    return false;
}

int cmdSort(const Args& given) {
    ParsedArgs parsed;
    int usage = 0;
    if (!operandsOnly(given, {}, parsed, usage)) return usage;
    const Args& args = parsed.operands;
    if (args.size() != 1) return usageError("sort needs one project file");
    Project s;
    // An absent project is sorted as an empty one and then saved, so the file is created.
    if (!loadForUse(s, args[0], true)) return 1;
    sortOnDate(s);
    return save(s, args[0]);
}

int cmdSetShift(const Args& given) {
    ParsedArgs parsed;
    int usage = 0;
    // All operands are checked before the project is loaded; a dry run prints the plan and saves
    // nothing.
    if (!operandsOnly(given, {"--dry-run"}, parsed, usage)) return usage;
    const Args& args = parsed.operands;
    const bool dryRun = parsed.has("--dry-run");
    if (args.size() != 3) return usageError("set-shift needs a project file, a set number and a mask");
    const int n = parseSetNumber(args[1]);
    if (n == 0) return usageError("the set number must be 1 to 15, not '" + args[1] + "'");
    const std::optional<std::string> mask = parseMaskText(args[2]);
    if (!mask) return usageError("'" + args[2] + "' is not a change mask; " + MaskFormsHint);
    Project s;
    if (!loadForUse(s, args[0], true)) return 1;
    if (dryRun) {
        printSetShiftPlan(s, n, *mask);
        return 0;
    }
    applySetMask(s, n, *mask);
    return save(s, args[0]);
}

int cmdShow(const Args& given) {
    ParsedArgs parsed;
    int usage = 0;
    if (!operandsOnly(given, {}, parsed, usage)) return usage;
    const Args& args = parsed.operands;
    if (args.size() != 1) return usageError("show needs one project file");
    Project s;
    // This loads directly rather than through loadForUse, so a foreign or damaged file still shows
    // what could be read. Only an unreadable one prints nothing.
    const ProjectLoadStatus status = loadProjectFile(s, args[0]);
    if (status == ProjectLoadStatus::Unreadable) {
        fail(unreadable(args[0]));
        return 1;
    }
    // What could be read is shown in every case; a foreign or damaged file is also named on stderr.
    std::string out = "{\"sets\":[";
    // Set masks are read from indexes 1 to 15 in order, and index 0 is not shown.
    for (int n = 1; n <= 15; ++n) {
        if (n > 1) out += ",";
        out += jsonString(s.SetShift[static_cast<std::size_t>(n)]);
    }
    out += "]," + zoneFields(tripZone(s)) + "}\n";
    for (const auto& e : s.ProjectTable) {
        out += "{\"line\":" + jsonString(e.ProjectLine) + ",\"path\":" + jsonString(e.ProjectPath) +
               ",\"date\":" + jsonString(e.ProjectDate) + ",\"mask\":" + jsonString(e.ProjectShift) +
               ",\"remark\":" + jsonString(e.ProjectRemark) + "}\n";
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    // Flushed before the stderr message, so the listing comes first.
    std::fflush(stdout);
    if (status == ProjectLoadStatus::NotProject) {
        fail(args[0] + " is not a project file (no \"KVO01\" at its start)");
        return 1;
    }
    if (status == ProjectLoadStatus::Damaged) {
        fail(args[0] + " is damaged; only its first " + std::to_string(s.EntryCount()) + " entries could be read");
        return 1;
    }
    return 0;
}

int cmdZone(const Args& args) {
    // This verb takes its operands raw, without parseArgs. With one operand it only reads, and an
    // absent project is an error.
    if (args.empty() || args.size() > 2) return usageError("zone needs a project file, and a zone (+HH:MM or auto) to set");
    Project s;
    if (args.size() == 1) {
        if (!loadForUse(s, args[0], false)) return 1;
        std::printf("{%s}\n", zoneFields(tripZone(s)).c_str());
        return 0;
    }
    const std::string& text = args[1];
    // "auto" is passed to setTripZone as an empty string. Any other text must be exactly six
    // characters and parse as a zone.
    if (text != "auto" && (text.size() != 6 || !parseZone(text)))
        return usageError("'" + text + "' is no zone; use +HH:MM, -HH:MM or auto");
    if (!loadForUse(s, args[0], true)) return 1;
    int missed = 0;
    setTripZone(s, text == "auto" ? std::string() : text, &missed);
    // Entries that could not be read do not stop the save; they only make the exit status 1.
    if (missed > 0) fail(std::to_string(missed) + " entries could not be read; their lines are left as they were");
    const int saved = save(s, args[0]);
    if (saved != 0) return saved;
    std::printf("{%s}\n", zoneFields(tripZone(s)).c_str());
    return missed > 0 ? 1 : 0;
}

// Options are read before the project is loaded; the signals are held only for a real run, and
// cancel points at stopRequested.
int cmdExport(const Args& given) {
    ParsedArgs parsed;
    int usage = 0;
    if (!operandsOnly(given, {"--dry-run", "--overwrite", "--set-mtime"}, parsed, usage)) return usage;
    const Args& args = parsed.operands;
    const bool dryRun = parsed.has("--dry-run");
    const bool setMtime = parsed.has("--set-mtime");
    if (args.size() != 3) return usageError("export needs a project file, a folder and a base name");
    Project s;
    if (!loadForUse(s, args[0], false)) return 1;
    ExportOptions options;
    options.baseName = args[2];
    options.setMtime = setMtime;
    options.dryRun = dryRun;
    if (dryRun) {
        // The folder as the export would take it, without creating it.
        options.folder = args[1];
        // A dry run takes the folder as given, with one trailing slash or backslash removed. A
        // real run has prepareExportFolder make it usable and gets an empty string on failure.
        if (!options.folder.empty() && (options.folder.back() == '/' || options.folder.back() == '\\')) options.folder.pop_back();
    } else {
        options.folder = prepareExportFolder(args[1]);
        if (options.folder.empty()) {
            fail("cannot use or create the folder '" + args[1] + "'");
            return 1;
        }
    }
    // Files of the user's at the copies' names are not replaced without being asked for.
    if (!parsed.has("--overwrite")) {
        // Exit status 2 with the list of clashing names; no copy is made.
        const std::vector<std::string> existing = existingCopyNames(s, options);
        if (!existing.empty()) {
            std::string text = "kavelora-cli: " + std::to_string(existing.size()) +
                               (existing.size() == 1 ? " file stands" : " files stand") +
                               " at the names of the copies; nothing was copied (--overwrite replaces them):\n";
            for (const auto& name : existing) text += name + "\n";
            std::fputs(text.c_str(), stderr);
            return 2;
        }
    }
    ExportProgress progress;
    ProgressLine line(s.EntryCount());
    progress.afterCopy = [&line](int done, int) { line.show(done); };
    progress.cancel = &stopRequested;
    if (!dryRun) holdStopSignals();
    const ExportReport report = exportProject(s, options, progress);
    line.finish();
    if (dryRun) {
        std::string out;
        for (const auto& c : report.copies) {
            const ProjectEntry& e = s.ProjectTable[std::size_t(c.index)];
            // The old timestamp is the last 19 characters of the stored date, taken the same way
            // as the project lines show it.
            const std::string old = e.ProjectDate.size() > 19 ? e.ProjectDate.substr(e.ProjectDate.size() - 19) : e.ProjectDate;
            out += c.dest + "\t" + old + "\t" + correctedTimestamp(s, c.index) + "\n";
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
    }
    for (const auto& k : report.skipped)
        fail("skipped entry " + std::to_string(k.index + 1) + " (" + k.path + "): " + k.reason);
    if (report.outOfSpace || report.cancelled) {
        const std::string last = report.copies.empty() ? std::string() : report.copies.back().dest;
        Args undone;
        // A negative stoppedAt lists no paths. For example, with stoppedAt 4 of 10 entries, the
        // paths of indexes 4 to 9 are listed as not done.
        for (int i = report.stoppedAt; i >= 0 && i < s.EntryCount(); ++i) undone.push_back(s.ProjectTable[std::size_t(i)].ProjectPath);
        if (report.outOfSpace) {
            // stoppedAt is 0-based, so one is added to match the line numbers users see.
            fail("the disk is full: the export stopped at entry " + std::to_string(report.stoppedAt + 1) + "; " +
                 std::to_string(report.copied) + (report.copied == 1 ? " copy" : " copies") + " complete" +
                 (last.empty() ? std::string() : ", the last " + last));
        }
        return reportStopped(last, undone);
    }
    // Skipped entries are named above and make the exit status 1; otherwise it is 0.
    return report.skipped.empty() ? 0 : 1;
}

}  // namespace kavelora::cli

// info and shift: reading and correcting photos in place.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>

#include "cli/commands.h"
#include "cli/json.h"
#include "cli/progress.h"
#include "core/fileio.h"
#include "core/parallel_reads.h"
#include "metadata/exif_reader.h"
#include "metadata/mask_text.h"
#include "metadata/quicktime_dates.h"
#include "metadata/remark_text.h"
#include "metadata/timestamp_writer.h"
#include "metadata/timestamps.h"

namespace kavelora::cli {

namespace {

std::string lastTimestamp(const std::string& stored) {
    return stored.size() > 19 ? stored.substr(stored.size() - 19) : stored;
}

void cannot(const char* what, const std::string& path) {
    clearProgressLine();
    std::cerr << "kavelora-cli: cannot " << what << " " << path << "\n";
}

// One line of JSON with the fields the reader found, in a fixed key order.
// The remark is the text the window shows; the comment's raw bytes come only when asked for.
std::string infoLine(const std::string& path, const PhotoMetadata& meta, bool raw) {
    const auto& found = meta.found;
    const auto& f = meta.fields;
    std::string o = "{\"path\":" + jsonString(path) + ",\"jpeg\":" + (found[ExifJpeg] ? "true" : "false");
    auto text = [&](const char* key, const std::string& value) { o += ",\"" + std::string(key) + "\":" + jsonString(value); };
    auto number = [&](const char* key, long long value) { o += ",\"" + std::string(key) + "\":" + std::to_string(value); };
    // The container; absent for a file of no known type.
    if (meta.type != FileType::Unknown) {
        text("type", std::string(fileTypeName(meta.type)));
        o += ",\"sidecars\":[";
        for (std::size_t i = 0; i < meta.sidecars.size(); ++i) o += (i ? "," : "") + jsonString(meta.sidecars[i].path);
        o += "]";
    }
    if (found[ExifMake]) text("make", f.Make);
    if (found[ExifModel]) text("model", f.Model);
    if (found[ExifWidth]) text("width", f.PixelXDimension);
    if (found[ExifHeight]) text("height", f.PixelYDimension);
    if (found[ExifOriginal]) text("original", lastTimestamp(f.DateTimeOriginal));
    if (found[ExifDigitized]) text("digitized", lastTimestamp(f.DateTimeDigitized));
    if (found[ExifOriginal]) number("original_pos", f.DateTimeOriginalLoc.Offset);
    if (found[ExifDigitized]) number("digitized_pos", f.DateTimeDigitizedLoc.Offset);
    const TimeExtras& x = meta.times;
    if (!x.offsetOriginal.empty()) text("offset_original", x.offsetOriginal);
    if (!x.offsetDigitized.empty()) text("offset_digitized", x.offsetDigitized);
    if (!x.subsecOriginal.empty()) text("subsec_original", x.subsecOriginal);
    if (!x.subsecDigitized.empty()) text("subsec_digitized", x.subsecDigitized);
    if (!x.gpsUtc.empty()) text("gps_utc", x.gpsUtc);
    if (meta.clip.present) text("utc", timestampText(meta.clip.utc));
    if (meta.clip.present && found[ExifOriginal]) text("zone", zoneText(meta.clip.zone));
    // A comment that is there but blank (all NULs or blanks, as many cameras write it) gives an empty
    // remark; only a photo without a comment has no remark key.
    if (found[ExifComment]) o += ",\"remark\":" + jsonText(remarkText(" " + f.UserCommentValue));
    if (found[ExifComment] && raw) {
        text("comment", f.UserComment);
        number("comment_pos", f.UserCommentLoc.Offset);
    }
    return o + "}\n";
}

}  // namespace

int cmdInfo(const Args& given) {
    ParsedArgs parsed;
    std::string error;
    if (!parseArgs(given, {"--raw"}, {"--zone"}, parsed, error)) return usageError(error);
    const bool raw = parsed.has("--raw");
    // --zone ±HH:MM: clips without an Apple date text are shown on that zone instead of the machine's.
    std::optional<std::int32_t> zone;
    if (parsed.has("--zone")) {
        const std::string& text = parsed.options.at("--zone");
        zone = parseZone(text);
        if (!zone || text.size() != 6) return usageError("'" + text + "' is no zone; use +HH:MM or -HH:MM");
    }
    const Args& files = parsed.operands;
    if (files.empty()) return usageError("info needs at least one FILE");
    int status = 0;
    std::string out;
    ProgressLine progress(static_cast<long>(files.size()));
    // Several files are read at once; their lines still come out in argument order.
    forEachInOrder<PhotoMetadata>(
        files.size(),
        [&](std::size_t i) {
            PhotoMetadata meta = readExif(files[i]);
            if (zone) showClipOnZone(meta, *zone);
            return meta;
        },
        [&](std::size_t i, PhotoMetadata&& meta) {
            const std::string& path = files[i];
            progress.step();
            if (!meta.interruptedWrite.empty()) {
                clearProgressLine();
                std::fwrite(out.data(), 1, out.size(), stdout);
                out.clear();
                sayFinished(meta.interruptedWrite);
            }
            if (!meta.readable) {
                clearProgressLine();
                std::fwrite(out.data(), 1, out.size(), stdout);
                out.clear();
                std::fflush(stdout);
                cannot("read", path);
                status = 1;
                return;
            }
            out += infoLine(path, meta, raw);
            if (out.size() > 60000) {
                clearProgressLine();
                std::fwrite(out.data(), 1, out.size(), stdout);
                out.clear();
            }
        });
    progress.finish();
    std::fwrite(out.data(), 1, out.size(), stdout);
    return status;
}

int cmdShift(const Args& given) {
    ParsedArgs parsed;
    std::string error;
    if (!parseArgs(given, {"--no-backup", "--keep-mtime", "--set-mtime", "--dry-run"}, {"--zone"}, parsed, error))
        return usageError(error);
    const bool setMtime = parsed.has("--set-mtime");
    if (setMtime && parsed.has("--keep-mtime")) return usageError("--keep-mtime and --set-mtime exclude each other");
    // A zone given is the clock a clip is shown and moved on, and goes into the offsets a photo has; a
    // plain shift corrects a clock and leaves the zone tags alone.
    const std::string zoneGiven = parsed.has("--zone") ? parsed.options.at("--zone") : std::string();
    const std::optional<std::int32_t> zone = zoneGiven.empty() ? std::nullopt : parseZone(zoneGiven);
    if (parsed.has("--zone") && (!zone || zoneGiven.size() != 6))
        return usageError("'" + zoneGiven + "' is no zone; use +HH:MM or -HH:MM");
    const Args& args = parsed.operands;
    if (args.empty()) return usageError("shift needs a MASK and at least one FILE");
    const std::optional<std::string> maskText = parseMaskText(args[0]);
    if (!maskText) return usageError("'" + args[0] + "' is not a change mask; " + MaskFormsHint);
    const std::string mask = *maskText;
    if (args.size() == 1) return usageError("shift needs at least one FILE");

    WriteOptions options;
    options.backup = !parsed.has("--no-backup");
    options.keepMtime = parsed.has("--keep-mtime");
    options.dryRun = parsed.has("--dry-run");
    options.stop = &stopRequested;
    if (!options.dryRun) holdStopSignals();

    int status = 0;
    bool anyDate = false, anyWithout = false;
    std::string lastDone;

    // What the plan of one photo found, kept until its batch is written.
    struct Planned {
        std::string path, before = "-", after = "-";
        bool hasDate = false;
        TimestampChange change;
        struct stat st {};
    };
    // What became of one photo, said once its batch is written.
    auto report = [&](const Planned& p, const WriteResult& r, const PhotoMetadata& meta) {
        const std::string& path = p.path;
        clearProgressLine();
        sayFinished(r.finished);
        if (!r.ok && !meta.readable) {
            std::fflush(stdout);
            status = 1;
            if (r.busy) {
                std::cerr << "kavelora-cli: " << path << " is busy: another program is writing it; not shifted\n";
            } else if (::access(path.c_str(), R_OK) == 0 && S_ISREG(p.st.st_mode) && !options.dryRun &&
                       r.error.rfind("the photo cannot be opened", 0) == 0) {
                std::cerr << "kavelora-cli: cannot write " << path << ": " << r.error << "\n";
            } else {
                cannot("read", path);
            }
            return;
        }
        if (!r.ok) {
            std::fflush(stdout);
            std::cerr << "kavelora-cli: cannot " << (options.dryRun ? "shift " : "write ") << path << ": " << r.error << "\n";
            status = 1;
            return;
        }
        if (!p.hasDate) {
            anyWithout = true;
            if (p.before == "-") {
                std::fflush(stdout);
                std::cerr << "kavelora-cli: " << path << ": no date, not shifted\n";
            }
            return;
        }
        anyDate = true;
        lastDone = path;
        if (setMtime && !options.dryRun) {
            const auto instant = captureInstant(readExif(path), zone, std::nullopt);
            if (!instant || !setModificationTime(path, *instant)) {
                std::fflush(stdout);
                std::cerr << "kavelora-cli: cannot give " << path << " its capture time as file time\n";
                status = 1;
            }
        }
        std::printf("%s\t%s\t%s\n", path.c_str(), p.before.c_str(), p.after.c_str());
        // Each sidecar follows its photo, planned as the real run plans it; one line for each that changes.
        if (options.dryRun) {
            for (const Sidecar& side : meta.sidecars) {
                std::string why;
                const auto patches = sidecarPatches(side, p.change, why);
                if (!why.empty()) {
                    clearProgressLine();
                    std::fflush(stdout);
                    std::cerr << "kavelora-cli: cannot write sidecar " << side.path << ": " << why << "\n";
                    status = 1;
                } else if (!patches.empty()) {
                    std::printf("%s\t%s\t%s\n", side.path.c_str(), p.before.c_str(), p.after.c_str());
                }
            }
            return;
        }
        for (const SidecarWrite& side : writeSidecarTimestamps(meta, p.change, options)) {
            if (!side.result.ok) {
                clearProgressLine();
                std::fflush(stdout);
                std::cerr << "kavelora-cli: cannot write sidecar " << side.path << ": " << side.result.error << "\n";
                status = 1;
            } else if (side.result.slotsWritten > 0) {
                std::printf("%s\t%s\t%s\n", side.path.c_str(), p.before.c_str(), p.after.c_str());
            }
        }
    };

    // The photos go in batches that share their syncs (two of each file system per batch, which cost
    // far more than the writes of small photos); a stop signal lets the batch in hand finish. A batch
    // ends sooner when its backup copies grow large, so that its photos are not held locked for long.
    // Each photo of a batch stays open; half of what the process may open is left for all else.
    std::size_t batchSize = 256;
    if (struct rlimit files {}; ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
        batchSize = std::clamp<std::size_t>(static_cast<std::size_t>(files.rlim_cur) / 2, 1, batchSize);
    constexpr std::int64_t BatchBackupBytes = std::int64_t{256} << 20;
    std::int64_t backupBytes = 0;
    std::vector<Planned> plans;
    std::vector<PreparedWrite> writes;
    auto writeBatch = [&] {
        commitUpdates(writes);
        for (std::size_t k = 0; k < writes.size(); ++k) report(plans[k], writes[k].result, writes[k].read);
        plans.clear();
        writes.clear();
        backupBytes = 0;
    };
    auto stopAt = [&](std::size_t i) {
        writeBatch();
        clearProgressLine();
        return reportStopped(lastDone, Args(args.begin() + static_cast<std::ptrdiff_t>(i), args.end()));
    };

    // One run touches each file once, whatever names it is given under.
    std::map<std::pair<dev_t, ino_t>, std::string> seen;
    ProgressLine progress(static_cast<long>(args.size() - 1));
    for (std::size_t i = 1; i < args.size(); ++i, progress.step()) {
        const std::string& path = args[i];
        if (stopRequested) return stopAt(i);
        Planned p;
        p.path = path;
        if (::stat(path.c_str(), &p.st) == 0) {
            const auto [at, fresh] = seen.emplace(std::make_pair(p.st.st_dev, p.st.st_ino), path);
            if (!fresh) {
                clearProgressLine();
                std::fflush(stdout);
                std::cerr << "kavelora-cli: " << path << " is the same file as " << at->second << "; moved once\n";
                continue;
            }
        }
        // Moves each found date; one that is no timestamp is left as it stands and not written.
        const ChangePlan plan = [&](const PhotoMetadata& meta) -> std::optional<TimestampChange> {
            const auto& f = meta.fields;
            TimestampChange change;
            auto move = [&](const std::string& stored, const char* name) {
                const std::string old = lastTimestamp(stored);
                if (!isRealTimestamp(old)) {
                    clearProgressLine();
                    std::fflush(stdout);
                    std::cerr << "kavelora-cli: " << path << ": " << name << " date '" << old
                              << "' is not a timestamp; left as it is\n";
                    return std::string();
                }
                p.hasDate = true;
                return applyShift(old, mask);
            };
            change.zone = zoneGiven;
            const bool clipOnZone = zone && meta.type == FileType::QuickTime && meta.clip.present &&
                                    !meta.clip.appleText && meta.has(ExifOriginal);
            if (clipOnZone) {
                // Shown and moved on the zone; handed to the writer on the machine's clock it was read on.
                p.before = timestampText(meta.clip.utc + *zone);
                p.after = applyShift(p.before, mask);
                const auto moved = timestampSeconds(p.after);
                if (moved) {
                    const std::int64_t utc = *moved - *zone;
                    change.original = timestampText(utc + machineZoneAt(utc));
                    p.hasDate = true;
                }
            } else if (meta.has(ExifOriginal)) {
                p.before = lastTimestamp(f.DateTimeOriginal);
                change.original = move(f.DateTimeOriginal, "original");
                p.after = change.original.empty() ? p.before : change.original;
            }
            if (meta.has(ExifDigitized)) change.digitized = move(f.DateTimeDigitized, "digitized");
            if (change.original.empty() && change.digitized.empty()) return std::nullopt;
            p.change = change;
            return change;
        };
        PreparedWrite w = prepareUpdate(path, plan, options);
        if (!w.result.ok && !w.read.readable && w.result.error.rfind("stopped", 0) == 0) return stopAt(i);
        if (w.result.backupMade) backupBytes += w.size;
        plans.push_back(std::move(p));
        writes.push_back(std::move(w));
        if (writes.size() == batchSize || backupBytes >= BatchBackupBytes) writeBatch();
    }
    writeBatch();
    if (anyWithout && !anyDate) status = 1;
    return status;
}

}  // namespace kavelora::cli

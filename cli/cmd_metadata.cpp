// info and shift: reading and correcting photos in place.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <string>

#include "cli/commands.h"
#include "cli/json.h"
#include "cli/progress.h"
#include "core/parallel_reads.h"
#include "metadata/exif_reader.h"
#include "metadata/mask_text.h"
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
    if (!parseArgs(given, {"--raw"}, {}, parsed, error)) return usageError(error);
    const bool raw = parsed.has("--raw");
    const Args& files = parsed.operands;
    if (files.empty()) return usageError("info needs at least one FILE");
    int status = 0;
    std::string out;
    ProgressLine progress(static_cast<long>(files.size()));
    // Several files are read at once; their lines still come out in argument order.
    forEachInOrder<PhotoMetadata>(
        files.size(), [&](std::size_t i) { return readExif(files[i]); },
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
    if (!parseArgs(given, {"--no-backup", "--keep-mtime", "--dry-run"}, {}, parsed, error)) return usageError(error);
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
    // One run touches each file once, whatever names it is given under.
    std::map<std::pair<dev_t, ino_t>, std::string> seen;
    ProgressLine progress(static_cast<long>(args.size() - 1));
    for (std::size_t i = 1; i < args.size(); ++i, progress.step()) {
        const std::string& path = args[i];
        if (stopRequested) {
            clearProgressLine();
            return reportStopped(lastDone, Args(args.begin() + static_cast<std::ptrdiff_t>(i), args.end()));
        }
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) {
            const auto [at, fresh] = seen.emplace(std::make_pair(st.st_dev, st.st_ino), path);
            if (!fresh) {
                clearProgressLine();
                std::fflush(stdout);
                std::cerr << "kavelora-cli: " << path << " is the same file as " << at->second << "; moved once\n";
                continue;
            }
        }
        std::string before = "-", after = "-";
        bool hasDate = false;
        TimestampChange planned;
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
                hasDate = true;
                return applyShift(old, mask);
            };
            if (meta.has(ExifOriginal)) {
                before = lastTimestamp(f.DateTimeOriginal);
                change.original = move(f.DateTimeOriginal, "original");
                after = change.original.empty() ? before : change.original;
            }
            if (meta.has(ExifDigitized)) change.digitized = move(f.DateTimeDigitized, "digitized");
            if (change.original.empty() && change.digitized.empty()) return std::nullopt;
            planned = change;
            return change;
        };
        PhotoMetadata meta;
        const WriteResult r = updateTimestamps(path, plan, options, &meta);
        clearProgressLine();
        sayFinished(r.finished);
        if (!r.ok && !meta.readable) {
            if (r.error.rfind("stopped", 0) == 0)
                return reportStopped(lastDone, Args(args.begin() + static_cast<std::ptrdiff_t>(i), args.end()));
            std::fflush(stdout);
            status = 1;
            if (r.busy) {
                std::cerr << "kavelora-cli: " << path << " is busy: another program is writing it; not shifted\n";
            } else if (::access(path.c_str(), R_OK) == 0 && S_ISREG(st.st_mode) && !options.dryRun &&
                       r.error.rfind("the photo cannot be opened", 0) == 0) {
                std::cerr << "kavelora-cli: cannot write " << path << ": " << r.error << "\n";
            } else {
                cannot("read", path);
            }
            continue;
        }
        if (!r.ok) {
            std::fflush(stdout);
            std::cerr << "kavelora-cli: cannot " << (options.dryRun ? "shift " : "write ") << path << ": " << r.error << "\n";
            status = 1;
            continue;
        }
        if (!hasDate) {
            anyWithout = true;
            if (before == "-") {
                std::fflush(stdout);
                std::cerr << "kavelora-cli: " << path << ": no date, not shifted\n";
            }
            continue;
        }
        anyDate = true;
        lastDone = path;
        std::printf("%s\t%s\t%s\n", path.c_str(), before.c_str(), after.c_str());
        // Each sidecar follows its photo, planned as the real run plans it; one line for each that changes.
        if (options.dryRun) {
            for (const Sidecar& side : meta.sidecars) {
                std::string why;
                const auto patches = sidecarPatches(side, planned, why);
                if (!why.empty()) {
                    clearProgressLine();
                    std::fflush(stdout);
                    std::cerr << "kavelora-cli: cannot write sidecar " << side.path << ": " << why << "\n";
                    status = 1;
                } else if (!patches.empty()) {
                    std::printf("%s\t%s\t%s\n", side.path.c_str(), before.c_str(), after.c_str());
                }
            }
            continue;
        }
        for (const SidecarWrite& side : writeSidecarTimestamps(meta, planned, options)) {
            if (!side.result.ok) {
                clearProgressLine();
                std::fflush(stdout);
                std::cerr << "kavelora-cli: cannot write sidecar " << side.path << ": " << side.result.error << "\n";
                status = 1;
            } else if (side.result.slotsWritten > 0) {
                std::printf("%s\t%s\t%s\n", side.path.c_str(), before.c_str(), after.c_str());
            }
        }
    }
    if (anyWithout && !anyDate) status = 1;
    return status;
}

}  // namespace kavelora::cli

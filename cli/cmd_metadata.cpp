// info and shift: reading and correcting photos in place.
#include <cstdio>
#include <iostream>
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

int cmdInfo(const Args& args) {
    const bool raw = !args.empty() && args[0] == "--raw";
    if (args.size() == (raw ? 1u : 0u)) return usageError("info needs at least one FILE");
    int status = 0;
    std::string out;
    ProgressLine progress(static_cast<long>(args.size() - raw));
    // Several files are read at once; their lines still come out in argument order.
    forEachInOrder<PhotoMetadata>(
        args.size() - raw, [&](std::size_t i) { return readExif(args[i + raw]); },
        [&](std::size_t i, PhotoMetadata&& meta) {
            const std::string& path = args[i + raw];
            progress.step();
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

int cmdShift(const Args& args) {
    bool backup = true, keepMtime = false, dryRun = false;
    std::size_t i = 0;
    for (; i < args.size() && args[i].rfind("--", 0) == 0 && args[i].size() > 2; ++i) {
        if (args[i] == "--no-backup") backup = false;
        else if (args[i] == "--keep-mtime") keepMtime = true;
        else if (args[i] == "--dry-run") dryRun = true;
        else return usageError("unknown option '" + args[i] + "'");
    }
    if (i == args.size()) return usageError("shift needs a MASK and at least one FILE");
    const std::optional<std::string> parsed = parseMaskText(args[i]);
    if (!parsed) return usageError("'" + args[i] + "' is not a change mask; " + MaskFormsHint);
    const std::string mask = *parsed;
    ++i;
    if (i == args.size()) return usageError("shift needs at least one FILE");

    int status = 0;
    WriteOptions options;
    options.backup = backup;
    options.keepMtime = keepMtime;
    ProgressLine progress(static_cast<long>(args.size() - i));
    for (; i < args.size(); ++i, progress.step()) {
        const std::string& path = args[i];
        const PhotoMetadata meta = readExif(path);
        if (!meta.readable) {
            std::fflush(stdout);
            cannot("read", path);
            status = 1;
            continue;
        }
        const auto& f = meta.fields;
        TimestampChange change;
        std::string before = "-", after = "-";
        // Moves one found date; one that is no timestamp is left as it stands and not written.
        auto move = [&](const std::string& stored, const char* name) {
            const std::string old = lastTimestamp(stored);
            if (!isRealTimestamp(old)) {
                clearProgressLine();
                std::cerr << "kavelora-cli: " << path << ": " << name << " date '" << old
                          << "' is not a timestamp; left as it is\n";
                return std::string();
            }
            return applyShift(old, mask);
        };
        if (meta.has(ExifOriginal)) {
            before = lastTimestamp(f.DateTimeOriginal);
            change.original = move(f.DateTimeOriginal, "original");
            after = change.original.empty() ? before : change.original;
        }
        if (meta.has(ExifDigitized)) change.digitized = move(f.DateTimeDigitized, "digitized");
        if (dryRun) {
            std::printf("%s\t%s\t%s\n", path.c_str(), before.c_str(), after.c_str());
            // The sidecars that would change, planned as the real run plans them.
            for (const Sidecar& side : meta.sidecars) {
                std::string why;
                const auto patches = sidecarPatches(side, change, why);
                if (!why.empty()) {
                    clearProgressLine();
                    std::cerr << "kavelora-cli: cannot write sidecar " << side.path << ": " << why << "\n";
                    status = 1;
                } else if (!patches.empty()) {
                    std::printf("%s\t%s\t%s\n", side.path.c_str(), before.c_str(), after.c_str());
                }
            }
            continue;
        }
        const WriteResult r = writeTimestamps(path, meta, change, options);
        if (!r.ok) {
            clearProgressLine();
            std::cerr << "kavelora-cli: cannot write " << path << ": " << r.error << "\n";
            status = 1;
            continue;
        }
        clearProgressLine();
        std::printf("%s\t%s\t%s\n", path.c_str(), before.c_str(), after.c_str());
        // Each sidecar follows its photo; one line for each that changed.
        for (const SidecarWrite& side : writeSidecarTimestamps(meta, change, options)) {
            if (!side.result.ok) {
                clearProgressLine();
                std::cerr << "kavelora-cli: cannot write sidecar " << side.path << ": " << side.result.error << "\n";
                status = 1;
            } else if (side.result.slotsWritten > 0) {
                std::printf("%s\t%s\t%s\n", side.path.c_str(), before.c_str(), after.c_str());
            }
        }
    }
    return status;
}

}  // namespace kavelora::cli

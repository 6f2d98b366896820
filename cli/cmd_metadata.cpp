// info and shift: reading and correcting photos in place.
#include <cstdio>
#include <iostream>
#include <string>

#include "cli/commands.h"
#include "cli/json.h"
#include "metadata/exif_reader.h"
#include "metadata/timestamp_writer.h"
#include "metadata/timestamps.h"

namespace kavelora::cli {

namespace {

std::string lastTimestamp(const std::string& stored) {
    return stored.size() > 19 ? stored.substr(stored.size() - 19) : stored;
}

void cannot(const char* what, const std::string& path) {
    std::cerr << "kavelora-cli: cannot " << what << " " << path << "\n";
}

// One line of JSON with the fields the reader found, in a fixed key order.
std::string infoLine(const std::string& path, const PhotoMetadata& meta) {
    const auto& found = meta.found;
    const auto& f = meta.fields;
    std::string o = "{\"path\":" + jsonString(path) + ",\"jpeg\":" + (found[ExifJpeg] ? "true" : "false");
    auto text = [&](const char* key, const std::string& value) { o += ",\"" + std::string(key) + "\":" + jsonString(value); };
    auto number = [&](const char* key, long long value) { o += ",\"" + std::string(key) + "\":" + std::to_string(value); };
    // The container; absent for a file of no known type.
    if (meta.type != FileType::Unknown) text("type", std::string(fileTypeName(meta.type)));
    if (found[ExifMake]) text("make", f.Make);
    if (found[ExifModel]) text("model", f.Model);
    if (found[ExifWidth]) text("width", f.PixelXDimension);
    if (found[ExifHeight]) text("height", f.PixelYDimension);
    if (found[ExifOriginal]) text("original", lastTimestamp(f.DateTimeOriginal));
    if (found[ExifDigitized]) text("digitized", lastTimestamp(f.DateTimeDigitized));
    if (found[ExifOriginal]) number("original_pos", f.DateTimeOriginalLoc.Offset);
    if (found[ExifDigitized]) number("digitized_pos", f.DateTimeDigitizedLoc.Offset);
    if (found[ExifComment]) {
        text("comment", f.UserComment);
        number("comment_pos", f.UserCommentLoc.Offset);
    }
    return o + "}\n";
}

}  // namespace

int cmdInfo(const Args& args) {
    if (args.empty()) return usageError("info needs at least one FILE");
    int status = 0;
    std::string out;
    for (const std::string& path : args) {
        const PhotoMetadata meta = readExif(path);
        if (!meta.readable) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
            std::fflush(stdout);
            cannot("read", path);
            status = 1;
            continue;
        }
        out += infoLine(path, meta);
        if (out.size() > 60000) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return status;
}

int cmdShift(const Args& args) {
    bool backup = true;
    std::size_t i = 0;
    for (; i < args.size() && args[i] == "--no-backup"; ++i) backup = false;
    if (i == args.size()) return usageError("shift needs a MASK and at least one FILE");
    const std::string mask = args[i++];
    if (!isComposedMask(mask)) {
        return usageError("'" + mask + "' is not a change mask; MASK is written as +YYYY+MM+DD+hh+mm+ss, "
                          "for example +0000+00+00+01+00+00");
    }
    if (i == args.size()) return usageError("shift needs at least one FILE");

    int status = 0;
    WriteOptions options;
    options.backup = backup;
    for (; i < args.size(); ++i) {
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
                std::fflush(stdout);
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
        const WriteResult r = writeTimestamps(path, meta, change, options);
        if (!r.ok) {
            std::fflush(stdout);
            std::cerr << "kavelora-cli: cannot write " << path << ": " << r.error << "\n";
            status = 1;
            continue;
        }
        std::printf("%s\t%s\t%s\n", path.c_str(), before.c_str(), after.c_str());
    }
    return status;
}

}  // namespace kavelora::cli

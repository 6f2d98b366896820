// info and shift: reading and correcting photos in place.
#include <cstdio>
#include <iostream>
#include <string>

#include "cli/commands.h"
#include "cli/json.h"
#include "cli/progress.h"
#include "core/declararties.h"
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

// A date a camera left unknown ("    :  :     :  :  ", "0000:00:00 00:00:00") or wrote in another
// layout is no point in time: moving it would only write an invented date into the photo.
bool isTimestamp(const std::string& t) {
    if (t.size() != 19) return false;
    for (std::size_t i = 0; i < 19; ++i) {
        const char want = i == 4 || i == 7 ? ':' : i == 10 ? ' ' : i == 13 || i == 16 ? ':' : '#';
        if (want == '#' ? (t[i] < '0' || t[i] > '9') : t[i] != want) return false;
    }
    const int month = (t[5] - '0') * 10 + (t[6] - '0'), day = (t[8] - '0') * 10 + (t[9] - '0');
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// One line of JSON with the fields the reader found, in a fixed key order. The remark is the text the
// window shows; the comment's raw bytes come only when asked for.
std::string infoLine(const std::string& path, const Declararties& s, bool raw) {
    const auto& found = s.ExifFound;
    const auto& f = s.ExifFields;
    std::string o = "{\"path\":" + jsonString(path) + ",\"jpeg\":" + (found[ExifJpeg] ? "true" : "false");
    auto text = [&](const char* key, const std::string& value) { o += ",\"" + std::string(key) + "\":" + jsonString(value); };
    auto number = [&](const char* key, long long value) { o += ",\"" + std::string(key) + "\":" + std::to_string(value); };
    if (found[ExifMake]) text("make", f.Make);
    if (found[ExifModel]) text("model", f.Model);
    if (found[ExifWidth]) text("width", f.PixelXDimension);
    if (found[ExifHeight]) text("height", f.PixelYDimension);
    if (found[ExifOriginal]) text("original", lastTimestamp(f.DateTimeOriginal));
    if (found[ExifDigitized]) text("digitized", lastTimestamp(f.DateTimeDigitized));
    if (found[ExifOriginal]) number("original_pos", f.DateTimeOriginalLoc.Offset);
    if (found[ExifDigitized]) number("digitized_pos", f.DateTimeDigitizedLoc.Offset);
    if (found[ExifComment]) {
        const std::string remark = remarkText(f.UserComment);
        if (!remark.empty()) o += ",\"remark\":" + jsonText(remark);
    }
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
    Declararties s;
    std::string out;
    ProgressLine progress(static_cast<long>(args.size() - raw));
    for (std::size_t i = raw; i < args.size(); ++i, progress.step()) {
        const std::string& path = args[i];
        if (!readExif(s, path)) {
            clearProgressLine();
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
            std::fflush(stdout);
            cannot("read", path);
            status = 1;
            continue;
        }
        out += infoLine(path, s, raw);
        if (out.size() > 60000) {
            clearProgressLine();
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    progress.finish();
    std::fwrite(out.data(), 1, out.size(), stdout);
    return status;
}

int cmdShift(const Args& args) {
    bool backup = true;
    std::size_t i = 0;
    for (; i < args.size() && args[i] == "--no-backup"; ++i) backup = false;
    if (i == args.size()) return usageError("shift needs a MASK and at least one FILE");
    const std::optional<std::string> parsed = parseMaskText(args[i]);
    if (!parsed) return usageError("'" + args[i] + "' is not a change mask; " + MaskFormsHint);
    const std::string mask = *parsed;
    ++i;
    if (i == args.size()) return usageError("shift needs at least one FILE");

    int status = 0;
    Declararties s;
    s.BackupCopy = backup;
    ProgressLine progress(static_cast<long>(args.size() - i));
    for (; i < args.size(); ++i, progress.step()) {
        const std::string& path = args[i];
        s.CurrentPhotoPath = path;
        if (!readExif(s, path)) {
            std::fflush(stdout);
            cannot("read", path);
            status = 1;
            continue;
        }
        auto& f = s.ExifFields;
        const bool original = s.ExifFound[ExifOriginal], digitized = s.ExifFound[ExifDigitized];
        std::string before = "-", after = "-";
        // Moves one found date; one that is no timestamp is left as it stands and not written.
        auto move = [&](int flag, std::string& stored, const char* name) {
            const std::string old = lastTimestamp(stored);
            if (!isTimestamp(old)) {
                clearProgressLine();
                std::cerr << "kavelora-cli: " << path << ": " << name << " date '" << old
                          << "' is not a timestamp; left as it is\n";
                s.ExifFound[flag] = false;
                return old;
            }
            stored = std::string(1, '\0') + applyShift(old, mask, ChangeNone);
            return stored.substr(1);
        };
        if (original) {
            before = lastTimestamp(f.DateTimeOriginal);
            after = move(ExifOriginal, f.DateTimeOriginal, "original");
        }
        if (digitized) move(ExifDigitized, f.DateTimeDigitized, "digitized");
        if (s.ExifFound[ExifOriginal] || s.ExifFound[ExifDigitized]) {
            std::string target;
            if (!writeTimestamps(s, target)) {
                std::fflush(stdout);
                cannot("write", path);
                status = 1;
                continue;
            }
        }
        clearProgressLine();
        std::printf("%s\t%s\t%s\n", path.c_str(), before.c_str(), after.c_str());
    }
    return status;
}

}  // namespace kavelora::cli

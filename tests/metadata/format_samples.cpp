/*
 * Test helpers for the sample files that are not JPEG. The sample list is read from a
 * tab-separated manifest into maps keyed by column name. Each sample is parsed by sniffing its
 * first 64 bytes and handing it to one container reader. Dates are shifted through the same patch
 * planning the program uses: new times become byte patches, each patch's old bytes are checked
 * against the file, and the file is rewritten in place. ExifTool, ffmpeg, heif-convert and
 * identify are found on PATH and run to get independent readings of dates and decoded pixels.
 */
#include "tests/metadata/format_samples.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "metadata/byte_source.h"
#include "metadata/containers.h"
#include "metadata/date_slots.h"
#include "metadata/quicktime_dates.h"
#include "tests/support/testutil.h"

namespace kavelora::test {

std::string formatsDir() {
    const std::string dir = std::string(KAVELORA_SAMPLES_DIR) + "/formats";
    // Presence is judged by the manifest file alone, and an empty string tells callers the samples
    // are absent.
    return exists(dir + "/MANIFEST.tsv") ? dir : std::string();
}

std::vector<ManifestRow> formatRows() {
    std::vector<ManifestRow> rows;
    const std::string dir = formatsDir();
    // Missing samples give an empty list rather than an error.
    if (dir.empty()) return rows;
    std::ifstream in(dir + "/MANIFEST.tsv");
    // Splits on every tab, so n tabs give n+1 cells and empty cells are kept; for example "a\t\tb"
    // gives {"a", "", "b"}.
    auto split = [](const std::string& line) {
        std::vector<std::string> cells;
        std::size_t from = 0;
        for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
            cells.push_back(line.substr(from, tab - from));
        cells.push_back(line.substr(from));
        return cells;
    };
    std::string line;
    // The first line is the header naming the columns, and each later line becomes a map from
    // column name to cell.
    std::getline(in, line);
    const auto header = split(line);
    while (std::getline(in, line)) {
        const auto cells = split(line);
        ManifestRow row;
        // Short rows get empty strings for their missing columns, and cells beyond the header's
        // count are dropped.
        for (std::size_t i = 0; i < header.size(); ++i) row[header[i]] = i < cells.size() ? cells[i] : "";
        rows.push_back(std::move(row));
    }
    return rows;
}

const ManifestRow* formatRow(const std::string& file) {
    // Read once, on the first call, as a function-local static, so the pointers returned stay
    // valid for the rest of the process and later edits to the manifest are not seen.
    static const std::vector<ManifestRow> rows = formatRows();
    for (const auto& row : rows)
        if (row.at("file") == file) return &row;
    return nullptr;
}

PhotoMetadata readContainer(const std::string& path) {
    const std::string bytes = readBytes(path);
    // The span points into the storage of bytes, so bytes must outlive src and every read below.
    const Bytes span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    MemorySource src(span);
    PhotoMetadata meta;
    meta.path = path;
    // An unrecognised type falls to the default branch, so this function sets only path and
    // readable.
    meta.readable = true;
    // Sniffing sees at most 64 bytes, and a shorter file passes its whole length.
    switch (sniffFileType(span.first(std::min<std::size_t>(span.size(), 64)))) {
        case FileType::Heif: readHeifContainer(src, meta); break;
        case FileType::Webp: readWebpContainer(src, meta); break;
        case FileType::Png: readPngContainer(src, meta); break;
        case FileType::Tiff: readTiffContainer(src, meta); break;
        case FileType::QuickTime: readQuickTimeContainer(src, meta); break;
        default: break;
    }
    return meta;
}

std::string tool(const std::string& name) {
    const char* path = std::getenv("PATH");
    // If PATH is unset, only /usr/bin is searched, and empty entries are skipped.
    std::stringstream dirs(path ? path : "/usr/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
    // When no directory holds an executable of that name, the bare name is returned unchanged.
    return name;
}

bool shiftOneHour(const std::string& path, const PhotoMetadata& meta, std::string& why) {
    return shiftBy(path, meta, 3600, why);
}

bool shiftBy(const std::string& path, const PhotoMetadata& meta, std::int64_t seconds, std::string& why) {
    std::string bytes = readBytes(path);
    auto later = [seconds](const std::string& stored) {
        // Only the last 19 characters, the date-time text, are parsed, so a longer stored value is
        // cut to those. A value that does not parse becomes empty, and datePatches skips a slot
        // whose new value is empty.
        const auto t = timestampSeconds(stored.size() >= 19 ? stored.substr(stored.size() - 19) : stored);
        return t ? timestampText(*t + seconds) : std::string();
    };
    TimestampChange change;
    // Only fields the metadata found get a new value; the others stay empty.
    if (meta.has(ExifOriginal)) change.original = later(meta.fields.DateTimeOriginal);
    if (meta.has(ExifDigitized)) change.digitized = later(meta.fields.DateTimeDigitized);
    why.clear();
    const std::vector<BytePatch> patches = datePatches(meta, change, why);
    // A non-empty why means some slot could not encode its new value, and the file is left
    // untouched.
    if (!why.empty()) return false;
    for (const BytePatch& p : patches) {
        // Each patch must still find its recorded old bytes at its offset. On a mismatch the
        // function returns before writing, so earlier replacements exist only in the in-memory
        // copy.
        if (bytes.compare(static_cast<std::size_t>(p.offset), p.old.size(), p.old) != 0) {
            why = "old bytes differ at " + std::to_string(p.offset);
            return false;
        }
        // Replacing p.bytes.size() characters with p.bytes keeps the file length unchanged.
        bytes.replace(static_cast<std::size_t>(p.offset), p.bytes.size(), p.bytes);
    }
    writeBytes(path, bytes);
    return true;
}

std::map<std::string, std::string> exiftoolDates(const std::string& path, const std::vector<std::string>& tags) {
    // "-s -s" prints bare tag names, "-G1" puts each tag's group in brackets before it, and
    // LargeFileSupport lets ExifTool read large files.
    std::vector<std::string> argv{tool("exiftool"), "-s", "-s", "-G1", "-api", "LargeFileSupport=1"};
    for (const auto& t : tags) argv.push_back("-" + t);
    argv.push_back(path);
    std::map<std::string, std::string> out;
    std::istringstream lines(run(argv).out);
    std::string line;
    while (std::getline(lines, line)) {
        const auto colon = line.find(": ");
        if (colon == std::string::npos) continue;
        std::string key = line.substr(0, colon);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        const auto bracket = key.find("] ");
        // For example "[QuickTime] CreateDate" becomes "[QuickTime:CreateDate" here, and
        // "QuickTime:CreateDate" once the leading bracket is dropped below.
        if (bracket != std::string::npos) key = key.substr(0, 1) + key.substr(1, bracket - 1) + ":" + key.substr(bracket + 2);
        // If a key repeats, the last value printed wins.
        out[key.substr(1)] = line.substr(colon + 2);
    }
    return out;
}

std::string oneHourLater(const std::string& timestamp) {
    // The first 19 characters are the date-time, and anything after them, such as "+02:00", is
    // appended unchanged; so "2009:07:15 10:20:30+02:00" gives "2009:07:15 11:20:30+02:00".
    if (timestamp.size() < 19) return {};
    const auto t = timestampSeconds(timestamp.substr(0, 19));
    if (!t) return {};
    return timestampText(*t + 3600) + timestamp.substr(19);
}

bool differOnlyIn(const std::string& a, const std::string& b, const std::vector<std::pair<std::int64_t, std::size_t>>& ranges) {
    // Texts of different length never pass, whatever the ranges.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        bool allowed = false;
        for (const auto& [offset, size] : ranges)
            allowed = allowed || (i >= static_cast<std::size_t>(offset) && i < static_cast<std::size_t>(offset) + size);
        if (!allowed) return false;
    }
    return true;
}

std::string decodedDigest(const std::string& path) {
    // The type comes from the container reader, so the route follows the sniffed bytes rather than
    // the file name.
    const FileType type = readContainer(path).type;
    if (type == FileType::QuickTime) {
        // The framemd5 format writes one line per frame, ending in an MD5 of the decoded frame,
        // and only the first video frame is decoded.
        const RunResult r = run({tool("ffmpeg"), "-v", "error", "-i", path, "-map", "0:v:0", "-frames:v", "1", "-f", "framemd5", "-"});
        if (r.status != 0) return {};
        // The frame's line: stream 0, dts, pts, duration, size, hash.
        const auto line = r.out.find("\n0,");
        const auto end = r.out.find('\n', line + 1);
        // The hash is the text after the last comma on that line; if no frame line is found, the
        // result is empty.
        const auto comma = line == std::string::npos ? line : r.out.rfind(',', end);
        return comma == std::string::npos ? std::string() : r.out.substr(comma + 1, end - comma - 1);
    }
    std::string picture = path;
    TempDir dir;
    // HEIF is first decoded to a PNG in the temporary folder, while every other type goes to
    // identify directly.
    if (type == FileType::Heif) {
        picture = dir.file("decoded.png");
        if (run({tool("heif-convert"), path, picture}).status != 0) return {};
    }
    // ImageMagick's signature is a digest of the pixels, not of the file.
    const RunResult r = run({tool("identify"), "-format", "%#\n", picture});
    if (r.status != 0 || r.out.empty()) return {};
    // Only the first line of identify's output is kept.
    return r.out.substr(0, r.out.find('\n'));
}

}  // namespace kavelora::test

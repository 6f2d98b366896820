#include "project/project_list.h"

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <unordered_set>

#include "core/fileio.h"
#include "metadata/exif_reader.h"
#include "metadata/timestamps.h"
#include "project/trip_zone.h"

namespace kavelora {

namespace {

constexpr std::size_t NameWidth = 30;
const std::string Separator = "  |  ";

// Characters first..first+length-1 (1-based) of text, as far as the text goes.
std::string_view piece(std::string_view text, std::size_t first, std::size_t length) {
    if (first - 1 >= text.size()) return {};
    return text.substr(first - 1, length);
}

// The file name cut or padded to 30 bytes. A cut never splits a UTF-8 character: when byte 31 would
// continue the character that starts before it, the cut moves back to that character's first byte.
std::string nameField(std::string_view name) {
    std::string out;
    if (name.size() > NameWidth) {
        std::size_t cut = NameWidth;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        // Bytes that are no UTF-8 at all (a run of stray continuation bytes) are cut where they stand.
        if (cut == 0 || NameWidth - cut > 3) cut = NameWidth;
        out.assign(name.substr(0, cut));
    } else {
        out.assign(name);
    }
    out.resize(NameWidth, ' ');
    return out;
}

// The 23-character sort key: date, separator and time, positions 22 to 44 of a line.
std::string_view sortKey(const std::string& line) { return piece(line, 22, 23); }

// Sub-seconds as the digits of a decimal fraction that compare as text: the leading digits, without
// trailing zeros ("5" and "500" are the same, and come after "45"; none is 0).
std::string fractionDigits(std::string_view text) {
    std::size_t end = 0;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    while (end > 0 && text[end - 1] == '0') --end;
    return std::string(text.substr(0, end));
}

// Every line where it was.
LineOrigins unmoved(const Project& s) {
    LineOrigins from(static_cast<std::size_t>(s.EntryCount()));
    std::iota(from.begin(), from.end(), 0);
    return from;
}

}  // namespace

bool naturalLess(std::string_view a, std::string_view b) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            // Runs of digits compare as numbers: without leading zeros, the longer run is larger.
            std::size_t ie = i, je = j;
            while (ie < a.size() && digit(a[ie])) ++ie;
            while (je < b.size() && digit(b[je])) ++je;
            std::size_t is = i, js = j;
            while (is + 1 < ie && a[is] == '0') ++is;
            while (js + 1 < je && b[js] == '0') ++js;
            if (ie - is != je - js) return ie - is < je - js;
            const int c = a.substr(is, ie - is).compare(b.substr(js, je - js));
            if (c != 0) return c < 0;
            i = ie;
            j = je;
            continue;
        }
        if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

std::string formatListLine(int number, std::string_view setName, std::string_view dateTimeOriginal,
                           std::string_view fileName) {
    std::string line;
    line.reserve(79);
    line += ' ';
    line += padNumber(number, 4);
    line += Separator;
    line += setName;
    line += Separator;
    line += piece(dateTimeOriginal, 2, 10);
    line += Separator;
    line += piece(dateTimeOriginal, 13, 8);
    line += Separator;
    line += nameField(fileName);
    return line;
}

std::string renumberLine(std::string_view line, int number) {
    std::string out = " " + padNumber(number, 4);
    if (line.size() > 5) out += line.substr(5);
    return out;
}

void swapEntries(Project& s, int a) {
    auto& t = s.ProjectTable;
    if (a < 0 || a + 1 >= static_cast<int>(t.size())) return;
    std::swap(t[a], t[a + 1]);
    t[a].ProjectLine = renumberLine(t[a].ProjectLine, a + 1);
    t[a + 1].ProjectLine = renumberLine(t[a + 1].ProjectLine, a + 2);
}

int addSelectedFiles(Project& s, const std::string& folder, const std::vector<std::string>& fileNames,
                     std::string_view setText, const WorkControl& control) {
    const std::string setName = setText.empty() ? std::string("SET 01") : std::string(setText);
    // Four-digit sequence numbers: the project ends at 9999 entries; further files are not read.
    const std::size_t room = static_cast<std::size_t>(std::max(0, MaxEntries - s.EntryCount()));
    const std::size_t n = std::min(fileNames.size(), room);
    auto pathOf = [&](std::size_t i) { return folder.empty() ? fileNames[i] : joinPath(folder, fileNames[i]); };
    std::vector<PhotoMetadata> read;
    read.reserve(n);
    const std::size_t done = forEachInOrder<PhotoMetadata>(
        n, [&](std::size_t i) { return readExif(pathOf(i)); },
        [&](std::size_t, PhotoMetadata&& meta) { read.push_back(std::move(meta)); }, control);
    showClipsOnTripZone(s, read);
    for (std::size_t i = 0; i < read.size(); ++i)
        s.ProjectTable.push_back(makeEntry(s.EntryCount() + 1, setName, pathOf(i), fileNames[i], read[i]));
    return static_cast<int>(done);
}

FilesToAdd filesNotInProject(const Project& s, const std::string& folder, const std::vector<std::string>& fileNames) {
    const auto normal = [](const std::string& path) { return std::filesystem::path(path).lexically_normal().native(); };
    std::unordered_set<std::string> held;
    held.reserve(s.ProjectTable.size() + fileNames.size());
    for (const ProjectEntry& e : s.ProjectTable) held.insert(normal(e.ProjectPath));
    FilesToAdd out;
    for (const std::string& name : fileNames) {
        // A name given twice is one photo too.
        if (held.insert(normal(folder.empty() ? name : joinPath(folder, name))).second) out.names.push_back(name);
        else ++out.alreadyInProject;
    }
    return out;
}

void showClipsOnTripZone(const Project& s, std::vector<PhotoMetadata>& added) {
    // Only a clip's shown date depends on the zone; without one, no photo is read again.
    if (std::none_of(added.begin(), added.end(), [](const PhotoMetadata& m) { return clipOnZone(m); })) return;
    std::vector<const PhotoMetadata*> extra;
    for (const PhotoMetadata& m : added) extra.push_back(&m);
    const TripZone zone = tripZone(s, extra);
    for (PhotoMetadata& m : added)
        if (clipOnZone(m)) showOnTripZone(m, zone);
}

ProjectEntry makeEntry(int number, std::string_view setName, const std::string& path, std::string_view name,
                       const PhotoMetadata& meta) {
    const std::string& date = meta.has(ExifOriginal) ? meta.fields.DateTimeOriginal : ZeroStoredTimestamp;
    ProjectEntry e;
    e.ProjectLine = formatListLine(number, setName, date, name);
    e.ProjectPath = path;
    e.ProjectDate = date;
    e.ProjectShift = BlankMask;
    return e;
}

void deleteSelectedEntries(Project& s) {
    auto& t = s.ProjectTable;
    const auto first = std::find_if(t.begin(), t.end(), [](const ProjectEntry& e) { return e.Selected; });
    if (first == t.end()) return;
    const auto from = static_cast<std::size_t>(first - t.begin());
    t.erase(std::remove_if(first, t.end(), [](const ProjectEntry& e) { return e.Selected; }), t.end());
    // Every line behind the first removed one has moved up and takes the number of its new position.
    for (std::size_t j = from; j < t.size(); ++j) t[j].ProjectLine = renumberLine(t[j].ProjectLine, int(j) + 1);
}

LineOrigins moveSelectedUp(Project& s) {
    auto& t = s.ProjectTable;
    LineOrigins from = unmoved(s);
    for (int i = 1; i < static_cast<int>(t.size()); ++i) {
        if (!t[i].Selected) continue;
        swapEntries(s, i - 1);
        std::swap(from[i - 1], from[i]);
    }
    return from;
}

LineOrigins moveSelectedDown(Project& s) {
    auto& t = s.ProjectTable;
    LineOrigins from = unmoved(s);
    for (int i = static_cast<int>(t.size()) - 2; i >= 0; --i) {
        if (!t[i].Selected) continue;
        swapEntries(s, i);
        std::swap(from[i], from[i + 1]);
    }
    return from;
}

// The order of an exchange sort that swaps neighbours only on a strictly greater key is the stable
// order on the key; it is computed here in O(n log n). An exchange sort swaps exactly the pairs that
// stand inverted, so a line is rewritten (and renumbered) exactly when some line before it has a
// greater key or some line after it a smaller one; a line in no inverted pair keeps its text.
LineOrigins sortOnDate(Project& s, const std::function<void()>& afterPass, const SubsecReader& subsecOf) {
    auto& t = s.ProjectTable;
    const std::size_t n = t.size();
    LineOrigins from = unmoved(s);
    if (n >= 2) {
        std::vector<std::string_view> keys(n);
        for (std::size_t i = 0; i < n; ++i) keys[i] = sortKey(t[i].ProjectLine);

        // Lines of the same date and time (a burst, a raw file and its JPEG) are ordered by the
        // fraction of a second their photos carry, then by file name; only their photos are read.
        std::vector<std::size_t> order(n);
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
        std::vector<std::string> subsec(n), names(n);
        std::vector<bool> tied(n, false);
        for (std::size_t p = 0; p + 1 < n; ++p)
            if (keys[order[p]] == keys[order[p + 1]]) tied[order[p]] = tied[order[p + 1]] = true;
        for (std::size_t i = 0; i < n; ++i) {
            if (!tied[i]) continue;
            subsec[i] = fractionDigits(subsecOf ? subsecOf(t[i]) : readExif(t[i].ProjectPath).times.subsecOriginal);
            const std::string& path = t[i].ProjectPath;
            names[i] = path.substr(path.rfind('/') + 1);
        }
        auto before = [&](std::size_t a, std::size_t b) {
            if (keys[a] != keys[b]) return keys[a] < keys[b];
            if (subsec[a] != subsec[b]) return subsec[a] < subsec[b];
            return naturalLess(names[a], names[b]);
        };

        std::vector<bool> moves(n, false);
        std::size_t maxBefore = 0;
        for (std::size_t i = 1; i < n; ++i) {
            if (before(i, maxBefore)) moves[i] = true;
            else maxBefore = i;
        }
        std::size_t minAfter = n - 1;
        for (std::size_t i = n - 1; i-- > 0;) {
            if (before(minAfter, i)) moves[i] = true;
            else minAfter = i;
        }

        if (std::find(moves.begin(), moves.end(), true) != moves.end()) {
            std::iota(order.begin(), order.end(), 0);
            std::stable_sort(order.begin(), order.end(), before);
            std::vector<ProjectEntry> sorted;
            sorted.reserve(n);
            for (std::size_t p = 0; p < n; ++p) {
                ProjectEntry e = std::move(t[order[p]]);
                if (moves[order[p]]) e.ProjectLine = renumberLine(e.ProjectLine, int(p) + 1);
                sorted.push_back(std::move(e));
                from[p] = static_cast<int>(order[p]);
            }
            t = std::move(sorted);
        }
    }
    // The work is no longer done in passes; pending events run once, as after a single pass.
    if (afterPass) afterPass();
    return from;
}

void selectAllEntries(Project& s) {
    for (auto& e : s.ProjectTable) e.Selected = true;
}

void deselectAllEntries(Project& s) {
    for (auto& e : s.ProjectTable) e.Selected = false;
}

}  // namespace kavelora

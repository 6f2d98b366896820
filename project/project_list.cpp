#include "project/project_list.h"

#include <algorithm>
#include <numeric>

#include "core/fileio.h"
#include "metadata/exif_reader.h"
#include "metadata/timestamps.h"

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

}  // namespace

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
    // Selection marks belong to the positions of the list, not to the entries.
    std::swap(t[a].Selected, t[a + 1].Selected);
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
    return static_cast<int>(forEachInOrder<PhotoMetadata>(
        n, [&](std::size_t i) { return readExif(pathOf(i)); },
        [&](std::size_t i, PhotoMetadata&& meta) {
            s.ProjectTable.push_back(makeEntry(s.EntryCount() + 1, setName, pathOf(i), fileNames[i], meta));
        },
        control));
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

void moveSelectedUp(Project& s) {
    auto& t = s.ProjectTable;
    for (int i = 1; i < static_cast<int>(t.size()); ++i) {
        if (!t[i].Selected) continue;
        swapEntries(s, i - 1);
        t[i].Selected = false;
        t[i - 1].Selected = true;
    }
}

void moveSelectedDown(Project& s) {
    auto& t = s.ProjectTable;
    for (int i = static_cast<int>(t.size()) - 2; i >= 0; --i) {
        if (!t[i].Selected) continue;
        swapEntries(s, i);
        t[i].Selected = false;
        t[i + 1].Selected = true;
    }
}

// The order of an exchange sort that swaps neighbours only on a strictly greater key is the stable
// order on the key; it is computed here in O(n log n). An exchange sort swaps exactly the pairs that
// stand inverted, so a line is rewritten (and renumbered) exactly when some line before it has a
// greater key or some line after it a smaller one; a line in no inverted pair keeps its text.
void sortOnDate(Project& s, const std::function<void()>& afterPass) {
    auto& t = s.ProjectTable;
    const std::size_t n = t.size();
    if (n >= 2) {
        std::vector<std::string_view> keys(n);
        for (std::size_t i = 0; i < n; ++i) keys[i] = sortKey(t[i].ProjectLine);

        std::vector<bool> moves(n, false);
        std::string_view maxBefore = keys[0];
        for (std::size_t i = 1; i < n; ++i) {
            if (maxBefore > keys[i]) moves[i] = true;
            else maxBefore = keys[i];
        }
        std::string_view minAfter = keys[n - 1];
        for (std::size_t i = n - 1; i-- > 0;) {
            if (keys[i] > minAfter) moves[i] = true;
            else minAfter = keys[i];
        }

        if (std::find(moves.begin(), moves.end(), true) != moves.end()) {
            std::vector<std::size_t> order(n);
            std::iota(order.begin(), order.end(), 0);
            std::stable_sort(order.begin(), order.end(),
                             [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
            std::vector<ProjectEntry> sorted;
            sorted.reserve(n);
            for (std::size_t p = 0; p < n; ++p) {
                ProjectEntry e = std::move(t[order[p]]);
                if (moves[order[p]]) e.ProjectLine = renumberLine(e.ProjectLine, int(p) + 1);
                sorted.push_back(std::move(e));
            }
            // The selection marks stay with the positions: the sort sets none and clears none.
            for (std::size_t p = 0; p < n; ++p) sorted[p].Selected = t[p].Selected;
            t = std::move(sorted);
        }
    }
    // The work is no longer done in passes; pending events run once, as after a single pass.
    if (afterPass) afterPass();
}

void selectAllEntries(Project& s) {
    for (auto& e : s.ProjectTable) e.Selected = true;
}

void deselectAllEntries(Project& s) {
    for (auto& e : s.ProjectTable) e.Selected = false;
}

}  // namespace kavelora

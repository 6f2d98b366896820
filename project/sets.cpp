/*
 * Keeps an entry's corrected timestamp and its display line in step with the masks. entrySetNumber
 * reads the set from the line, and correctedTimestamp applies the entry's own mask, then that
 * set's mask, to the stored date. applySetMask stores the new mask before it rewrites the date and
 * time of each line in the set.
 */
#include "project/sets.h"

#include "metadata/timestamps.h"

namespace kavelora {

namespace {

// "SET " and the two-digit set number: positions 11 to 16 of a display line.
std::string setText(int setNumber) { return "SET " + padNumber(setNumber, 2); }

bool inSet(const ProjectEntry& e, const std::string& text) {
    // Offset 10 is 1-based position 11, so this compares positions 11-16; a line shorter than 16
    // characters is in no set.
    return e.ProjectLine.size() >= 16 && e.ProjectLine.compare(10, 6, text) == 0;
}

// Overwrites the characters of line from 1-based position first with text, as far as the line goes.
void overwrite(std::string& line, std::size_t first, std::string_view text) {
    for (std::size_t k = 0; k < text.size() && first - 1 + k < line.size(); ++k) line[first - 1 + k] = text[k];
}

}  // namespace

int entrySetNumber(const ProjectEntry& e) {
    const long n = readNumberPiece(e.ProjectLine, 15, 2);
    return n >= 1 && n <= 15 ? static_cast<int>(n) : 0;
}

std::string correctedTimestamp(const Project& s, int index) {
    const ProjectEntry& e = s.ProjectTable.at(static_cast<std::size_t>(index));
    std::string_view t0 = e.ProjectDate;
    // The stored form has a leading blank, so " 0000:00:00 00:00:00" becomes "0000:00:00
    // 00:00:00".
    if (t0.size() > 19) t0 = t0.substr(t0.size() - 19);
    const std::string t1 = applyShift(t0, e.ProjectShift);
    // An unreadable set number gives 0, which picks slot 0 of the set masks.
    return applyShift(t1, s.SetShift[static_cast<std::size_t>(entrySetNumber(e))]);
}

void selectSet(Project& s, int setNumber) {
    if (setNumber < 1 || setNumber > 15) return;
    const std::string text = setText(setNumber);
    for (auto& e : s.ProjectTable)
        if (inSet(e, text)) e.Selected = true;
}

void applySetMask(Project& s, int setNumber, const std::string& mask) {
    if (setNumber < 1 || setNumber > 15) return;
    const std::string text = setText(setNumber);
    // The mask is stored first because correctedTimestamp reads it from the project.
    s.SetShift[static_cast<std::size_t>(setNumber)] = mask;
    for (int i = 0; i < s.EntryCount(); ++i) {
        ProjectEntry& e = s.ProjectTable[static_cast<std::size_t>(i)];
        if (!inSet(e, text)) continue;
        const std::string c = correctedTimestamp(s, i);
        if (c.size() < 19) continue;
        // Characters 0-9 of the corrected timestamp (the date) go to positions 22-31, and
        // characters 11-18 (the time) go to positions 37-44, the columns formatListLine writes.
        overwrite(e.ProjectLine, 22, std::string_view(c).substr(0, 10));
        overwrite(e.ProjectLine, 37, std::string_view(c).substr(11, 8));
    }
}

}  // namespace kavelora

// The project file reader on arbitrary bytes: at most 9999 entries, every entry whole, and what was
// loaded is saved and loaded again unchanged (each line as stored, numbers included). A file cut
// anywhere loads a leading part of the same entries. Then the list operations run on what was loaded,
// however short or odd its lines: corrected timestamps keep their layout (a date that is no real
// moment stays as it is), and the date sort, a set shift, moves and deletes keep every entry and
// number the lines they touch.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_check.h"
#include "metadata/timestamps.h"
#include "project/project.h"
#include "project/project_file.h"
#include "project/project_list.h"
#include "project/sets.h"

using namespace kavelora;

namespace {

bool sameEntry(const ProjectEntry& a, const ProjectEntry& b) {
    return a.ProjectLine == b.ProjectLine && a.ProjectPath == b.ProjectPath && a.ProjectDate == b.ProjectDate &&
           a.ProjectShift == b.ProjectShift && a.ProjectRemark == b.ProjectRemark;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Project s;
    loadProjectBytes(s, bytes);
    FUZZ_CHECK(s.EntryCount() <= MaxEntries);
    FUZZ_CHECK(s.SetShift[0].empty() && s.SetShift[16].empty());

    std::string saved;
    if (serializeProject(s, saved)) {
        Project r;
        FUZZ_CHECK(loadProjectBytes(r, saved) == ProjectLoadStatus::Complete);
        FUZZ_CHECK(r.EntryCount() == s.EntryCount());
        for (int i = 0; i < s.EntryCount(); ++i) FUZZ_CHECK(sameEntry(r.ProjectTable[i], s.ProjectTable[i]));
        for (int n = 1; n <= 15; ++n) FUZZ_CHECK(r.SetShift[n] == s.SetShift[n]);
        FUZZ_CHECK(r.Zone == s.Zone);
        std::string again;
        FUZZ_CHECK(serializeProject(r, again) && again == saved);
    }

    // A cut taken from the input itself.
    if (size > 4) {
        const std::size_t cut = (static_cast<std::size_t>(data[size - 1]) << 8 | data[size - 2]) % size;
        Project p;
        loadProjectBytes(p, bytes.substr(0, cut));
        FUZZ_CHECK(p.EntryCount() <= s.EntryCount());
        for (int i = 0; i < p.EntryCount(); ++i) FUZZ_CHECK(sameEntry(p.ProjectTable[i], s.ProjectTable[i]));
    }

    if (s.EntryCount() > 200) return 0;
    for (int i = 0; i < s.EntryCount(); ++i) {
        const int set = entrySetNumber(s.ProjectTable[i]);
        FUZZ_CHECK(set >= 0 && set <= 15);
        // A date that names no real moment is never moved; any other keeps the timestamp's layout.
        const std::string& date = s.ProjectTable[i].ProjectDate;
        if (isRealTimestamp(date))
            FUZZ_CHECK(isTimestampLayout(correctedTimestamp(s, i)));
        else
            FUZZ_CHECK(correctedTimestamp(s, i) == (date.size() > 19 ? date.substr(date.size() - 19) : date));
    }
    const int count = s.EntryCount();
    // The paths are made up: no photo is read for the sub-seconds of tied lines.
    sortOnDate(s, {}, [](const ProjectEntry&) { return std::string(); });
    FUZZ_CHECK(s.EntryCount() == count);
    const int set = size ? 1 + data[0] % 15 : 1;
    applySetMask(s, set, "+0000+00+00+01+00+00");
    FUZZ_CHECK(s.EntryCount() == count);
    for (int i = 0; i < count; ++i) s.ProjectTable[i].Selected = (data[i % size] & 1) != 0;
    moveSelectedDown(s);
    moveSelectedUp(s);
    FUZZ_CHECK(s.EntryCount() == count);
    int kept = 0, firstDeleted = -1;
    for (int i = 0; i < count; ++i) {
        if (!s.ProjectTable[i].Selected) ++kept;
        else if (firstDeleted < 0) firstDeleted = i;
    }
    deleteSelectedEntries(s);
    FUZZ_CHECK(s.EntryCount() == kept);
    // Every line behind the first deleted one has moved up and carries the number of its position.
    if (firstDeleted >= 0)
        for (int i = firstDeleted; i < kept; ++i) {
            char number[6];
            std::snprintf(number, sizeof number, " %04d", i + 1);
            FUZZ_CHECK(s.ProjectTable[i].ProjectLine.compare(0, 5, number) == 0);
        }
    return 0;
}

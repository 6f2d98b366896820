// Random sequences of the project operations keep the rows and lines in step, and the date sort
// always agrees with a plain exchange sort.
#include <gtest/gtest.h>

#include <random>

#include "project/project_file.h"
#include "project/sets.h"
#include "tests/project/project_fixture.h"

namespace kavelora {
namespace {

using namespace kavelora::test;

// The parameter is the seed, so every run of one seed repeats the same sequence of operations.
class RandomSequence : public ::testing::TestWithParam<unsigned> {};

TEST_P(RandomSequence, InvariantsHoldAfterEveryOperation) {
    TempDir dir;
    // Few distinct dates, so equal keys are common and stability shows.
    const std::vector<std::string> dates = {"2011:09:24 15:11:15", "2010:01:01 00:00:00", "", "1999:12:31 23:30:00",
                                            "2011:09:24 15:11:15"};
    std::vector<std::string> names;
    for (std::size_t i = 0; i < dates.size(); ++i) {
        // Even indexes get a 34-character name, longer than the 30-character name column, which
        // exercises truncation; odd indexes get short names.
        names.push_back("photo" + std::to_string(i) + (i % 2 ? ".jpg" : "_with_a_rather_long_name.JPG"));
        writePhoto(dir.file(names.back()), dates[i]);
    }

    std::mt19937 rng(GetParam());
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Each call makes a 20-character mask with random signs and values in small ranges, built the
    // same way as the masks in the fixtures.
    auto mask = [&] {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%c%04d+%02d%c%02d%c%02d+00+%02d", pick(2) ? '+' : '-', pick(3), pick(14),
                      pick(2) ? '+' : '-', pick(40), pick(2) ? '+' : '-', pick(30), pick(60));
        return std::string(buf);
    };

    Project s;
    clearProject(s);
    for (int step = 0; step < 400; ++step) {
        // Adding takes two of the ten choices, so the table grows faster than deletion shrinks it.
        const int op = pick(10);
        SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op));
        switch (op) {
        case 0:
        case 1: {
            std::vector<std::string> chosen;
            // This picks 1 to 4 names, with repeats allowed, so the same photo can be added
            // several times.
            for (int k = pick(4); k >= 0; --k) chosen.push_back(names[pick(int(names.size()))]);
            addSelectedFiles(s, dir.path(), chosen, "SET " + std::string(pick(2) ? "01" : "02"));
            break;
        }
        case 2:
            for (auto& e : s.ProjectTable) e.Selected = pick(4) == 0;
            break;
        case 3: {
            const auto before = s.EntryCount();
            int selected = 0;
            for (const auto& e : s.ProjectTable) selected += e.Selected;
            deleteSelectedEntries(s);
            EXPECT_EQ(s.EntryCount(), before - selected);
            break;
        }
        case 4: moveSelectedUp(s); break;
        case 5: moveSelectedDown(s); break;
        case 6: {
            // The expected order is computed from the table before sorting, by the plain exchange
            // sort, and must then match row for row.
            const auto want = exchangeSorted(s.ProjectTable);
            sortOnDate(s);
            expectSameEntries(s.ProjectTable, want);
            break;
        }
        case 7: applySetMask(s, 1 + pick(2), mask()); break;
        case 8: {
            std::string bytes;
            ASSERT_TRUE(serializeProject(s, bytes));
            Project t;
            ASSERT_EQ(loadProjectBytes(t, bytes), ProjectLoadStatus::Complete);
            expectSameEntries(t.ProjectTable, s.ProjectTable);
            EXPECT_EQ(t.SetShift, s.SetShift);
            // Later steps continue from the loaded rows, so anything the file does not keep drops
            // out here.
            s.ProjectTable = t.ProjectTable;
            break;
        }
        case 9:
            // Clearing is rare, one in eight of these steps, so the table usually keeps growing.
            if (pick(8) == 0) {
                clearProject(s);
                EXPECT_EQ(s.EntryCount(), 0);
            } else {
                selectSet(s, 1 + pick(2));
            }
            break;
        }
        expectInvariants(s);
        // This stops at the first fatal failure, so one broken invariant is not repeated for the
        // remaining steps.
        if (HasFatalFailure()) return;
        // Each row still belongs to its line: the line shows the file name of the row's photo.
        for (const auto& e : s.ProjectTable) {
            // The name column starts at offset 49 and is 30 characters wide. The path relative to
            // the folder is padded with spaces and cut to 30 characters, so long names appear
            // truncated.
            const std::string name = e.ProjectPath.substr(dir.path().size() + 1) + std::string(30, ' ');
            ASSERT_EQ(e.ProjectLine.substr(49), name.substr(0, 30));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomSequence, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

}  // namespace
}  // namespace kavelora

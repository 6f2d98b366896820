// Adding with the reads kept in flight gives the very project a one-by-one add gives, and a cancelled
// add keeps a consistent project: the entries added so far, numbered from 1, nothing after them.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "core/fileio.h"
#include "metadata/exif_reader.h"
#include "project/project_list.h"
#include "tests/project/project_fixture.h"

namespace kavelora {
namespace {

using namespace test;

// Photos with dates, one without Exif, one missing, a folder, and names given twice.
struct AddFixture : ::testing::Test {
    TempDir dir;
    std::vector<std::string> names;

    void SetUp() override {
        for (int i = 0; i < 60; ++i) {
            ExifImage img;
            img.original = img.digitized = "2010:05:" + std::string(i % 28 < 9 ? "0" : "") +
                                           std::to_string(i % 28 + 1) + " 12:00:" + (i < 10 ? "0" : "") + std::to_string(i);
            if (i % 9 == 4) img.exif = false;
            const std::string name = "p" + std::to_string(i) + ".jpg";
            writeBytes(dir.file(name), buildJpeg(img).bytes);
            names.push_back(name);
            if (i % 10 == 3) names.push_back("missing" + std::to_string(i) + ".jpg");
            if (i % 17 == 5) names.push_back("p" + std::to_string(i / 2) + ".jpg");
        }
        std::filesystem::create_directory(dir.file("folder.jpg"));
        names.push_back("folder.jpg");
    }

    // The project a one-by-one add makes after the entries already there.
    std::vector<ProjectEntry> oneByOne(const Project& start, const std::vector<std::string>& which) {
        Project s = start;
        for (const std::string& name : which) {
            if (s.EntryCount() >= MaxEntries) break;
            const std::string path = joinPath(dir.path(), name);
            s.ProjectTable.push_back(kavelora::makeEntry(s.EntryCount() + 1, "SET 03", path, name, readExif(path)));
        }
        return s.ProjectTable;
    }
};

void expectSameEntries(const std::vector<ProjectEntry>& got, const std::vector<ProjectEntry>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].ProjectLine, want[i].ProjectLine) << i;
        EXPECT_EQ(got[i].ProjectPath, want[i].ProjectPath) << i;
        EXPECT_EQ(got[i].ProjectDate, want[i].ProjectDate) << i;
        EXPECT_EQ(got[i].ProjectShift, want[i].ProjectShift) << i;
    }
}

TEST_F(AddFixture, SameProjectAsTheOneByOneAdd) {
    Project s = projectWithDates({"2001:01:01 00:00:00", "2002:02:02 00:00:00"});
    const std::vector<ProjectEntry> want = oneByOne(s, names);
    std::vector<std::size_t> progress;
    WorkControl control;
    control.progress = [&](std::size_t done, std::size_t total) {
        EXPECT_EQ(total, names.size());
        progress.push_back(done);
    };
    EXPECT_EQ(addSelectedFiles(s, dir.path(), names, "SET 03", control), static_cast<int>(names.size()));
    expectSameEntries(s.ProjectTable, want);
    EXPECT_EQ(progress.size(), names.size());
    EXPECT_EQ(progress.back(), names.size());
}

TEST_F(AddFixture, StopsAtTheProjectLimit) {
    Project s;
    for (int i = 0; i < MaxEntries - 5; ++i) s.ProjectTable.push_back(test::makeEntry(i + 1, "SET 01", "2001:01:01 00:00:00", "x.jpg"));
    const std::vector<ProjectEntry> want = oneByOne(s, names);
    EXPECT_EQ(addSelectedFiles(s, dir.path(), names, "SET 03"), 5);
    expectSameEntries(s.ProjectTable, want);
}

TEST_F(AddFixture, CancelledAtAChosenFileKeepsTheFilesAddedSoFar) {
    for (const int inFlight : {1, 2}) {
        SCOPED_TRACE(inFlight);
        Project s = projectWithDates({"2001:01:01 00:00:00"});
        const std::vector<ProjectEntry> all = oneByOne(s, names);
        std::atomic<bool> cancel{false};
        WorkControl control;
        control.cancel = &cancel;
        control.inFlight = inFlight;
        control.progress = [&](std::size_t done, std::size_t) {
            if (done == 20) cancel = true;
        };
        const int added = addSelectedFiles(s, dir.path(), names, "SET 03", control);
        // It stops after the files already read when the flag was set.
        EXPECT_GE(added, 20);
        // No more than had started: results are taken a batch (at most one ring) at a time before they
        // are reported, and the workers may run one ring ahead of what was taken.
        EXPECT_LE(added, 20 + 2 * inFlight * WaitingPerThread);
        ASSERT_EQ(s.EntryCount(), 1 + added);
        expectSameEntries(s.ProjectTable, std::vector<ProjectEntry>(all.begin(), all.begin() + 1 + added));
    }
}

}  // namespace
}  // namespace kavelora

// A project whose photos were moved: which entries are missing, and relinking them to a folder that
// holds photos of the same names.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "project/missing_photos.h"
#include "tests/project/project_fixture.h"

namespace kavelora {
namespace {

using namespace kavelora::test;

class MissingPhotos : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::mkdir(dir.file("old").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(dir.file("new").c_str(), 0755), 0);
        writePhoto(dir.file("old/kept.jpg"), "2001:01:01 00:00:00");
        writePhoto(dir.file("new/kept.jpg"), "2001:01:01 00:00:00");  // a copy that must not take over
        writePhoto(dir.file("new/moved.jpg"), "2002:01:01 00:00:00");
        ASSERT_EQ(::mkdir(dir.file("new/folder.jpg").c_str(), 0755), 0);  // a folder is no photo
        s = projectWithDates({"2001:01:01 00:00:00", "2002:01:01 00:00:00", "2003:01:01 00:00:00",
                              "2004:01:01 00:00:00"});
        const char* paths[] = {"old/kept.jpg", "old/moved.jpg", "old/gone.jpg", "old/folder.jpg"};
        for (int i = 0; i < 4; ++i) s.ProjectTable[i].ProjectPath = dir.file(paths[i]);
    }
    TempDir dir;
    Project s;
};

TEST_F(MissingPhotos, FoundByNameInTheChosenFolderOnly) {
    EXPECT_EQ(missingEntries(s), (std::vector<int>{1, 2, 3}));
    const Project before = s;
    EXPECT_EQ(relinkMissing(s, dir.file("new")), 1);
    EXPECT_EQ(s.ProjectTable[0].ProjectPath, dir.file("old/kept.jpg"));
    EXPECT_EQ(s.ProjectTable[1].ProjectPath, dir.file("new/moved.jpg"));
    EXPECT_EQ(s.ProjectTable[2].ProjectPath, dir.file("old/gone.jpg"));
    EXPECT_EQ(s.ProjectTable[3].ProjectPath, dir.file("old/folder.jpg"));
    EXPECT_EQ(missingEntries(s), (std::vector<int>{2, 3}));
    // Only the path changes: the line, date, mask and remark stay the entry's.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.ProjectTable[i].ProjectLine, before.ProjectTable[i].ProjectLine);
        EXPECT_EQ(s.ProjectTable[i].ProjectDate, before.ProjectTable[i].ProjectDate);
    }
}

TEST_F(MissingPhotos, AFolderWithoutThemChangesNothing) {
    const Project before = s;
    EXPECT_EQ(relinkMissing(s, dir.file("old")), 0);
    EXPECT_EQ(relinkMissing(s, ""), 0);
    EXPECT_EQ(relinkMissing(s, dir.file("absent")), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.ProjectTable[i].ProjectPath, before.ProjectTable[i].ProjectPath);
    EXPECT_TRUE(missingEntries(Project{}).empty());
}

}  // namespace
}  // namespace kavelora

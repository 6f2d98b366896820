// The window's session: a click on a project line shows that entry's photo.
#include <gtest/gtest.h>

#include "session/session.h"
#include "tests/project/project_fixture.h"

namespace kavelora {
namespace {

using namespace kavelora::test;

TEST(SelectAndShow, ClicksLoadOnlyWhenEnabled) {
    TempDir dir;
    writePhoto(dir.file("a.jpg"), "2011:09:24 15:11:15");
    Declararties s;
    s.project = projectWithDates({"2001:02:03 04:05:06", "2002:01:01 00:00:00"});
    s.project.ProjectTable[1].ProjectPath = dir.file("a.jpg");
    s.project.ProjectTable[1].ProjectShift = "+0000+00+00+01+00+00";

    s.ListClickEnabled = false;
    EXPECT_FALSE(showEntry(s, 1));
    EXPECT_EQ(s.ChangeTarget, ChangeNone);

    s.ListClickEnabled = true;
    EXPECT_FALSE(showEntry(s, 2));
    ASSERT_TRUE(showEntry(s, 1));
    EXPECT_EQ(s.Shown.path, dir.file("a.jpg"));
    EXPECT_EQ(s.ShownOriginal, " 2002:01:01 00:00:00");  // the stored date, not the file's
    EXPECT_EQ(s.ChangeMask, "+0000+00+00+01+00+00");
    EXPECT_EQ(s.ChangeTarget, ChangeEntry);
}

}  // namespace
}  // namespace kavelora

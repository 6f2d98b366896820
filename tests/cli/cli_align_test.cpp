// kavelora-cli restore, align and the dry runs, as whole processes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/support/jpeg_builder.h"
#include "tests/support/testutil.h"

namespace kavelora::test {
namespace {

const std::string OneHour = "+0000+00+00+01+00+00";

void writePhoto(const std::string& path, const std::string& original) {
    ExifImage img;
    img.original = original;
    img.digitized = original;
    writeBytes(path, buildJpeg(img).bytes);
}

TEST(CliRestore, UndoesTheLastShiftAndConsumesTheBackup) {
    TempDir dir;
    const std::string a = dir.file("a.jpg"), b = dir.file("b.jpg");
    writePhoto(a, "2011:09:24 15:11:15");
    const std::string before = readBytes(a);
    ASSERT_EQ(runCli({"shift", OneHour, a}).status, 0);
    ASSERT_NE(readBytes(a), before);
    writePhoto(b, "2011:09:24 15:11:15");  // never saved: no backup

    const RunResult r = runCli({"restore", b, a});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(b + ".old"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, a + "\trestored from\t" + a + ".old\n");
    EXPECT_EQ(readBytes(a), before);
    EXPECT_FALSE(exists(a + ".old"));
    EXPECT_EQ(runCli({"restore"}).status, 2);
}

}  // namespace
}  // namespace kavelora::test

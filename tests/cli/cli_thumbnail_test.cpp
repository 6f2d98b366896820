// kavelora-cli thumbnail as a whole process: one line per file in argument order, the files it cannot
// read named on stderr while the others are still done.
#include <gtest/gtest.h>

#include <sstream>

#include "core/md5.h"
#include "core/thumbnail_cache.h"
#include "tests/support/testutil.h"

namespace kavelora::test {
namespace {

RunResult thumbnail(const std::string& cache, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"/usr/bin/env", "XDG_CACHE_HOME=" + cache, KAVELORA_CLI, "thumbnail"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv);
}

TEST(CliThumbnail, LinesInArgumentOrderAndFailuresNamed) {
    if (samplesDir().empty()) GTEST_SKIP() << "the camera samples are not beside the checkout";
    TempDir dir;
    const std::string a = samplesDir() + "/Canon_40D.jpg";
    const std::string b = samplesDir() + "/formats/IMG_5195.HEIC";
    const std::string missing = dir.file("missing.jpg");
    writeBytes(dir.file("notes.jpg"), "not a picture");
    const RunResult r = thumbnail(dir.file("cache"), {b, missing, a, dir.file("notes.jpg")});
    EXPECT_EQ(r.status, 1);
    const std::string cacheNormal = dir.file("cache/thumbnails/normal/");
    EXPECT_EQ(r.out, b + "\t" + cacheNormal + md5Hex(fileUri(absoluteFilePath(b))) + ".png\n" + a + "\t" + cacheNormal +
                         md5Hex(fileUri(absoluteFilePath(a))) + ".png\n");
    EXPECT_NE(r.err.find(missing), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(dir.file("notes.jpg")), std::string::npos) << r.err;
    EXPECT_TRUE(exists(cacheNormal + md5Hex(fileUri(absoluteFilePath(a))) + ".png"));

    // The samples path holds "..": the name is made from the cleaned absolute path.
    // Asked again with --large after "--": all good, exit 0.
    const RunResult large = thumbnail(dir.file("cache"), {"--large", "--", a});
    EXPECT_EQ(large.status, 0) << large.err;
    EXPECT_EQ(large.out, a + "\t" + dir.file("cache/thumbnails/large/") + md5Hex(fileUri(absoluteFilePath(a))) + ".png\n");
}

TEST(CliThumbnail, UsageErrors) {
    TempDir dir;
    EXPECT_EQ(thumbnail(dir.path(), {}).status, 2);
    EXPECT_EQ(thumbnail(dir.path(), {"--huge", "x.jpg"}).status, 2);
}

}  // namespace
}  // namespace kavelora::test

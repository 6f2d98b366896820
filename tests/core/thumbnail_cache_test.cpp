// The shared thumbnail cache's names, its PNG texts and its check of a thumbnail already there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <string>

#include "core/md5.h"
#include "core/thumbnail_cache.h"
#include "tests/support/testutil.h"

namespace kavelora {
namespace {

struct DigestCase {
    const char* name;
    std::string input;
    const char* hex;
};

class Md5Test : public ::testing::TestWithParam<DigestCase> {};

TEST_P(Md5Test, MatchesKnownDigest) { EXPECT_EQ(md5Hex(GetParam().input), GetParam().hex); }

// RFC 1321's test suite, and the lengths where the padding takes one block or two.
INSTANTIATE_TEST_SUITE_P(
    Digests, Md5Test,
    ::testing::Values(DigestCase{"empty", "", "d41d8cd98f00b204e9800998ecf8427e"},
                      DigestCase{"abc", "abc", "900150983cd24fb0d6963f7d28e17f72"},
                      DigestCase{"message_digest", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
                      DigestCase{"eighty_digits",
                                 "1234567890123456789012345678901234567890123456789012345678901234567890123456"
                                 "7890",
                                 "57edf4a22be3c955ac49da2e2107b67a"},
                      DigestCase{"padding_fits_55", std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
                      DigestCase{"padding_spills_56", std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
                      DigestCase{"one_block_64", std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
                      DigestCase{"two_blocks_and_55", std::string(119, 'a'), "8a7bd0732ed6a28ce75f6dabc90e1613"}),
    [](const auto& info) { return std::string(info.param.name); });

// The desktop's file layer escapes everything but letters, digits and -_.!~*'()/&=:@+$, ; a name that
// differs by one escape hashes to another thumbnail, so each class of byte is checked.
TEST(ThumbnailNames, UriEscapesAsTheDesktopDoes) {
    EXPECT_EQ(fileUri("/home/jens/photos/me.png"), "file:///home/jens/photos/me.png");
    EXPECT_EQ(fileUri("/a b/#?%;[]{}|^`\"<>\\/!~*'()&=:@+$,-_.\xc3\xa9"),
              "file:///a%20b/%23%3F%25%3B%5B%5D%7B%7D%7C%5E%60%22%3C%3E%5C/!~*'()&=:@+$,-_.%C3%A9");
    EXPECT_EQ(fileUri("/x\x01\x7f\xff"), "file:///x%01%7F%FF");
}

TEST(ThumbnailNames, PathIsMadeAbsoluteAndCleaned) {
    EXPECT_EQ(absoluteFilePath("/a/../b//c/./d.jpg"), "/b/c/d.jpg");
    EXPECT_EQ(absoluteFilePath("//net/x.jpg"), "/net/x.jpg");
    const std::string relative = absoluteFilePath("x.jpg");
    ASSERT_FALSE(relative.empty());
    EXPECT_EQ(relative.front(), '/');
    EXPECT_EQ(relative.substr(relative.size() - 6), "/x.jpg");
}

// The standard's own example: this URI names c6ee772d9e49320e97ec29a7eb5b1697.png.
TEST(ThumbnailNames, PlanNamesTheFileByTheUrisDigest) {
    test::TempDir dir;
    const std::string photo = dir.file("me.png");
    test::writeBytes(photo, "x");
    const auto plan = planThumbnail(photo, ThumbnailSize::Normal, dir.file("thumbnails"));
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->uri, "file://" + photo);
    EXPECT_EQ(plan->path, dir.file("thumbnails/normal/") + md5Hex(plan->uri) + ".png");
    EXPECT_FALSE(plan->fresh);
    EXPECT_EQ(md5Hex("file:///home/jens/photos/me.png"), "c6ee772d9e49320e97ec29a7eb5b1697");
    const auto large = planThumbnail(photo, ThumbnailSize::Large, dir.file("thumbnails"));
    ASSERT_TRUE(large);
    EXPECT_EQ(large->path, dir.file("thumbnails/large/") + md5Hex(plan->uri) + ".png");
    EXPECT_EQ(thumbnailPixels(ThumbnailSize::Normal), 128);
    EXPECT_EQ(thumbnailPixels(ThumbnailSize::Large), 256);
}

TEST(ThumbnailNames, CacheFolderFollowsXdgCacheHome) {
    const char* oldCache = std::getenv("XDG_CACHE_HOME");
    const std::string keep = oldCache ? oldCache : "";
    ::setenv("XDG_CACHE_HOME", "/tmp/cachehome", 1);
    EXPECT_EQ(thumbnailCacheFolder(), "/tmp/cachehome/thumbnails");
    ::unsetenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    if (home) EXPECT_EQ(thumbnailCacheFolder(), std::string(home) + "/.cache/thumbnails");
    if (oldCache) ::setenv("XDG_CACHE_HOME", keep.c_str(), 1);
}

// The smallest PNG: signature, IHDR (1x1 grey), IDAT, IEND. The CRCs are not checked by the reader.
std::string tinyPng() {
    static const unsigned char bytes[] = {
        0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A,  // signature
        0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 1, 0, 0, 0, 1, 8, 0, 0, 0, 0, 0x3A, 0x7E, 0x9B, 0x55,
        0, 0, 0, 10, 'I', 'D', 'A', 'T', 0x78, 0x9C, 0x63, 0x60, 0, 0, 0, 2, 0, 1, 0x73, 0x75, 0x01, 0x18,
        0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

TEST(ThumbnailTexts, WrittenTextsReadBackAndThePictureStays) {
    const std::string png = tinyPng();
    const std::string withTexts = withPngTexts(png, {{"Thumb::URI", "file:///a%20b.jpg"}, {"Thumb::MTime", "1700000000"}});
    const auto texts = readPngTexts(withTexts);
    ASSERT_TRUE(texts);
    EXPECT_EQ(texts->at("Thumb::URI"), "file:///a%20b.jpg");
    EXPECT_EQ(texts->at("Thumb::MTime"), "1700000000");
    // The chunks go between IHDR and the picture data; every other byte is kept.
    EXPECT_EQ(withTexts.substr(0, 33), png.substr(0, 33));
    EXPECT_EQ(withTexts.substr(withTexts.size() - (png.size() - 33)), png.substr(33));
    // A tEXt chunk: length 28 = "Thumb::URI" + NUL + 17 text bytes, then its CRC-32 over type and data.
    EXPECT_EQ(withTexts.substr(33, 8), std::string("\0\0\0\x1ctEXt", 8));
}

TEST(ThumbnailTexts, DamageAndOtherFilesGiveNothingOrWhatCameBefore) {
    EXPECT_FALSE(readPngTexts("GIF89a"));
    EXPECT_FALSE(readPngTexts(""));
    const std::string whole = withPngTexts(tinyPng(), {{"Thumb::URI", "file:///x.jpg"}, {"Thumb::MTime", "5"}});
    // Cut inside the second text chunk: the first is still read, the cut one is not.
    const auto cut = readPngTexts(std::string_view(whole).substr(0, 33 + 12 + 24 + 5));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->count("Thumb::URI"), 1u);
    EXPECT_EQ(cut->count("Thumb::MTime"), 0u);
    // A length that reaches past the end stops the walk instead of reading on.
    std::string huge = whole;
    huge[33] = '\x7f';
    const auto stopped = readPngTexts(huge);
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(stopped->empty());
    EXPECT_EQ(withPngTexts("not a png", {{"k", "v"}}), "not a png");
}

// A thumbnail there is good only for this very file and modification time; any other is stale.
TEST(ThumbnailPlan, FreshOnlyForTheSameUriAndTime) {
    test::TempDir dir;
    const std::string photo = dir.file("p.jpg");
    test::writeBytes(photo, "photo");
    struct utimbuf times {1600000000, 1600000000};
    ASSERT_EQ(::utime(photo.c_str(), &times), 0);
    const std::string cache = dir.file("cache");
    auto plan = planThumbnail(photo, ThumbnailSize::Normal, cache);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->mtime, 1600000000);

    ASSERT_TRUE(storeThumbnail(*plan, withPngTexts(tinyPng(), {{"Thumb::URI", plan->uri}, {"Thumb::MTime", "1600000000"}})));
    struct stat info {};
    ASSERT_EQ(::stat(plan->path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((cache + "/normal").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(planThumbnail(photo, ThumbnailSize::Normal, cache)->fresh);

    times.modtime = 1600000001;
    ASSERT_EQ(::utime(photo.c_str(), &times), 0);
    EXPECT_FALSE(planThumbnail(photo, ThumbnailSize::Normal, cache)->fresh);

    ASSERT_TRUE(storeThumbnail(*plan, withPngTexts(tinyPng(), {{"Thumb::URI", "file:///other.jpg"}, {"Thumb::MTime", "1600000001"}})));
    EXPECT_FALSE(planThumbnail(photo, ThumbnailSize::Normal, cache)->fresh);
    ASSERT_TRUE(storeThumbnail(*plan, "damaged"));
    EXPECT_FALSE(planThumbnail(photo, ThumbnailSize::Normal, cache)->fresh);
}

TEST(ThumbnailPlan, NoPlanForWhatIsNoReadableFile) {
    test::TempDir dir;
    std::string error;
    EXPECT_FALSE(planThumbnail(dir.file("missing.jpg"), ThumbnailSize::Normal, dir.path(), &error));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(planThumbnail(dir.path(), ThumbnailSize::Normal, dir.path(), &error));
    EXPECT_EQ(error, "not a regular file");
}

TEST(ThumbnailPlan, StoreFailsAloudWhereTheCacheCannotBeMade) {
    test::TempDir dir;
    test::writeBytes(dir.file("blocker"), "a file where the cache folder should be");
    ThumbnailPlan plan;
    plan.path = dir.file("blocker/normal/x.png");
    std::string error;
    EXPECT_FALSE(storeThumbnail(plan, tinyPng(), &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace kavelora

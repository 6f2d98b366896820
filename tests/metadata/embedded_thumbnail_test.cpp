// The camera's Exif thumbnail: found where ExifTool finds it, and never read outside the file or the
// Exif segment when the file is cut.
#include <gtest/gtest.h>

#include "metadata/embedded_thumbnail.h"
#include "tests/support/testutil.h"

namespace kavelora::test {
namespace {

std::optional<EmbeddedThumbnail> find(const std::string& bytes) {
    MemorySource src(Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    return findExifThumbnail(src);
}

struct ThumbnailCase {
    const char* file;
    std::uint64_t offset;  // the file offset, as ExifTool gives ThumbnailOffset
    std::uint32_t length;
};

class ExifThumbnailSamples : public ::testing::TestWithParam<ThumbnailCase> {};

TEST_P(ExifThumbnailSamples, FoundWhereExifToolFindsIt) {
    if (samplesDir().empty()) GTEST_SKIP() << "the camera samples are not beside the checkout";
    const std::string bytes = readBytes(samplesDir() + "/" + GetParam().file);
    const auto found = find(bytes);
    if (GetParam().length == 0) {
        EXPECT_FALSE(found);
        return;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(found->offset, GetParam().offset);
    EXPECT_EQ(found->length, GetParam().length);
    EXPECT_EQ(readExifThumbnail(samplesDir() + "/" + GetParam().file), bytes.substr(found->offset, found->length));

    // Cut inside the thumbnail, the file has none; the reads stay inside what is there.
    EXPECT_FALSE(find(bytes.substr(0, found->offset + found->length / 2)));
}

INSTANTIATE_TEST_SUITE_P(Samples, ExifThumbnailSamples,
                         ::testing::Values(ThumbnailCase{"kodak-dc240.jpg", 1492, 6934},
                                           ThumbnailCase{"Canon_40D.jpg", 1120, 1378},
                                           ThumbnailCase{"landscape_2.jpg", 0, 0},
                                           ThumbnailCase{"olympus-d320l.jpg", 0, 0}));

TEST(ExifThumbnail, NoJpegNoThumbnail) {
    EXPECT_FALSE(find(""));
    EXPECT_FALSE(find("\xFF\xD8"));
    EXPECT_FALSE(find("GIF89a..........."));
}

}  // namespace
}  // namespace kavelora::test

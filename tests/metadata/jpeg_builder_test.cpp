// The byte images other suites build on must be what they claim: another Exif reader and a JPEG
// decoder see the same tags, values and offsets, in both byte orders and with the optional segments.
#include <gtest/gtest.h>

#include "tests/support/jpeg_builder.h"
#include "tests/support/testutil.h"

namespace kavelora::test {
namespace {

// Checks only that a file exists at that exact path, not that it runs.
bool haveTool(const std::string& path) { return exists(path); }

TEST(JpegBuilder, OtherReadersAgree) {
    // Tools are looked for at fixed /usr/bin paths, and the test is skipped rather than failed
    // when ExifTool is absent.
    if (!haveTool("/usr/bin/exiftool")) GTEST_SKIP() << "exiftool not installed";
    TempDir dir;
    // Six images in all: each byte order with each of three layouts of the optional segments
    // (JFIF, XMP first, ICC first).
    for (bool be : {false, true}) {
        for (int extra = 0; extra < 3; ++extra) {
            ExifImage img;
            img.bigEndian = be;
            img.jfif = extra == 0;
            img.xmpFirst = extra == 1;
            img.iccFirst = extra == 2;
            // The pixel dimensions use type 3 in big-endian images and type 4 in little-endian
            // ones, so both encodings are read back.
            img.pixelType = be ? 3 : 4;
            // An 8-byte ASCII character-code header padded with NULs, then the text; the explicit
            // length of 13 keeps the embedded NULs.
            img.userComment = std::string("ASCII\0\0\0hello", 13);
            img.digitized = "2010:01:02 03:04:05";
            const BuiltJpeg j = buildJpeg(img);
            const std::string f = dir.file("b.jpg");
            writeBytes(f, j.bytes);
            SCOPED_TRACE(testing::Message() << "bigEndian " << be << " variant " << extra);
            RunResult r = run({"/usr/bin/exiftool", "-s", "-s", "-s", "-EXIF:Make", "-EXIF:Model",
                               "-DateTimeOriginal", "-CreateDate", "-ExifImageWidth", "-ExifImageHeight",
                               "-UserComment", f});
            // "-s -s -s" prints only the values, one per line, in the order the tags were asked
            // for.
            EXPECT_EQ(r.out, "Canon\nCanon EOS 40D\n2009:07:15 10:20:30\n2010:01:02 03:04:05\n4000\n3000\nhello\n");
            // The offsets the builder reports must point at the exact bytes of each value.
            EXPECT_EQ(j.bytes.substr(j.originalPos, 19), "2009:07:15 10:20:30");
            EXPECT_EQ(j.bytes.substr(j.digitizedPos, 19), "2010:01:02 03:04:05");
            EXPECT_EQ(j.bytes.substr(j.commentPos, 5), "ASCII");
            EXPECT_EQ(j.bytes.substr(j.tiff, 2), be ? "MM" : "II");
        }
    }
    // Optional decoder check: the default image must decode to 8 by 8 pixels.
    if (haveTool("/usr/bin/convert")) {
        const std::string f = dir.file("p.jpg");
        writeBytes(f, buildJpeg().bytes);
        RunResult r = run({"/usr/bin/convert", f, "-format", "%w %h", "info:"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "8 8");
    }
}

}  // namespace
}  // namespace kavelora::test

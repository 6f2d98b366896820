// XMP sidecars beside a photo: found by info, moved by shift with their own backups, listed by a dry run,
// and left byte for byte where they hold no date or one that cannot be read.
#include <gtest/gtest.h>

#include "tests/support/jpeg_builder.h"
#include "tests/support/testutil.h"

namespace kavelora::test {
namespace {

const std::string Exiftool = "/usr/bin/exiftool";
const std::string OneHour = "+0000+00+00+01+00+00";

// A darktable-style sidecar: attributes, CRLF, the Exif form with milliseconds, namespaces of its own.
const std::string Darktable =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"XMP Core 4.4.0-Exiv2\">\r\n"
    " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\r\n"
    "  <rdf:Description rdf:about=\"\"\r\n"
    "    xmlns:exif=\"http://ns.adobe.com/exif/1.0/\"\r\n"
    "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\r\n"
    "    xmlns:darktable=\"http://darktable.sf.net/\"\r\n"
    "   exif:DateTimeOriginal=\"2009:07:15 10:20:30.000\"\r\n"
    "   xmp:ModifyDate=\"2020-01-02T03:04:05\"\r\n"
    "   darktable:xmp_version=\"5\"/>\r\n"
    " </rdf:RDF>\r\n"
    "</x:xmpmeta>\r\n";

// A Lightroom-style sidecar: elements, LF, dates without a zone, one with a fraction and one in Z form.
const std::string Lightroom =
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
    "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
    "<rdf:Description rdf:about=\"\" xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\""
    " xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\">\n"
    "<exif:DateTimeOriginal>2009-07-15T10:20:30.50</exif:DateTimeOriginal>\n"
    "<xmp:CreateDate>2009-07-15T10:20:30</xmp:CreateDate>\n"
    "<photoshop:DateCreated>2009-07-15T08:20:30Z</photoshop:DateCreated>\n"
    "<xmp:ModifyDate>2009-07-15T10:20:30</xmp:ModifyDate>\n"
    "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n";

const std::string NoDates =
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
    "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"3\"/></rdf:RDF></x:xmpmeta>\n";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
    return text;
}

class Sidecars : public testing::Test {
protected:
    TempDir dir;
    std::string photo = dir.file("IMG_1.JPG");
    BuiltJpeg built = buildJpeg();
    void SetUp() override { writeBytes(photo, built.bytes); }
};

TEST_F(Sidecars, ShiftMovesTheDatesOfEachWithItsOwnBackup) {
    writeBytes(photo + ".xmp", Darktable);
    const RunResult info = runCli({"info", photo});
    EXPECT_NE(info.out.find("\"sidecars\":[\"" + photo + ".xmp\"]"), std::string::npos) << info.out;

    const RunResult r = runCli({"shift", OneHour, photo});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(photo + ".xmp\t2009:07:15 10:20:30\t2009:07:15 11:20:30"), std::string::npos) << r.out;
    // Only the date and time change: the milliseconds, the CRLF and the edit time stay.
    EXPECT_EQ(readBytes(photo + ".xmp"), replaced(Darktable, "2009:07:15 10:20:30.000", "2009:07:15 11:20:30.000"));
    EXPECT_EQ(readBytes(photo + ".xmp.old"), Darktable);
    if (exists(Exiftool))
        EXPECT_EQ(run({Exiftool, "-s3", "-XMP-exif:DateTimeOriginal", photo + ".xmp"}).out, "2009:07:15 11:20:30.000\n");
}

TEST_F(Sidecars, ElementsFractionsAndZonesKeptAndNoBackupWhenAskedNot) {
    writeBytes(photo + ".xmp", Lightroom);
    const RunResult r = runCli({"shift", "--no-backup", OneHour, photo});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string want = replaced(Lightroom, "2009-07-15T10:20:30.50", "2009-07-15T11:20:30.50");
    want = replaced(want, "<xmp:CreateDate>2009-07-15T10:20:30<", "<xmp:CreateDate>2009-07-15T11:20:30<");
    want = replaced(want, "2009-07-15T08:20:30Z", "2009-07-15T09:20:30Z");
    EXPECT_EQ(readBytes(photo + ".xmp"), want);
    EXPECT_FALSE(exists(photo + ".xmp.old"));
}

TEST_F(Sidecars, DryRunListsAndWritesNothing) {
    writeBytes(photo + ".xmp", Darktable);
    const RunResult r = runCli({"shift", "--dry-run", OneHour, photo});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, photo + "\t2009:07:15 10:20:30\t2009:07:15 11:20:30\n" + photo +
                         ".xmp\t2009:07:15 10:20:30\t2009:07:15 11:20:30\n");
    EXPECT_EQ(readBytes(photo + ".xmp"), Darktable);
    EXPECT_EQ(readBytes(photo), built.bytes);
    EXPECT_FALSE(exists(photo + ".xmp.old"));
}

TEST_F(Sidecars, WithoutDatesUntouchedUnreadableDateNamed) {
    writeBytes(photo + ".xmp", NoDates);
    const std::string other = dir.file("IMG_2.JPG");
    writeBytes(other, built.bytes);
    const std::string bad = replaced(Darktable, "2009:07:15 10:20:30.000", "2009:07:15");
    writeBytes(other + ".xmp", bad);
    const RunResult r = runCli({"shift", OneHour, photo, other});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(readBytes(photo + ".xmp"), NoDates);
    EXPECT_FALSE(exists(photo + ".xmp.old"));
    EXPECT_EQ(readBytes(other + ".xmp"), bad);
    EXPECT_NE(r.err.find(other + ".xmp"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("exif:DateTimeOriginal"), std::string::npos) << r.err;
    // Both photos are still shifted.
    EXPECT_EQ(readBytes(other).substr(built.originalPos, 19), "2009:07:15 11:20:30");
}

// A raw file's sidecar may also replace its extension (IMG_1.xmp); a JPEG's may not.
TEST(RawSidecars, BaseNameSidecarBelongsToRawFilesOnly) {
    const std::string sample = samplesDir() + "/raw/canon_eos350d.CR2";
    if (!exists(sample)) GTEST_SKIP() << "samples folder absent";
    TempDir dir;
    writeBytes(dir.file("IMG_1.CR2"), readBytes(sample));
    const std::string lr = replaced(replaced(Lightroom, "2009-07-15T10:20:30", "2005-08-03T18:59:18"), "2009-07-15T08:20:30Z",
                                    "2005-08-03T22:59:18Z");
    writeBytes(dir.file("IMG_1.xmp"), lr);
    writeBytes(dir.file("IMG_1.CR2.xmp"), replaced(Darktable, "2009:07:15 10:20:30", "2005:08:03 18:59:18"));
    const RunResult info = runCli({"info", dir.file("IMG_1.CR2")});
    EXPECT_NE(info.out.find("\"sidecars\":[\"" + dir.file("IMG_1.CR2.xmp") + "\",\"" + dir.file("IMG_1.xmp") + "\"]"),
              std::string::npos)
        << info.out;
    const RunResult r = runCli({"shift", OneHour, dir.file("IMG_1.CR2")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(readBytes(dir.file("IMG_1.xmp")).find("<xmp:CreateDate>2005-08-03T19:59:18<"), std::string::npos);
    EXPECT_NE(readBytes(dir.file("IMG_1.xmp")).find("2005-08-03T23:59:18Z"), std::string::npos);
    EXPECT_NE(readBytes(dir.file("IMG_1.CR2.xmp")).find("\"2005:08:03 19:59:18.000\""), std::string::npos);
    EXPECT_TRUE(exists(dir.file("IMG_1.xmp.old")));

    TempDir jpegDir;
    writeBytes(jpegDir.file("IMG_1.JPG"), buildJpeg().bytes);
    writeBytes(jpegDir.file("IMG_1.xmp"), Darktable);
    EXPECT_NE(runCli({"info", jpegDir.file("IMG_1.JPG")}).out.find("\"sidecars\":[]"), std::string::npos);
}

}  // namespace
}  // namespace kavelora::test

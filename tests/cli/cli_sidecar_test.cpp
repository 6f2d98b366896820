// XMP sidecars beside a photo: found by info, moved by shift with their own backups, listed by a dry run,
// and left byte for byte where they hold no date or one that cannot be read.
#include <gtest/gtest.h>

#include "tests/support/jpeg_builder.h"
#include "tests/support/testutil.h"

namespace kavelora::test {
namespace {

// Absolute path of exiftool; every check that runs it first tests that the file exists, so its
// checks are skipped where it is not installed.
const std::string Exiftool = "/usr/bin/exiftool";
// Shift amount passed to shift and set-shift; every expected time in these tests is one hour after
// its source, e.g. 10:20:30 becomes 11:20:30.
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

// A sidecar whose only property is a rating, with no date at all, so a shift must leave it byte
// for byte and write no backup.
const std::string NoDates =
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
    "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"3\"/></rdf:RDF></x:xmpmeta>\n";

// Replaces every occurrence of from in text and returns the copy, e.g. replaced("aXbX", "X", "YY")
// gives "aYYbYY".
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // The next search starts after the inserted text, so a replacement that itself contains from
    // is not matched again: in the example the finds are at 1 and then at 4, and the search from 6
    // ends the loop.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
    return text;
}

// Each test gets a fresh folder holding IMG_1.JPG made by buildJpeg; dir is declared before photo,
// so it exists when photo's initializer calls dir.file.
class Sidecars : public testing::Test {
protected:
    TempDir dir;
    std::string photo = dir.file("IMG_1.JPG");
    BuiltJpeg built = buildJpeg();
    // Runs after the member initializers, so the photo's bytes are on disk before each test body
    // adds its sidecar.
    void SetUp() override { writeBytes(photo, built.bytes); }
};

TEST_F(Sidecars, ShiftMovesTheDatesOfEachWithItsOwnBackup) {
    writeBytes(photo + ".xmp", Darktable);
    const RunResult info = runCli({"info", photo});
    // info reports the sidecar it found in a "sidecars" list holding the full path.
    EXPECT_NE(info.out.find("\"sidecars\":[\"" + photo + ".xmp\"]"), std::string::npos) << info.out;

    const RunResult r = runCli({"shift", OneHour, photo});
    EXPECT_EQ(r.status, 0) << r.err;
    // shift prints one tab-separated line per file with the old and new time, shown to the second
    // without the milliseconds.
    EXPECT_NE(r.out.find(photo + ".xmp\t2009:07:15 10:20:30\t2009:07:15 11:20:30"), std::string::npos) << r.out;
    // Only the date and time change: the milliseconds, the CRLF and the edit time stay.
    EXPECT_EQ(readBytes(photo + ".xmp"), replaced(Darktable, "2009:07:15 10:20:30.000", "2009:07:15 11:20:30.000"));
    // The backup is the sidecar's original bytes under the name with ".old" appended.
    EXPECT_EQ(readBytes(photo + ".xmp.old"), Darktable);
    if (exists(Exiftool))
        EXPECT_EQ(run({Exiftool, "-s3", "-XMP-exif:DateTimeOriginal", photo + ".xmp"}).out, "2009:07:15 11:20:30.000\n");
}

// Three of the four dates move; ModifyDate keeps its text even though it equals CreateDate's.
TEST_F(Sidecars, ElementsFractionsAndZonesKeptAndNoBackupWhenAskedNot) {
    writeBytes(photo + ".xmp", Lightroom);
    const RunResult r = runCli({"shift", "--no-backup", OneHour, photo});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string want = replaced(Lightroom, "2009-07-15T10:20:30.50", "2009-07-15T11:20:30.50");
    // The opening tag is part of the pattern so that only CreateDate changes; the bare time would
    // also match ModifyDate's identical value.
    want = replaced(want, "<xmp:CreateDate>2009-07-15T10:20:30<", "<xmp:CreateDate>2009-07-15T11:20:30<");
    // The Z-form value moves by the same hour: 08:20:30Z becomes 09:20:30Z.
    want = replaced(want, "2009-07-15T08:20:30Z", "2009-07-15T09:20:30Z");
    EXPECT_EQ(readBytes(photo + ".xmp"), want);
    EXPECT_FALSE(exists(photo + ".xmp.old"));
}

TEST_F(Sidecars, DryRunListsAndWritesNothing) {
    writeBytes(photo + ".xmp", Darktable);
    const RunResult r = runCli({"shift", "--dry-run", OneHour, photo});
    EXPECT_EQ(r.status, 0) << r.err;
    // The photo's line comes first, then its sidecar's, each with the same old and new time.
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
    // The sidecar's DateTimeOriginal keeps only a date with no time, which the shift cannot read.
    const std::string bad = replaced(Darktable, "2009:07:15 10:20:30.000", "2009:07:15");
    writeBytes(other + ".xmp", bad);
    const RunResult r = runCli({"shift", OneHour, photo, other});
    // One unreadable sidecar makes the exit status 1 although the rest of the run goes on.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(readBytes(photo + ".xmp"), NoDates);
    EXPECT_FALSE(exists(photo + ".xmp.old"));
    EXPECT_EQ(readBytes(other + ".xmp"), bad);
    // The error names both the sidecar's path and the property that could not be read.
    EXPECT_NE(r.err.find(other + ".xmp"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("exif:DateTimeOriginal"), std::string::npos) << r.err;
    // Both photos are still shifted.
    EXPECT_EQ(readBytes(other).substr(built.originalPos, 19), "2009:07:15 11:20:30");
}

// A raw file's sidecar may also replace its extension (IMG_1.xmp); a JPEG's may not.
TEST(RawSidecars, BaseNameSidecarBelongsToRawFilesOnly) {
    // The raw sample is read from the samples folder; the test is skipped when it is absent.
    const std::string sample = samplesDir() + "/raw/canon_eos350d.CR2";
    if (!exists(sample)) GTEST_SKIP() << "samples folder absent";
    TempDir dir;
    writeBytes(dir.file("IMG_1.CR2"), readBytes(sample));
    // The base-name sidecar gets 2005-08-03 18:59:18 for the zone-less dates and 22:59:18Z for the
    // Z form.
    const std::string lr = replaced(replaced(Lightroom, "2009-07-15T10:20:30", "2005-08-03T18:59:18"), "2009-07-15T08:20:30Z",
                                    "2005-08-03T22:59:18Z");
    writeBytes(dir.file("IMG_1.xmp"), lr);
    // Only the date and time text is replaced, so the ".000" milliseconds stay after 18:59:18.
    writeBytes(dir.file("IMG_1.CR2.xmp"), replaced(Darktable, "2009:07:15 10:20:30", "2005:08:03 18:59:18"));
    const RunResult info = runCli({"info", dir.file("IMG_1.CR2")});
    // Both sidecars are listed for the raw file, the full-name one before the base-name one.
    EXPECT_NE(info.out.find("\"sidecars\":[\"" + dir.file("IMG_1.CR2.xmp") + "\",\"" + dir.file("IMG_1.xmp") + "\"]"),
              std::string::npos)
        << info.out;
    const RunResult r = runCli({"shift", OneHour, dir.file("IMG_1.CR2")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(readBytes(dir.file("IMG_1.xmp")).find("<xmp:CreateDate>2005-08-03T19:59:18<"), std::string::npos);
    EXPECT_NE(readBytes(dir.file("IMG_1.xmp")).find("2005-08-03T23:59:18Z"), std::string::npos);
    EXPECT_NE(readBytes(dir.file("IMG_1.CR2.xmp")).find("\"2005:08:03 19:59:18.000\""), std::string::npos);
    // The base-name sidecar gets its own ".old" backup.
    EXPECT_TRUE(exists(dir.file("IMG_1.xmp.old")));

    TempDir jpegDir;
    writeBytes(jpegDir.file("IMG_1.JPG"), buildJpeg().bytes);
    writeBytes(jpegDir.file("IMG_1.xmp"), Darktable);
    // Beside a JPEG, the same base-name file is not counted as a sidecar, so the list is empty.
    EXPECT_NE(runCli({"info", jpegDir.file("IMG_1.JPG")}).out.find("\"sidecars\":[]"), std::string::npos);
}

}  // namespace
}  // namespace kavelora::test

namespace kavelora::test {
namespace {

// Raw files in a project: added, sorted, shifted by their set and exported with the source's extension
// in upper case, every date copy corrected, and their sidecars along under the copy's name.
TEST(RawProject, AddSortShiftAndExportWithSidecars) {
    const std::string raw = samplesDir() + "/raw";
    // The manifest's presence stands for the whole raw samples folder.
    if (!exists(raw + "/MANIFEST.tsv")) GTEST_SKIP() << "samples folder absent";
    TempDir dir;
    const std::string nef = dir.file("d70.nef"), cr3 = dir.file("m50.CR3"), crw = dir.file("rebel.crw");
    writeBytes(nef, readBytes(raw + "/nikon_d70.NEF"));
    writeBytes(cr3, readBytes(raw + "/canon_eos_m50.CR3"));
    writeBytes(crw, readBytes(raw + "/canon_eos300d.CRW"));
    // The CR3 gets a base-name sidecar and the NEF a full-name one, so both naming forms travel
    // through export.
    writeBytes(dir.file("m50.xmp"), replaced(Lightroom, "2009-07-15T10:20:30", "2018-02-21T12:08:56"));
    writeBytes(nef + ".xmp", replaced(Darktable, "2009:07:15 10:20:30", "2004:06:09 16:02:35"));
    const std::string project = dir.file("trip.kvo");
    ASSERT_EQ(runCli({"add", project, cr3, nef, crw}).status, 0);
    ASSERT_EQ(runCli({"sort", project}).status, 0);
    // Gives set "1" the one-hour shift; the NEF and CR3 times checked below are one hour later
    // than their sources.
    ASSERT_EQ(runCli({"set-shift", project, "1", OneHour}).status, 0);
    const RunResult shown = runCli({"show", project});
    // Sorted: the 2003 CRW, the 2004 NEF, the 2018 CR3.
    const auto crwAt = shown.out.find("rebel.crw"), nefAt = shown.out.find("d70.nef"), cr3At = shown.out.find("m50.CR3");
    // Only cr3At is asserted; a missing crw or nef position is npos, the largest value, so the
    // order checks after it fail in that case.
    ASSERT_NE(cr3At, std::string::npos) << shown.out;
    EXPECT_LT(crwAt, nefAt);
    EXPECT_LT(nefAt, cr3At);

    const std::string out = dir.file("out");
    // Exported copies are numbered from 0001 in the sorted order with the prefix Trip, and their
    // extensions are upper-cased: d70.nef becomes Trip0002.NEF.
    const RunResult r = runCli({"export", project, out, "Trip"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(exists(out + "/Trip0001.CRW"));
    EXPECT_TRUE(exists(out + "/Trip0002.NEF"));
    EXPECT_TRUE(exists(out + "/Trip0003.CR3"));
    // Each sidecar keeps its naming form under the copy's name: d70.nef.xmp becomes
    // Trip0002.NEF.xmp, and m50.xmp becomes Trip0003.xmp.
    EXPECT_TRUE(exists(out + "/Trip0002.NEF.xmp"));
    EXPECT_TRUE(exists(out + "/Trip0003.xmp"));
    EXPECT_NE(readBytes(out + "/Trip0002.NEF.xmp").find("\"2004:06:09 17:02:35.000\""), std::string::npos);
    EXPECT_NE(readBytes(out + "/Trip0003.xmp").find("<xmp:CreateDate>2018-02-21T13:08:56<"), std::string::npos);
    // The sources stay as they were.
    EXPECT_EQ(readBytes(nef), readBytes(raw + "/nikon_d70.NEF"));
    // Returns instead of skipping, so the checks above still count when exiftool is absent.
    if (!exists(Exiftool)) return;
    EXPECT_EQ(run({Exiftool, "-s3", "-CanonRaw:DateTimeOriginal", out + "/Trip0001.CRW"}).out, "2003:11:10 18:39:26\n");
    // The NEF holds DateTimeOriginal in both IFD0 and the Exif IFD, and both copies must read
    // 17:02:35.
    EXPECT_EQ(run({Exiftool, "-s3", "-IFD0:DateTimeOriginal", "-ExifIFD:DateTimeOriginal", out + "/Trip0002.NEF"}).out,
              "2004:06:09 17:02:35\n2004:06:09 17:02:35\n");
    EXPECT_EQ(run({Exiftool, "-s3", "-ExifIFD:DateTimeOriginal", out + "/Trip0003.CR3"}).out, "2018:02:21 13:08:56\n");
    // The movie header's UTC time moves by the same hour.
    auto movieSeconds = [](const std::string& path) {
        // "-d %s" makes exiftool print the time as seconds since the epoch, which stoll parses.
        return std::stoll(run({Exiftool, "-s3", "-d", "%s", "-QuickTime:CreateDate", path}).out);
    };
    // 3600 seconds is the one-hour shift.
    EXPECT_EQ(movieSeconds(out + "/Trip0003.CR3"), movieSeconds(cr3) + 3600);
}

}  // namespace
}  // namespace kavelora::test

namespace kavelora::test {
namespace {

// The XMP and IPTC copies inside JPEG camera files move with the Exif dates; XMP's ModifyDate stays.
TEST(EmbeddedCopies, XmpAndIptcOfJpegSamplesMove) {
    if (!exists(samplesDir() + "/Nikon_D70.jpg") || !exists(Exiftool)) GTEST_SKIP() << "samples or exiftool absent";
    TempDir dir;
    writeBytes(dir.file("nikon.jpg"), readBytes(samplesDir() + "/Nikon_D70.jpg"));
    writeBytes(dir.file("os.jpg"), readBytes(samplesDir() + "/87_OSError.jpg"));
    // Both JPEGs are shifted in one call, without backups.
    ASSERT_EQ(runCli({"shift", "--no-backup", OneHour, dir.file("nikon.jpg"), dir.file("os.jpg")}).status, 0);
    // The expected ModifyDate, 15:18:33, does not match the shifted creation times, which both
    // read 10:52:01.
    EXPECT_EQ(run({Exiftool, "-s3", "-XMP-exif:DateTimeOriginal", "-XMP-xmp:CreateDate", "-XMP-xmp:ModifyDate", dir.file("nikon.jpg")}).out,
              "2008:03:15 10:52:01-04:00\n2008:03:15 10:52:01-04:00\n2008:03:15 15:18:33-04:00\n");
    // IPTC keeps date and time as separate tags, so they print on two lines; ModifyDate reads one
    // hour before the shifted creation dates.
    EXPECT_EQ(run({Exiftool, "-s3", "-XMP-xmp:CreateDate", "-XMP-photoshop:DateCreated", "-IPTC:DateCreated", "-IPTC:TimeCreated",
                   "-XMP-xmp:ModifyDate", dir.file("os.jpg")})
                  .out,
              "2005:12:14 15:39:47\n2005:12:14 15:39:47\n2005:12:14\n15:39:47\n2005:12:14 14:39:47\n");
}

}  // namespace
}  // namespace kavelora::test

// The export: numbered copies in list order with corrected timestamps, nothing else touched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <algorithm>
#include <atomic>
#include <fstream>
#include <map>

#include "metadata/exif_reader.h"
#include "metadata/timestamps.h"
#include "project/export.h"
#include "project/sets.h"
#include "tests/project/project_fixture.h"

namespace kavelora {
namespace {

using namespace kavelora::test;
namespace fs = std::filesystem;

std::vector<std::string> filesUnder(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& f : fs::recursive_directory_iterator(dir)) out.push_back(f.path().string());
    return out;
}

// Both dates of a file as ExifTool reads them: "original|digitized".
std::string exiftoolDates(const std::string& path) {
    const auto r = run({"/usr/bin/exiftool", "-s3", "-d", "%Y:%m:%d %H:%M:%S", "-DateTimeOriginal", "-CreateDate", path});
    std::string out = r.out;
    std::replace(out.begin(), out.end(), '\n', '|');
    if (!out.empty()) out.pop_back();
    return out;
}

// The copy equals its source except for the 19 bytes of each date written at the given offsets.
void expectOnlyDatesChanged(const std::string& source, const std::string& copy, std::vector<std::size_t> offsets) {
    std::string a = readBytes(source), b = readBytes(copy);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t off : offsets) {
        a.replace(off, 19, 19, '#');
        b.replace(off, 19, 19, '#');
    }
    EXPECT_TRUE(a == b) << copy;
}

class Export : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(dir.file("src"));
        clearProject(s);
    }
    // Adds a built photo named name with original date to set setText.
    BuiltJpeg addPhoto(const std::string& name, const std::string& date, const std::string& setText) {
        ExifImage img;
        img.original = date;
        img.digitized = "2000:01:01 00:00:00";
        BuiltJpeg j = buildJpeg(img);
        writeBytes(dir.file("src/" + name), j.bytes);
        addSelectedFiles(s, dir.file("src"), {name}, setText);
        return j;
    }
    std::vector<ExportSkip> exportTo(const std::string& folderText, const std::string& base) {
        folder = prepareExportFolder(folderText);
        EXPECT_FALSE(folder.empty());
        ExportProgress p;
        p.afterCopy = [this](int done, int total) {
            EXPECT_EQ(total, s.EntryCount());
            seen.push_back(done - 1);
        };
        const ExportReport report = exportProject(s, {folder, base}, p);
        EXPECT_EQ(report.copied + static_cast<int>(report.skipped.size()), s.EntryCount());
        return report.skipped;
    }
    TempDir dir;
    Project s;
    std::string folder;
    std::vector<int> seen;
};

TEST_F(Export, NumberedCopiesInListOrderWithCorrectedDates) {
    const BuiltJpeg b = addPhoto("zeta.jpeg", "2011:09:24 15:11:15", "SET 12");
    const BuiltJpeg a = addPhoto("alpha.JPG", "2010:01:01 00:00:00", "SET 01");
    const BuiltJpeg c = addPhoto("mid.jpg", "2012:02:02 02:02:02", "SET 12");
    s.ProjectTable[0].ProjectShift = "+0000+00+00+01+00+00";
    s.SetShift[12] = "+0000+00+00+01+00+00";
    s.SetShift[1] = "-0001+00+00+00+00+00";
    std::map<std::string, std::string> before;
    for (const auto& f : filesUnder(dir.file("src"))) before[f] = readBytes(f);

    EXPECT_TRUE(exportTo(dir.file("out/"), "Trip").empty());
    EXPECT_EQ(folder, dir.file("out"));
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));

    const struct {
        std::string copy, source, want;
        const BuiltJpeg* j;
    } expected[] = {{"Trip0001.JPG", "zeta.jpeg", "2011:09:24 17:11:15", &b},
                    {"Trip0002.JPG", "alpha.JPG", "2009:01:01 00:00:00", &a},
                    {"Trip0003.JPG", "mid.jpg", "2012:02:02 03:02:02", &c}};
    for (const auto& e : expected) {
        const std::string copy = dir.file("out/" + e.copy);
        EXPECT_EQ(exiftoolDates(copy), e.want + "|" + e.want) << e.copy;
        expectOnlyDatesChanged(dir.file("src/" + e.source), copy, {e.j->originalPos, e.j->digitizedPos});
    }
    EXPECT_EQ(filesUnder(dir.file("out")).size(), 3u);
    for (const auto& [path, bytes] : before) EXPECT_TRUE(readBytes(path) == bytes) << path;
    for (const auto& f : filesUnder(dir.path())) EXPECT_EQ(f.find(".old"), std::string::npos) << f;

    // Running again with another base name makes a second set of copies.
    EXPECT_TRUE(exportTo(dir.file("out"), "").empty());
    EXPECT_TRUE(exists(dir.file("out/0001.JPG")));
    EXPECT_EQ(filesUnder(dir.file("out")).size(), 6u);
}

TEST_F(Export, MissingSourceIsSkippedAndNamedAndAFileInTheWayIsReplaced) {
    addPhoto("a.jpg", "2001:01:01 00:00:00", "");
    addPhoto("b.jpg", "2002:01:01 00:00:00", "");
    addPhoto("c.jpg", "2003:01:01 00:00:00", "");
    fs::remove(dir.file("src/b.jpg"));
    fs::create_directory(dir.file("out"));
    writeBytes(dir.file("out/T0003.JPG"), "a read-only file of the same name");
    ::chmod(dir.file("out/T0003.JPG").c_str(), 0444);

    const auto skipped = exportTo(dir.file("out"), "T");
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0].index, 1);
    EXPECT_EQ(skipped[0].path, dir.file("src/b.jpg"));
    EXPECT_NE(skipped[0].reason.find("missing"), std::string::npos);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(exiftoolDates(dir.file("out/T0001.JPG")), "2001:01:01 00:00:00|2001:01:01 00:00:00");
    EXPECT_FALSE(exists(dir.file("out/T0002.JPG")));
    EXPECT_EQ(exiftoolDates(dir.file("out/T0003.JPG")), "2003:01:01 00:00:00|2003:01:01 00:00:00");
}

// A hard link at a copy's name to a file elsewhere: the copy replaces the link, the file it shared
// its data with stays as it was.
TEST_F(Export, HardLinkAtTheCopysNameIsReplacedNotWrittenThrough) {
    addPhoto("a.jpg", "2001:01:01 00:00:00", "");
    fs::create_directory(dir.file("out"));
    writeBytes(dir.file("elsewhere.txt"), "someone's notes");
    fs::create_hard_link(dir.file("elsewhere.txt"), dir.file("out/T0001.JPG"));
    EXPECT_TRUE(exportTo(dir.file("out"), "T").empty());
    EXPECT_EQ(readBytes(dir.file("elsewhere.txt")), "someone's notes");
    EXPECT_EQ(exiftoolDates(dir.file("out/T0001.JPG")), "2001:01:01 00:00:00|2001:01:01 00:00:00");
}

// A photo without an original date has nothing to correct: its copy keeps both dates exactly as the
// source has them, whatever masks the set has.
TEST_F(Export, PhotoWithoutADateIsCopiedAsItIs) {
    for (const auto& original : std::vector<std::optional<std::string>>{std::nullopt, "0000:00:00 00:00:00", "    :  :     :  :  "}) {
        clearProject(s);
        ExifImage img;
        img.original = original;
        img.digitized = "2005:05:05 05:05:05";
        writeBytes(dir.file("src/n.jpg"), buildJpeg(img).bytes);
        addSelectedFiles(s, dir.file("src"), {"n.jpg"}, "SET 02");
        const std::string line = s.ProjectTable[0].ProjectLine;
        applySetMask(s, 2, "+0000+00+00+01+00+00");
        EXPECT_EQ(s.ProjectTable[0].ProjectLine, line);  // nothing invented
        EXPECT_TRUE(exportTo(dir.file("out"), "N").empty());
        EXPECT_TRUE(readBytes(dir.file("out/N0001.JPG")) == readBytes(dir.file("src/n.jpg")));
    }
}

// Exporting into the photos' own folder under their own names: no photo of the project is written,
// also not when the project reaches it through another path (a linked folder, a hard link).
TEST_F(Export, NeverWritesOntoAProjectPhoto) {
    addPhoto("P0001.JPG", "2003:01:01 00:00:00", "");
    addPhoto("other.jpg", "2001:01:01 00:00:00", "");
    addPhoto("x.jpg", "2002:01:01 00:00:00", "");
    fs::create_directory_symlink(dir.file("src"), dir.file("link"));
    fs::create_hard_link(dir.file("src/x.jpg"), dir.file("src/P0003.JPG"));
    s.ProjectTable[0].ProjectPath = dir.file("link/P0001.JPG");
    std::map<std::string, std::string> before;
    for (const auto& f : filesUnder(dir.file("src"))) before[f] = readBytes(f);

    const auto skipped = exportTo(dir.file("src"), "P");
    ASSERT_EQ(skipped.size(), 2u);
    EXPECT_EQ(skipped[0].index, 0);
    EXPECT_EQ(skipped[1].index, 2);
    for (const auto& [path, bytes] : before) EXPECT_TRUE(readBytes(path) == bytes) << path;
    EXPECT_EQ(exiftoolDates(dir.file("src/P0002.JPG")), "2001:01:01 00:00:00|2001:01:01 00:00:00");
}

TEST_F(Export, BaseNameWithASlashWritesNothing) {
    addPhoto("a.jpg", "2001:01:01 00:00:00", "");
    fs::create_directory(dir.file("out"));
    const auto skipped = exportTo(dir.file("out"), "../escape");
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_TRUE(filesUnder(dir.file("out")).empty());
    EXPECT_FALSE(exists(dir.file("escape0001.JPG")));
}

TEST_F(Export, EmptyProjectCreatesTheFolderOnly) {
    EXPECT_TRUE(exportTo(dir.file("new\\"), "Trip").empty());
    EXPECT_TRUE(fs::is_directory(dir.file("new")));
    EXPECT_TRUE(filesUnder(dir.file("new")).empty());
    EXPECT_TRUE(seen.empty());
}

TEST_F(Export, CancelledAtAChosenCopyStopsAfterTheCopiesInHand) {
    // 300 entries, one missing photo among them; the flag is set when the 40th entry is reported.
    for (int i = 0; i < 300; ++i) {
        const std::string name = "p" + std::to_string(i) + ".jpg";
        if (i == 0) addPhoto(name, "2011:09:24 15:11:15", "SET 01");
        else addSelectedFiles(s, dir.file("src"), {i == 20 ? std::string("gone.jpg") : "p0.jpg"}, "SET 01");
    }
    s.SetShift[1] = "+0000+00+00+01+00+00";
    folder = prepareExportFolder(dir.file("out"));
    std::atomic<bool> cancel{false};
    std::vector<int> reported;
    ExportProgress p;
    p.cancel = &cancel;
    p.afterCopy = [&](int done, int) {
        reported.push_back(done);
        if (done == 40) cancel = true;
    };
    const ExportReport report = exportProject(s, {folder, "Trip"}, p);

    EXPECT_TRUE(report.cancelled);
    const int handled = report.copied + static_cast<int>(report.skipped.size());
    EXPECT_GE(handled, 40);
    // No more than had started: results are taken a batch (at most one ring of waiting results) at a
    // time before they are reported, and the workers may run one ring ahead of what was taken.
    EXPECT_LE(handled, 40 + 2 * DefaultInFlight * WaitingPerThread);
    EXPECT_LT(handled, s.EntryCount());
    ASSERT_EQ(report.skipped.size(), 1u);
    EXPECT_EQ(report.skipped[0].index, 20);
    ASSERT_EQ(static_cast<int>(reported.size()), handled);
    for (int i = 0; i < handled; ++i) EXPECT_EQ(reported[static_cast<std::size_t>(i)], i + 1);
    // The folder holds exactly the copies reported, each whole with its corrected date, and no
    // temporary file.
    EXPECT_EQ(static_cast<int>(filesUnder(folder).size()), report.copied);
    for (int i = 0; i < handled; ++i) {
        if (i == 20) continue;
        const PhotoMetadata m = readExif(exportCopyPath(folder, "Trip", i));
        ASSERT_TRUE(m.readable) << i;
        EXPECT_EQ(m.fields.DateTimeOriginal.substr(1), "2011:09:24 16:11:15") << i;
    }
}

TEST(ExportFolder, OneTrailingSeparatorDroppedAndOneLevelCreated) {
    TempDir dir;
    writeBytes(dir.file("file"), "x");
    EXPECT_EQ(prepareExportFolder(dir.file("a/")), dir.file("a"));
    EXPECT_EQ(prepareExportFolder(dir.path()), dir.path());
    EXPECT_EQ(prepareExportFolder(dir.file("b/c")), "");  // one level only
    EXPECT_FALSE(exists(dir.file("b")));
    EXPECT_EQ(prepareExportFolder(dir.file("file")), "");
    EXPECT_EQ(prepareExportFolder(""), "");
    EXPECT_EQ(prepareExportFolder("/"), "");
}

TEST(ExportFolder, ProgressBarWidthRoundsTiesToEven) {
    struct {
        int index, full;
        long total;
        int want;
    } cases[] = {{0, 101, 4, 1}, {1, 101, 4, 26}, {3, 101, 4, 76}, {1, 2, 2, 1}, {3, 2, 2, 3},
                 {5, 2, 2, 3}, {1, 4, 2, 3}, {2, 3, 8, 1}, {6, 3, 8, 3}};
    for (const auto& c : cases) EXPECT_EQ(progressBarWidth(c.index, c.full, c.total), c.want) << c.index << "/" << c.total;
}

// The real camera files: each copy carries the corrected time in every date the camera wrote.
TEST(ExportSamples, CopiesOfRealPhotos) {
    const std::string samples = samplesDir();
    if (samples.empty()) GTEST_SKIP() << "no samples folder";
    TempDir dir;
    fs::create_directory(dir.file("src"));
    std::vector<std::string> names;
    for (const auto& f : fs::directory_iterator(samples)) {
        if (f.path().extension() != ".jpg") continue;
        fs::copy_file(f.path(), dir.file("src/" + f.path().filename().string()));
        names.push_back(f.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    Project s;
    clearProject(s);
    addSelectedFiles(s, dir.file("src"), names, "SET 04");
    s.SetShift[4] = "+0000+00+00-01+00+30";
    const std::string folder = prepareExportFolder(dir.file("out"));
    ASSERT_FALSE(folder.empty());
    const auto skipped = exportProject(s, {folder, ""}).skipped;
    EXPECT_TRUE(skipped.empty()) << skipped.front().path << ": " << skipped.front().reason;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string source = dir.file("src/" + names[i]);
        const std::string copy = exportCopyPath(folder, "", int(i));
        EXPECT_TRUE(readBytes(source) == readBytes(samples + "/" + names[i])) << names[i];
        ASSERT_EQ(readBytes(copy).size(), readBytes(source).size()) << names[i];
        const PhotoMetadata r = readExif(source);
        const PhotoMetadata w = readExif(copy);
        const std::string want = correctedTimestamp(s, int(i));
        // A photo without a real original date is copied as it is.
        if (!isRealTimestamp(r.fields.DateTimeOriginal)) {
            EXPECT_TRUE(readBytes(copy) == readBytes(source)) << names[i];
            continue;
        }
        if (r.has(ExifOriginal)) EXPECT_EQ(w.fields.DateTimeOriginal.substr(1), want) << names[i];
        if (r.has(ExifDigitized)) EXPECT_EQ(w.fields.DateTimeDigitized.substr(1), want) << names[i];
    }
    for (const auto& f : filesUnder(dir.path())) EXPECT_EQ(f.find(".old"), std::string::npos) << f;
}

}  // namespace
}  // namespace kavelora

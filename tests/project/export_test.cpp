// The export: numbered copies in list order with corrected timestamps, nothing else touched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <map>

#include "metadata/exif_reader.h"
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
        s.ListClickEnabled = true;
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
        EXPECT_TRUE(prepareExportFolder(s, folderText));
        ExportProgress p;
        p.baseName = [base] { return base; };
        p.afterCopy = [this](const Declararties& st) {
            EXPECT_TRUE(st.ExportActive);
            seen.push_back(st.ExportIndex);
        };
        return exportProject(s, p);
    }
    TempDir dir;
    Declararties s;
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
    EXPECT_EQ(s.ExportFolder, dir.file("out"));
    EXPECT_FALSE(s.ExportActive);
    EXPECT_EQ(s.ExportTotal, 3);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(s.SelectedSet, 12);
    EXPECT_EQ(s.CurrentPhotoPath, dir.file("out/Trip0003.JPG"));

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

    // Running again replaces the copies, with the base name read anew.
    EXPECT_TRUE(exportTo(dir.file("out"), "").empty());
    EXPECT_TRUE(exists(dir.file("out/0001.JPG")));
    EXPECT_EQ(filesUnder(dir.file("out")).size(), 6u);
}

TEST_F(Export, MissingSourceAndReadOnlyCopyAreSkippedAndNamed) {
    addPhoto("a.jpg", "2001:01:01 00:00:00", "");
    addPhoto("b.jpg", "2002:01:01 00:00:00", "");
    addPhoto("c.jpg", "2003:01:01 00:00:00", "");
    fs::remove(dir.file("src/b.jpg"));
    fs::create_directory(dir.file("out"));
    const std::string stale = "a read-only file of the same name";
    writeBytes(dir.file("out/T0003.JPG"), stale);
    ::chmod(dir.file("out/T0003.JPG").c_str(), 0444);

    const auto skipped = exportTo(dir.file("out"), "T");
    ASSERT_EQ(skipped.size(), 2u);
    EXPECT_EQ(skipped[0].index, 1);
    EXPECT_EQ(skipped[0].path, dir.file("src/b.jpg"));
    EXPECT_NE(skipped[0].reason.find("missing"), std::string::npos);
    EXPECT_EQ(skipped[1].index, 2);
    EXPECT_NE(skipped[1].reason.find("read-only"), std::string::npos);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(exiftoolDates(dir.file("out/T0001.JPG")), "2001:01:01 00:00:00|2001:01:01 00:00:00");
    EXPECT_FALSE(exists(dir.file("out/T0002.JPG")));
    EXPECT_EQ(readBytes(dir.file("out/T0003.JPG")), stale);
    EXPECT_FALSE(s.ExportActive);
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

TEST(ExportFolder, OneTrailingSeparatorDroppedAndOneLevelCreated) {
    TempDir dir;
    writeBytes(dir.file("file"), "x");
    Declararties s;
    EXPECT_TRUE(prepareExportFolder(s, dir.file("a/")));
    EXPECT_EQ(s.ExportFolder, dir.file("a"));
    EXPECT_TRUE(prepareExportFolder(s, dir.path()));
    EXPECT_FALSE(prepareExportFolder(s, dir.file("b/c")));  // one level only
    EXPECT_FALSE(exists(dir.file("b")));
    EXPECT_FALSE(prepareExportFolder(s, dir.file("file")));
    EXPECT_FALSE(prepareExportFolder(s, ""));
    EXPECT_FALSE(prepareExportFolder(s, "/"));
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
    Declararties s;
    clearProject(s);
    addSelectedFiles(s, dir.file("src"), names, "SET 04");
    s.SetShift[4] = "+0000+00+00-01+00+30";
    ASSERT_TRUE(prepareExportFolder(s, dir.file("out")));
    const auto skipped = exportProject(s, {});
    EXPECT_TRUE(skipped.empty()) << skipped.front().path << ": " << skipped.front().reason;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string source = dir.file("src/" + names[i]);
        const std::string copy = exportCopyPath(s.ExportFolder, "", int(i));
        EXPECT_TRUE(readBytes(source) == readBytes(samples + "/" + names[i])) << names[i];
        ASSERT_EQ(readBytes(copy).size(), readBytes(source).size()) << names[i];
        Declararties r;
        readExif(r, source);
        Declararties w;
        readExif(w, copy);
        const std::string want = correctedTimestamp(s, int(i));
        if (r.ExifFound[ExifOriginal] && r.ExifFields.DateTimeOriginalLoc.OutOfLine) {
            EXPECT_EQ(w.ExifFields.DateTimeOriginal.substr(1), want) << names[i];
        }
        if (r.ExifFound[ExifDigitized] && r.ExifFields.DateTimeDigitizedLoc.OutOfLine) {
            EXPECT_EQ(w.ExifFields.DateTimeDigitized.substr(1), want) << names[i];
        }
    }
    for (const auto& f : filesUnder(dir.path())) EXPECT_EQ(f.find(".old"), std::string::npos) << f;
}

}  // namespace
}  // namespace kavelora

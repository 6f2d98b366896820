// The export against a missing photo, a file in the way, a folder that cannot be made, the photos' own
// folder and a full disk: no source photo is ever changed, and every copy that exists is whole.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "metadata/exif_reader.h"
#include "project/export.h"
#include "project/project_file.h"
#include "project/project_list.h"
#include "tests/robustness/faults.h"
#include "tests/support/jpeg_builder.h"
#include "tests/support/testutil.h"

using namespace kavelora;
using namespace kavelora::test;

namespace {

// Three photos in a folder, added to a project in this order; the second is large (a long comment).
struct Sources {
    TempDir dir;
    std::string folder = dir.file("photos");
    std::vector<std::string> names;
    std::map<std::string, std::string> bytes;  // path -> content when the test began
    Project s;

    explicit Sources(std::vector<std::string> fileNames = {"a.jpg", "b.jpg", "c.jpg"}) : names(std::move(fileNames)) {
        ::mkdir(folder.c_str(), 0755);
        for (std::size_t i = 0; i < names.size(); ++i) {
            ExifImage image;
            image.original = "2011:09:2" + std::to_string(i + 1) + " 15:11:15";
            if (i == 1) image.userComment = "ASCII" + std::string(3, '\0') + std::string(20000, 'x');
            const std::string path = folder + "/" + names[i];
            bytes[path] = buildJpeg(image).bytes;
            writeBytes(path, bytes[path]);
        }
        addSelectedFiles(s, folder, names, "SET 01");
    }

    std::vector<ExportSkip> exportTo(const std::string& folderText, const std::string& base = "Trip") {
        const std::string folder = prepareExportFolder(folderText);
        if (folder.empty()) return {{-1, "", "folder"}};
        return exportProject(s, {folder, base}).skipped;
    }

    void expectSourcesUnchanged() const {
        for (const auto& [path, content] : bytes) {
            EXPECT_EQ(readBytes(path), content) << path << ": " << describeDifferences(readBytes(path), content);
            EXPECT_FALSE(exists(path + ".old")) << "the export makes no backup copies";
        }
    }

    // A copy is whole: the source's length, and its bytes outside the two dates unchanged.
    void expectWholeCopy(const std::string& copy, int index) const {
        const std::string& source = bytes.at(folder + "/" + names[static_cast<std::size_t>(index)]);
        const std::string got = readBytes(copy);
        ASSERT_EQ(got.size(), source.size()) << copy;
        const PhotoMetadata r = readExif(copy);
        ASSERT_TRUE(r.readable);
        ASSERT_TRUE(r.has(ExifOriginal) && r.has(ExifDigitized));
        for (std::size_t i = 0; i < got.size(); ++i) {
            const auto inDate = [&](std::int32_t pos) { return i >= std::size_t(pos) && i < std::size_t(pos) + 19; };
            if (!inDate(r.fields.DateTimeOriginalPos) && !inDate(r.fields.DateTimeDigitizedPos)) {
                ASSERT_EQ(got[i], source[i]) << copy << " differs at " << i;
            }
        }
        EXPECT_EQ(r.fields.DateTimeOriginal.substr(1), "2011:09:2" + std::to_string(index + 1) + " 15:11:15");
    }
};

std::vector<int> skippedIndexes(const std::vector<ExportSkip>& skips) {
    std::vector<int> out;
    for (const auto& k : skips) out.push_back(k.index);
    return out;
}

TEST(ExportFaults, MissingSourceIsSkipped) {
    Sources src;
    const std::string missing = src.folder + "/b.jpg";
    ::unlink(missing.c_str());
    src.bytes.erase(missing);
    const std::string out = src.dir.file("out");
    EXPECT_EQ(skippedIndexes(src.exportTo(out)), std::vector<int>{1});
    src.expectWholeCopy(out + "/Trip0001.JPG", 0);
    EXPECT_FALSE(exists(out + "/Trip0002.JPG"));
    src.expectWholeCopy(out + "/Trip0003.JPG", 2);
    src.expectSourcesUnchanged();
    EXPECT_FALSE(exists(missing));
}

TEST(ExportFaults, ReadOnlyFileOfTheSameNameIsLeftAlone) {
    Sources src;
    const std::string out = src.dir.file("out");
    ::mkdir(out.c_str(), 0755);
    const std::string inTheWay = out + "/Trip0002.JPG";
    writeBytes(inTheWay, "not to be replaced");
    Immutable lock(inTheWay);
    if (!lock.ok()) GTEST_SKIP() << "immutable files are not supported here";
    EXPECT_EQ(skippedIndexes(src.exportTo(out)), std::vector<int>{1});
    EXPECT_EQ(readBytes(inTheWay), "not to be replaced");
    src.expectWholeCopy(out + "/Trip0001.JPG", 0);
    src.expectWholeCopy(out + "/Trip0003.JPG", 2);
    src.expectSourcesUnchanged();
}

// As an ordinary user, with read-only (0444) photos: every copy gets its corrected dates, and the
// source's permission bits plus owner write, less the umask. Run again, the copies are replaced.
TEST(ExportFaults, ReadOnlySourcesAsAnOrdinaryUser) {
    Sources src;
    src.s.SetShift[1] = "+0000+00+00+01+00+00";
    for (const auto& [path, content] : src.bytes) ::chmod(path.c_str(), 0444);
    const std::string out = src.dir.file("out");
    ::mkdir(out.c_str(), 0777);
    ::chmod(out.c_str(), 0777);
    openPathForOthers(src.folder);
    const int status = inChildAsNobody([&] {
        ::umask(022);
        for (int run = 0; run < 2; ++run) {
            const ExportReport r = exportProject(src.s, {out, "Trip"});
            if (r.copied != 3 || !r.skipped.empty()) return 10 + run;
        }
        return 0;
    });
    ASSERT_EQ(status, 0);
    for (int i = 0; i < 3; ++i) {
        const std::string copy = out + "/Trip000" + std::to_string(i + 1) + ".JPG";
        const PhotoMetadata m = readExif(copy);
        EXPECT_EQ(m.fields.DateTimeOriginal.substr(1), "2011:09:2" + std::to_string(i + 1) + " 16:11:15");
        EXPECT_EQ(m.fields.DateTimeDigitized.substr(1), "2011:09:2" + std::to_string(i + 1) + " 16:11:15");
        struct stat st {};
        ASSERT_EQ(::stat(copy.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0644u) << copy;
    }
    src.expectSourcesUnchanged();
}

TEST(ExportFaults, FolderThatCannotBeCreated) {
    Sources src;
    const std::string ro = src.dir.file("readonly");
    ::mkdir(ro.c_str(), 0755);
    ReadOnlyMount mount(ro);
    const std::string project = src.dir.file("p.kvo");
    ASSERT_TRUE(saveProject(src.s, project));
    std::vector<std::string> folders{src.dir.file("no/such/parent"), src.dir.file("a-file")};
    writeBytes(src.dir.file("a-file"), "x");
    if (mount.ok()) folders.push_back(ro + "/out");
    for (const std::string& folder : folders) {
        EXPECT_EQ(prepareExportFolder(folder), "") << folder;
        const RunResult r = runCli({"export", project, folder, "Trip"});
        EXPECT_NE(r.status, 0) << folder;
        EXPECT_FALSE(r.err.empty());
    }
    EXPECT_FALSE(exists(src.dir.file("no")));
    EXPECT_EQ(readBytes(src.dir.file("a-file")), "x");
    src.expectSourcesUnchanged();
}

// Exporting into the photos' own folder, where copy names are names of project photos. However the
// folder is written, a copy never lands on a project photo.
class ExportIntoSourceFolder : public ::testing::TestWithParam<const char*> {};

TEST_P(ExportIntoSourceFolder, NoSourcePhotoIsChanged) {
    Sources src({"Trip0002.JPG", "Trip0003.JPG", "Trip0001.JPG", "d.jpg"});
    const auto skips = src.exportTo(src.folder + GetParam());
    // Entries 1..3 would land on the photos of entries 3, 1 and 2; entry 4's copy is Trip0004.JPG.
    EXPECT_EQ(skippedIndexes(skips), (std::vector<int>{0, 1, 2}));
    src.expectSourcesUnchanged();
    src.expectWholeCopy(src.folder + "/Trip0004.JPG", 3);
}

INSTANTIATE_TEST_SUITE_P(FolderTexts, ExportIntoSourceFolder, ::testing::Values("", "/", "/.", "/./", "/../photos"),
                         [](const auto& info) {
                             const std::string t = info.param;
                             return t.empty() ? std::string("plain") : "text" + std::to_string(info.index);
                         });

TEST(ExportFaults, FullDiskLeavesOnlyWholeCopies) {
    Sources src;
    const std::string out = src.dir.file("out");
    ::mkdir(out.c_str(), 0755);
    // The small photos fit under the limit, the large one does not.
    const int status = inChildWithFileSizeLimit(8192, [&] {
        const std::string folder = prepareExportFolder(out);
        if (folder.empty()) return 3;
        const auto skips = exportProject(src.s, {folder, "Trip"}).skipped;
        return skips.size() == 1 && skips[0].index == 1 ? 0 : 4;
    });
    EXPECT_EQ(status, 0) << "the large copy must be reported as skipped";
    src.expectWholeCopy(out + "/Trip0001.JPG", 0);
    src.expectWholeCopy(out + "/Trip0003.JPG", 2);
    const std::string partial = out + "/Trip0002.JPG";
    EXPECT_FALSE(exists(partial)) << "a cut-off copy of " << readBytes(partial).size() << " bytes stays behind";
    src.expectSourcesUnchanged();
}

}  // namespace

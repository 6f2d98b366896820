// The folder listing of the file panel: which names it shows, and a listing cancelled part way.
#include "project/folder_listing.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <set>

#include "tests/support/testutil.h"

namespace kavelora {
namespace {

using test::TempDir;

// Going by the wanted set, the last extension decides and case is ignored, so "e.jpg.png" is
// listed but "j.jpg.txt" is not. Names starting with a dot, a bare "jpg", folders and links to
// folders or to nothing are all left out. A link to a file is kept, and so is a name with bytes
// above 127.
TEST(FolderListing, ShowsPhotoFilesOnly) {
    TempDir dir;
    for (const char* name : {"a.jpg", "B.JPG", "c.JpEg", "d.jpeg", "e.jpg.png", "f.png", "g.HEIC", "h.Mov", "i.txt",
                             "j.jpg.txt", ".hidden.jpg", "jpg",
                             "name\xff\xfe.jpg", "spaces in name.JPG"})
        test::writeBytes(dir.file(name), "x");
    std::filesystem::create_directory(dir.file("folder.jpg"));
    ::symlink("a.jpg", dir.file("link.jpg").c_str());
    ::symlink("nowhere.jpg", dir.file("dangling.jpg").c_str());
    ::symlink("folder.jpg", dir.file("linkedfolder.jpg").c_str());

    const FolderListing l = listPhotoFiles(dir.path());
    EXPECT_TRUE(l.opened);
    EXPECT_TRUE(l.complete);
    const std::set<std::string> got(l.names.begin(), l.names.end());
    const std::set<std::string> want{"a.jpg", "B.JPG", "c.JpEg", "d.jpeg", "e.jpg.png", "f.png", "g.HEIC", "h.Mov",
                                     "name\xff\xfe.jpg", "spaces in name.JPG", "link.jpg"};
    EXPECT_EQ(got, want);
    // The set drops repeats, so equal sizes show that no name is listed twice.
    EXPECT_EQ(got.size(), l.names.size());
}

TEST(FolderListing, AFolderThatCannotBeListedGivesNothing) {
    TempDir dir;
    test::writeBytes(dir.file("file.jpg"), "x");
    // The empty path, a path that does not exist and a regular file all count as folders that
    // cannot be listed.
    for (const std::string& folder : {std::string(), dir.file("absent"), dir.file("file.jpg")}) {
        const FolderListing l = listPhotoFiles(folder);
        EXPECT_FALSE(l.opened) << folder;
        EXPECT_TRUE(l.names.empty()) << folder;
    }
}

// A report is expected after every ListingProgressEvery entries, which makes the second report
// arrive at 512 entries. The last report repeats 512 because the listing reports once more as it
// stops. The total passed to the callback stays 0 throughout.
TEST(FolderListing, CancelledAtAChosenReportKeepsWhatItFound) {
    // 1,000 photos; the progress callback cancels at its second report, after 512 entries.
    TempDir dir;
    for (int i = 0; i < 1000; ++i) test::writeBytes(dir.file(std::to_string(i) + ".jpg"), "");
    std::atomic<bool> cancel{false};
    std::vector<std::size_t> reports;
    WorkControl control;
    control.cancel = &cancel;
    control.progress = [&](std::size_t found, std::size_t total) {
        EXPECT_EQ(total, 0u);
        reports.push_back(found);
        if (reports.size() == 2) cancel = true;
    };
    const FolderListing l = listPhotoFiles(dir.path(), control);
    EXPECT_TRUE(l.opened);
    EXPECT_FALSE(l.complete);
    EXPECT_EQ(l.names.size(), 2 * ListingProgressEvery);
    EXPECT_EQ(reports, (std::vector<std::size_t>{256, 512, 512}));
    const std::set<std::string> distinct(l.names.begin(), l.names.end());
    EXPECT_EQ(distinct.size(), l.names.size());
    // Each kept name must be a real file in the folder, not a leftover or a made-up entry.
    for (const auto& n : l.names) EXPECT_TRUE(test::exists(dir.file(n))) << n;
}

}  // namespace
}  // namespace kavelora

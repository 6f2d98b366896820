// Restoring a photo from its ".old" backup.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "metadata/restore.h"
#include "tests/support/testutil.h"

namespace kavelora {
namespace {

using test::readBytes;
using test::TempDir;
using test::writeBytes;

TEST(Restore, BackupTakesThePhotosPlaceAndIsConsumed) {
    TempDir dir;
    const std::string photo = dir.file("a.jpg");
    writeBytes(photo, "saved bytes");
    writeBytes(photo + ".old", std::string("old\0bytes", 9));
    EXPECT_TRUE(hasBackup(photo));
    const RestoreResult r = restorePhoto(photo);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.backup, photo + ".old");
    EXPECT_EQ(readBytes(photo), std::string("old\0bytes", 9));
    EXPECT_FALSE(test::exists(photo + ".old"));
    EXPECT_FALSE(hasBackup(photo));
    EXPECT_EQ(restorePhoto(photo).status, RestoreStatus::NoBackup);  // a second restore has nothing left
    EXPECT_EQ(readBytes(photo), std::string("old\0bytes", 9));
}

TEST(Restore, MissingPhotoIsRestoredToo) {
    TempDir dir;
    writeBytes(dir.file("b.jpg.old"), "old");
    ASSERT_TRUE(restorePhoto(dir.file("b.jpg")).ok());
    EXPECT_EQ(readBytes(dir.file("b.jpg")), "old");
}

TEST(Restore, WhatIsNoRegularFileIsLeftAlone) {
    TempDir dir;
    const std::string photo = dir.file("c.jpg");
    writeBytes(photo, "saved");
    ASSERT_EQ(::mkdir((photo + ".old").c_str(), 0755), 0);
    EXPECT_FALSE(hasBackup(photo));
    EXPECT_EQ(restorePhoto(photo).status, RestoreStatus::NotRegular);
    EXPECT_EQ(readBytes(photo), "saved");

    // A link is followed to the file itself, whose backup lies beside it; a ".old" beside the link is
    // not the file's.
    const std::string linked = dir.file("d.jpg");
    writeBytes(dir.file("target.jpg"), "saved");
    ASSERT_EQ(::symlink("target.jpg", linked.c_str()), 0);
    writeBytes(linked + ".old", "old");
    EXPECT_EQ(restorePhoto(linked).status, RestoreStatus::NoBackup);
    EXPECT_EQ(readBytes(linked + ".old"), "old");
    EXPECT_EQ(readBytes(dir.file("target.jpg")), "saved");
}

}  // namespace
}  // namespace kavelora

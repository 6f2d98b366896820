// The in-place writer: only the located date bytes change, the backup copy comes first, and a file
// that cannot be written is reported and left as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "metadata/exif_reader.h"
#include "metadata/timestamp_writer.h"
#include "tests/support/jpeg_builder.h"
#include "tests/support/testutil.h"

namespace kavelora::test {
namespace {

// True when a and b have the same length and differ nowhere outside the n bytes at from.
testing::AssertionResult onlyChangedWithin(const std::string& a, const std::string& b, std::size_t from, std::size_t n) {
    if (a.size() != b.size()) return testing::AssertionFailure() << "length " << a.size() << " became " << b.size();
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && (i < from || i >= from + n)) return testing::AssertionFailure() << "byte " << i << " changed";
    }
    return testing::AssertionSuccess();
}

bool decodes(const std::string& path) {
    if (!exists("/usr/bin/convert")) return true;
    return run({"/usr/bin/convert", path, "-format", "%#", "info:"}).status == 0;
}

// Reads path as the photo to save, the way the program does before a write.
Declararties readPhoto(const std::string& path) {
    Declararties s;
    s.CurrentPhotoPath = path;
    EXPECT_TRUE(readExif(s, path));
    return s;
}

// An in-place save, as the photo panel makes it.
bool save(Declararties& s) {
    std::string target;
    return writeTimestamps(s, target);
}

const std::string NewDate = std::string(1, '\0') + "2010:05:01 08:00:00";

class TimestampWriter : public testing::Test {
protected:
    TempDir dir;
    std::string photo = dir.file("IMG_0042.JPG");
    BuiltJpeg built;
    void SetUp() override {
        ExifImage img;
        img.userComment = std::string("ASCII\0\0\0keep me", 15);
        img.digitized = "2009:07:15 10:20:31";
        built = buildJpeg(img);
        writeBytes(photo, built.bytes);
    }
};

TEST_F(TimestampWriter, WritesOnlyTheEditedDateAfterBackup) {
    Declararties s = readPhoto(photo);
    s.ExifFields.DateTimeOriginal = NewDate;
    std::string target;
    ASSERT_TRUE(writeTimestamps(s, target));
    EXPECT_EQ(target, photo);
    const std::string after = readBytes(photo);
    ASSERT_EQ(after.size(), built.bytes.size());
    EXPECT_TRUE(onlyChangedWithin(built.bytes, after, built.originalPos, 19));
    EXPECT_EQ(after.substr(built.originalPos, 20), std::string("2010:05:01 08:00:00\0", 20));
    EXPECT_EQ(readBytes(photo + ".old"), built.bytes);
    EXPECT_TRUE(decodes(photo));

    // Saving again: the backup holds the state after the first save.
    s = readPhoto(photo);
    s.ExifFields.DateTimeDigitized = NewDate;
    ASSERT_TRUE(save(s));
    EXPECT_EQ(readBytes(photo + ".old"), after);
    EXPECT_TRUE(onlyChangedWithin(after, readBytes(photo), built.digitizedPos, 19));
}

TEST_F(TimestampWriter, BackupOnlyWhenCheckedAndNoExport) {
    for (int mode = 0; mode < 2; ++mode) {
        Declararties s = readPhoto(photo);
        s.BackupCopy = mode != 0;
        s.ExportActive = mode != 0;
        s.ExifFields.DateTimeOriginal = NewDate;
        ASSERT_TRUE(save(s));
        EXPECT_FALSE(exists(photo + ".old")) << mode;
        EXPECT_EQ(readBytes(photo).substr(built.originalPos, 19), "2010:05:01 08:00:00");
        writeBytes(photo, built.bytes);
    }
}

TEST_F(TimestampWriter, WritesNothingUnlocated) {
    // Flag clear: nothing goes to the recorded position, whatever the member holds.
    Declararties s = readPhoto(photo);
    s.ExifFound[ExifOriginal] = false;
    s.ExifFields.DateTimeOriginal = NewDate;
    EXPECT_TRUE(save(s));
    EXPECT_EQ(readBytes(photo), built.bytes);

    // No found field at all: only the backup copy is made.
    s.ExifFound = {};
    EXPECT_TRUE(save(s));
    EXPECT_EQ(readBytes(photo), built.bytes);
    EXPECT_TRUE(exists(photo + ".old"));

    // Positions read from another file are never used on this one; the caller learns it.
    const std::string other = dir.file("other.jpg");
    ExifImage shifted;
    shifted.jfif = true;
    writeBytes(other, buildJpeg(shifted).bytes);
    s = readPhoto(other);
    s.CurrentPhotoPath = photo;
    s.ExifFields.DateTimeOriginal = NewDate;
    EXPECT_FALSE(save(s));
    EXPECT_EQ(readBytes(photo), built.bytes);

    // A flag set by hand for a photo without that date has no location: reported, nothing written.
    ExifImage noDates;
    noDates.original.reset();
    writeBytes(photo, buildJpeg(noDates).bytes);
    const std::string before = readBytes(photo);
    s = readPhoto(photo);
    s.ExifFound[ExifOriginal] = true;
    s.ExifFields.DateTimeOriginal = NewDate;
    s.ExifFields.DateTimeOriginalPos = static_cast<std::int32_t>(built.originalPos);
    EXPECT_FALSE(save(s));
    EXPECT_EQ(readBytes(photo), before);
}

TEST_F(TimestampWriter, DateWithoutNulDoesNotReachTheNextValue) {
    // Count-19 dates lie back to back: the original's 19 bytes end where the digitised value starts.
    ExifImage img;
    img.dateCount = 19;
    img.digitized = "2009:07:15 10:20:31";
    built = buildJpeg(img);
    writeBytes(photo, built.bytes);
    Declararties s = readPhoto(photo);
    s.ExifFields.DateTimeOriginal = NewDate + "XYZ";  // longer than a date: cut to the value
    ASSERT_TRUE(save(s));
    EXPECT_TRUE(onlyChangedWithin(built.bytes, readBytes(photo), built.originalPos, 19));
    EXPECT_EQ(readBytes(photo).substr(built.digitizedPos, 19), "2009:07:15 10:20:31");
}

TEST_F(TimestampWriter, CommentGoesBackUnchangedAndInlineCommentNever) {
    Declararties s = readPhoto(photo);
    ASSERT_TRUE(save(s));
    EXPECT_EQ(readBytes(photo), built.bytes);

    ExifImage img;
    img.userComment = "abc";  // inline: no place of its own
    built = buildJpeg(img);
    writeBytes(photo, built.bytes);
    s = readPhoto(photo);
    ASSERT_TRUE(s.ExifFound[ExifComment]);
    s.ExifFields.UserComment = "XXXX";
    ASSERT_TRUE(save(s));
    EXPECT_EQ(readBytes(photo), built.bytes);
}

TEST_F(TimestampWriter, FileShorterThanWhenReadIsNotWritten) {
    Declararties s = readPhoto(photo);
    const std::string cut = built.bytes.substr(0, built.originalPos + 10);
    writeBytes(photo, cut);
    s.ExifFields.DateTimeOriginal = NewDate;
    EXPECT_FALSE(save(s));
    EXPECT_EQ(readBytes(photo), cut);
}

TEST_F(TimestampWriter, IntoACopy) {
    Declararties s = readPhoto(photo);
    s.ExifFields.DateTimeOriginal = NewDate;
    std::string target = dir.file("copy.jpg");
    writeBytes(target, "an older file that is replaced");
    ASSERT_TRUE(writeTimestamps(s, target));
    EXPECT_EQ(readBytes(photo), built.bytes);
    EXPECT_FALSE(exists(photo + ".old"));
    EXPECT_TRUE(onlyChangedWithin(built.bytes, readBytes(target), built.originalPos, 19));
}

// chattr +i stops even root from writing; the guard takes the flag off again.
struct Immutable {
    std::string path;
    bool ok;
    explicit Immutable(std::string p) : path(std::move(p)), ok(run({"/usr/bin/chattr", "+i", path}).status == 0) {}
    ~Immutable() {
        if (ok) run({"/usr/bin/chattr", "-i", path});
    }
};

TEST_F(TimestampWriter, UnwritablePhotoIsReportedAndUnchanged) {
    Declararties s = readPhoto(photo);
    s.ExifFields.DateTimeOriginal = NewDate;
    {
        Immutable lock(photo);
        if (!lock.ok) GTEST_SKIP() << "chattr +i not possible here";
        EXPECT_FALSE(save(s));
        EXPECT_EQ(readBytes(photo), built.bytes);
    }
}

TEST_F(TimestampWriter, FailedBackupMeansNothingWritten) {
    Declararties s = readPhoto(photo);
    s.ExifFields.DateTimeOriginal = NewDate;
    ASSERT_EQ(::mkdir((photo + ".old").c_str(), 0755), 0);  // the backup cannot be created
    EXPECT_FALSE(save(s));
    EXPECT_EQ(readBytes(photo), built.bytes);

    // The same with an old backup that cannot be replaced.
    ::rmdir((photo + ".old").c_str());
    writeBytes(photo + ".old", "previous backup");
    Immutable lock(photo + ".old");
    if (!lock.ok) GTEST_SKIP() << "chattr +i not possible here";
    EXPECT_FALSE(save(s));
    EXPECT_EQ(readBytes(photo), built.bytes);
    EXPECT_EQ(readBytes(photo + ".old"), "previous backup");
}

TEST(CopyFile, CopiesReplacesAndRefusesItself) {
    TempDir dir;
    std::string big(300000, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 251);
    writeBytes(dir.file("a"), big);
    writeBytes(dir.file("b"), std::string(500000, 'x'));
    ASSERT_TRUE(copyFile(dir.file("a"), dir.file("b")));
    EXPECT_EQ(readBytes(dir.file("b")), big);
    EXPECT_FALSE(copyFile(dir.file("a"), dir.file("a")));
    EXPECT_EQ(readBytes(dir.file("a")), big);
    EXPECT_FALSE(copyFile(dir.file("missing"), dir.file("c")));
    EXPECT_FALSE(exists(dir.file("c")));
    EXPECT_FALSE(copyFile(dir.path(), dir.file("c")));
}

TEST(WriteFieldAt, WritesAllOrNothingInsideTheFile) {
    TempDir dir;
    const std::string f = dir.file("f");
    writeBytes(f, "0123456789");
    EXPECT_TRUE(writeFieldAt(f, "_abc", 2, 19));
    EXPECT_EQ(readBytes(f), "01abc56789");
    EXPECT_TRUE(writeFieldAt(f, "_xyz", 0, 2));
    EXPECT_EQ(readBytes(f), "xyabc56789");
    EXPECT_FALSE(writeFieldAt(f, "_tail", 8, 19));
    EXPECT_FALSE(writeFieldAt(f, "_a", -1, 19));
    EXPECT_EQ(readBytes(f), "xyabc56789");
    EXPECT_FALSE(writeFieldAt(dir.file("missing"), "_a", 0, 19));
    EXPECT_FALSE(exists(dir.file("missing")));
}

}  // namespace
}  // namespace kavelora::test

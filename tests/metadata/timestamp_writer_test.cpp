// The in-place writer: only the located date bytes change, the backup copy comes first, and a file
// that cannot be written is reported and left as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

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

PhotoMetadata readPhoto(const std::string& path) {
    PhotoMetadata m = readExif(path);
    EXPECT_TRUE(m.readable);
    return m;
}

const std::string NewDate = "2010:05:01 08:00:00";

WriteResult save(const std::string& path, const PhotoMetadata& m, const TimestampChange& change, bool backup = true) {
    WriteOptions o;
    o.backup = backup;
    return writeTimestamps(path, m, change, o);
}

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
    PhotoMetadata m = readPhoto(photo);
    const WriteResult r = save(photo, m, {NewDate, ""});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.backupMade);
    const std::string after = readBytes(photo);
    ASSERT_EQ(after.size(), built.bytes.size());
    EXPECT_TRUE(onlyChangedWithin(built.bytes, after, built.originalPos, 19));
    EXPECT_EQ(after.substr(built.originalPos, 20), std::string("2010:05:01 08:00:00\0", 20));
    EXPECT_EQ(readBytes(photo + ".old"), built.bytes);
    EXPECT_TRUE(decodes(photo));

    // Saving again, from the photo read anew: the backup holds the state after the first save.
    m = readPhoto(photo);
    ASSERT_TRUE(save(photo, m, {"", NewDate}).ok);
    EXPECT_EQ(readBytes(photo + ".old"), after);
    EXPECT_TRUE(onlyChangedWithin(after, readBytes(photo), built.digitizedPos, 19));
}

TEST_F(TimestampWriter, BackupOnlyWhenAsked) {
    const PhotoMetadata m = readPhoto(photo);
    ASSERT_TRUE(save(photo, m, {NewDate, ""}, false).ok);
    EXPECT_FALSE(exists(photo + ".old"));
    EXPECT_EQ(readBytes(photo).substr(built.originalPos, 19), NewDate);
}

TEST_F(TimestampWriter, NothingToChangeWritesNothing) {
    const PhotoMetadata m = readPhoto(photo);
    EXPECT_TRUE(save(photo, m, {}).ok);
    EXPECT_TRUE(save(photo, m, {"2009:07:15 10:20:30", ""}).ok);  // the value it already holds
    EXPECT_EQ(readBytes(photo), built.bytes);
    EXPECT_FALSE(exists(photo + ".old"));

    // A photo without that date: there is nothing to move, and nothing is written.
    ExifImage noDates;
    noDates.original.reset();
    noDates.digitized.reset();
    writeBytes(photo, buildJpeg(noDates).bytes);
    const std::string before = readBytes(photo);
    EXPECT_TRUE(save(photo, readPhoto(photo), {NewDate, NewDate}).ok);
    EXPECT_EQ(readBytes(photo), before);
}

// The value read from one file is never written into another, nor into the same name after the file
// there was replaced or changed: the writer says why and writes nothing.
TEST_F(TimestampWriter, RefusesAFileThatIsNotTheOneRead) {
    const std::string other = dir.file("other.jpg");
    ExifImage shifted;
    shifted.jfif = true;
    writeBytes(other, buildJpeg(shifted).bytes);
    const PhotoMetadata fromOther = readPhoto(other);
    WriteResult r = save(photo, fromOther, {NewDate, NewDate});
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(readBytes(photo), built.bytes);
    EXPECT_FALSE(exists(photo + ".old"));

    // Replaced between reading and saving (a new file under the same name, same size).
    const PhotoMetadata m = readPhoto(photo);
    std::string replacement = built.bytes;
    replacement.replace(built.originalPos - 40, 10, "0123456789");
    writeBytes(dir.file("new.jpg"), replacement);
    ASSERT_EQ(::rename(dir.file("new.jpg").c_str(), photo.c_str()), 0);
    r = save(photo, m, {NewDate, NewDate});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(readBytes(photo), replacement);
    EXPECT_FALSE(exists(photo + ".old"));
}

TEST_F(TimestampWriter, DateWithoutNulDoesNotReachTheNextValue) {
    // Count-19 dates lie back to back: the original's 19 bytes end where the digitised value starts.
    ExifImage img;
    img.dateCount = 19;
    img.digitized = "2009:07:15 10:20:31";
    built = buildJpeg(img);
    writeBytes(photo, built.bytes);
    ASSERT_TRUE(save(photo, readPhoto(photo), {NewDate, ""}).ok);
    EXPECT_TRUE(onlyChangedWithin(built.bytes, readBytes(photo), built.originalPos, 19));
    EXPECT_EQ(readBytes(photo).substr(built.digitizedPos, 19), "2009:07:15 10:20:31");
}

TEST_F(TimestampWriter, FileShorterThanWhenReadIsNotWritten) {
    const PhotoMetadata m = readPhoto(photo);
    const std::string cut = built.bytes.substr(0, built.originalPos + 10);
    writeBytes(photo, cut);
    EXPECT_FALSE(save(photo, m, {NewDate, ""}).ok);
    EXPECT_EQ(readBytes(photo), cut);
}

// A date stored twice, in IFD0 and in the Exif directory, and a second Exif directory reached from
// IFD1 (as some cameras write them): every copy that holds the old date moves with it.
TEST_F(TimestampWriter, EveryCopyOfADateMoves) {
    const std::string old = "2009:07:15 10:20:30";
    ExifImage img;
    img.extraIfd0.push_back({0x9003, 2, 20, old + std::string(1, '\0'), {}});
    // The blob of IFD1 and its own Exif directory, placed as an out-of-line value of IFD0 so that the
    // segment holds it; its offsets are filled in once its place is known.
    const std::string marker = "IFD1BLOB";
    auto blob = [&](std::uint32_t at) {
        // at: offset of the blob from T. IFD1 (1 entry: Exif pointer), link 0, then the Exif
        // directory (1 entry: DateTimeOriginal), link 0, then the date value.
        std::string b;
        const std::uint32_t ifd1 = at + 8, exif = ifd1 + 18, value = exif + 18;
        b += marker;
        b += u16Bytes(1, false) + u16Bytes(0x8769, false) + u16Bytes(4, false) + u32Bytes(1, false) + u32Bytes(exif, false) +
             u32Bytes(0, false);
        b += u16Bytes(1, false) + u16Bytes(0x9003, false) + u16Bytes(2, false) + u32Bytes(20, false) +
             u32Bytes(value, false) + u32Bytes(0, false);
        b += old + std::string(1, '\0');
        return b;
    };
    img.extraIfd0.push_back({0xC000, 7, static_cast<std::uint32_t>(blob(0).size()), blob(0), {}});
    BuiltJpeg j = buildJpeg(img);
    const std::size_t blobAt = j.bytes.find(marker);
    ASSERT_NE(blobAt, std::string::npos);
    img.extraIfd0.back().value = blob(static_cast<std::uint32_t>(blobAt - j.tiff));
    j = buildJpeg(img);
    ASSERT_EQ(j.bytes.find(marker), blobAt);
    // IFD0's link to the next directory names IFD1.
    const std::size_t count = static_cast<unsigned char>(j.bytes[j.ifd0]) | static_cast<unsigned char>(j.bytes[j.ifd0 + 1]) << 8;
    putU32(j.bytes, j.ifd0 + 2 + 12 * count, static_cast<std::uint32_t>(blobAt - j.tiff + 8), false);
    writeBytes(photo, j.bytes);

    const PhotoMetadata m = readPhoto(photo);
    EXPECT_EQ(std::count_if(m.dateSlots.begin(), m.dateSlots.end(), [](const DateSlot& d) { return d.field == ExifOriginal; }), 3);
    const WriteResult r = save(photo, m, {NewDate, NewDate});
    ASSERT_TRUE(r.ok) << r.error;
    const std::string after = readBytes(photo);
    EXPECT_EQ(after.size(), j.bytes.size());
    std::size_t olds = 0;
    for (std::size_t at = after.find(old); at != std::string::npos; at = after.find(old, at + 1)) ++olds;
    EXPECT_EQ(olds, 0u);
    EXPECT_EQ(r.slotsWritten, 4);  // three originals and the digitised date
    if (exists("/usr/bin/exiftool")) {
        const auto out = run({"/usr/bin/exiftool", "-a", "-s", "-DateTimeOriginal", photo});
        EXPECT_EQ(out.out.find("2009:07:15"), std::string::npos) << out.out;
    }
    EXPECT_TRUE(decodes(photo));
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
    const PhotoMetadata m = readPhoto(photo);
    {
        Immutable lock(photo);
        if (!lock.ok) GTEST_SKIP() << "chattr +i not possible here";
        EXPECT_FALSE(save(photo, m, {NewDate, ""}).ok);
        EXPECT_EQ(readBytes(photo), built.bytes);
    }
}

TEST_F(TimestampWriter, FailedBackupMeansNothingWritten) {
    const PhotoMetadata m = readPhoto(photo);
    ASSERT_EQ(::mkdir((photo + ".old").c_str(), 0755), 0);  // the backup cannot be created
    EXPECT_FALSE(save(photo, m, {NewDate, ""}).ok);
    EXPECT_EQ(readBytes(photo), built.bytes);

    // The same with an old backup that cannot be replaced.
    ::rmdir((photo + ".old").c_str());
    writeBytes(photo + ".old", "previous backup");
    Immutable lock(photo + ".old");
    if (!lock.ok) GTEST_SKIP() << "chattr +i not possible here";
    EXPECT_FALSE(save(photo, m, {NewDate, ""}).ok);
    EXPECT_EQ(readBytes(photo), built.bytes);
    EXPECT_EQ(readBytes(photo + ".old"), "previous backup");
}

// Patches go in with as few writes as possible, all inside the file or none at all; undo puts the old
// bytes back; patches far apart are written each on its own, and the bytes between are not touched.
TEST(ApplyPatches, WritesAllOrNothingInsideTheFile) {
    TempDir dir;
    const std::string f = dir.file("f");
    std::string big(200000, '.');
    writeBytes(f, big);
    const int fd = ::open(f.c_str(), O_RDWR);
    const std::vector<BytePatch> near{{10, "..", "ab"}, {30, "...", "cde"}, {150000, ".", "z"}};
    ASSERT_TRUE(applyPatches(fd, big.size(), near));
    std::string want = big;
    want.replace(10, 2, "ab");
    want.replace(30, 3, "cde");
    want[150000] = 'z';
    EXPECT_EQ(readBytes(f), want);
    ASSERT_TRUE(applyPatches(fd, big.size(), near, true));
    EXPECT_EQ(readBytes(f), big);
    EXPECT_FALSE(applyPatches(fd, big.size(), {{5, ".", "x"}, {199999, "..", "yy"}}));
    EXPECT_FALSE(applyPatches(fd, big.size(), {{-1, ".", "x"}}));
    EXPECT_EQ(readBytes(f), big);
    ::close(fd);
}

}  // namespace
}  // namespace kavelora::test

// "Save foto" (writeTimestamps on the photo itself) and `kavelora-cli shift` against photos that cannot
// be written: the photo and its ".old" copy stay as they were, and the caller is told.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "metadata/exif_reader.h"
#include "metadata/timestamp_writer.h"
#include "session/declararties.h"
#include "tests/robustness/faults.h"
#include "tests/support/jpeg_builder.h"
#include "tests/support/testutil.h"

using namespace kavelora;
using namespace kavelora::test;

namespace {

const std::string PreviousBackup = "the backup copy of an earlier save";
const std::string NewTime = "2010:05:01 08:00:00";

// A photo in its own folder, with a ".old" copy left by an earlier save.
struct PhotoFolder {
    TempDir dir;
    std::string folder = dir.file("photos");
    std::string photo = folder + "/IMG_4711.JPG";
    std::string old = photo + ".old";
    std::string bytes;

    explicit PhotoFolder(bool withOld = true) {
        ::mkdir(folder.c_str(), 0755);
        ExifImage image;
        image.jfif = true;
        image.userComment = std::string("ASCII\0\0\0kept as it is", 21);
        bytes = buildJpeg(image).bytes;
        writeBytes(photo, bytes);
        if (withOld) writeBytes(old, PreviousBackup);
    }
};

// What a fault does to the folder after the photo was read and before it is written. The returned
// guard undoes it (attribute removed, mount undone) when it goes out of scope.
using Guard = std::shared_ptr<void>;
struct Fault {
    const char* name;
    bool withOld;        // a ".old" of an earlier save stands beside the photo
    bool photoRemains;   // the photo still exists afterwards
    std::function<Guard(PhotoFolder&)> apply;
};

template <class T>
Guard guardOk(std::shared_ptr<T> g) {
    if (!g->ok()) return nullptr;
    return g;
}

const Fault faults[] = {
    {"immutablePhoto", true, true,
     [](PhotoFolder& f) { return guardOk(std::make_shared<Immutable>(f.photo)); }},
    {"readOnlyFolder", true, true,
     [](PhotoFolder& f) { return guardOk(std::make_shared<ReadOnlyMount>(f.folder)); }},
    {"backupCannotBeMade", false, true,
     [](PhotoFolder& f) { return guardOk(std::make_shared<Immutable>(f.folder)); }},
    {"photoVanished", true, false,
     [](PhotoFolder& f) {
         ::unlink(f.photo.c_str());
         return Guard(&f, [](void*) {});
     }},
};

void expectUntouched(const PhotoFolder& f, const Fault& fault) {
    if (fault.photoRemains)
        EXPECT_EQ(readBytes(f.photo), f.bytes) << describeDifferences(readBytes(f.photo), f.bytes);
    else
        EXPECT_FALSE(exists(f.photo)) << "a vanished photo must not be made again";
    if (fault.withOld)
        EXPECT_EQ(readBytes(f.old), PreviousBackup);
    else
        EXPECT_FALSE(exists(f.old));
}

void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

class UnwritablePhoto : public ::testing::TestWithParam<Fault> {};

TEST_P(UnwritablePhoto, SaveFotoLeavesPhotoAndBackupAndSaysSo) {
    const Fault& fault = GetParam();
    PhotoFolder f(fault.withOld);
    const PhotoMetadata m = readExif(f.photo);
    ASSERT_TRUE(m.has(ExifOriginal));

    Guard guard = fault.apply(f);
    if (!guard) GTEST_SKIP() << "this fault cannot be made here";
    const WriteResult r = writeTimestamps(f.photo, m, {NewTime, ""});
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    guard.reset();
    expectUntouched(f, fault);
}

TEST_P(UnwritablePhoto, CliShiftLeavesPhotoAndBackupAndExitsOne) {
    const Fault& fault = GetParam();
    PhotoFolder f(fault.withOld);
    PhotoFolder good;  // a photo that can be written: it is still done
    Guard guard = fault.apply(f);
    if (!guard) GTEST_SKIP() << "this fault cannot be made here";
    const RunResult r = runCli({"shift", "+0000+00+00+01+00+00", f.photo, good.photo});
    guard.reset();
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_FALSE(r.err.empty()) << "the failure is named on stderr";
    expectUntouched(f, fault);

    EXPECT_EQ(readExif(good.photo).fields.DateTimeOriginal.substr(1), "2009:07:15 11:20:30");
    EXPECT_EQ(readBytes(good.old), good.bytes);
}

INSTANTIATE_TEST_SUITE_P(Faults, UnwritablePhoto, ::testing::ValuesIn(faults),
                         [](const auto& info) { return std::string(info.param.name); });

// A photo that root owns, written by a user who may not write it.
TEST(UnwritablePhotoForUser, SaveFotoAsUnprivilegedUser) {
    PhotoFolder f;
    openPathForOthers(f.folder);
    const PhotoMetadata m = readExif(f.photo);
    const int result = inChildAsNobody([&] { return writeTimestamps(f.photo, m, {NewTime, ""}).ok ? 1 : 0; });
    ASSERT_NE(result, 121) << "could not drop to the unprivileged user";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(readBytes(f.photo), f.bytes);
    EXPECT_EQ(readBytes(f.old), PreviousBackup);
}

// The disk fills while the backup copy is made: the backup of the earlier save and the photo stay.
TEST(UnwritablePhotoForUser, FullDiskDuringBackupKeepsEarlierBackup) {
    PhotoFolder f;
    const PhotoMetadata m = readExif(f.photo);
    const int result = inChildWithFileSizeLimit(static_cast<long>(f.bytes.size() / 2),
                                                [&] { return writeTimestamps(f.photo, m, {NewTime, ""}).ok ? 1 : 0; });
    EXPECT_EQ(result, 0) << "the failed backup is reported";
    EXPECT_EQ(readBytes(f.photo), f.bytes);
    EXPECT_EQ(readBytes(f.old), PreviousBackup);
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(f.folder)) ++files;
    EXPECT_EQ(files, 2) << "no temporary file is left behind";
}

// The photo was cut short by another program after it was read: nothing is written past its end.
TEST(UnwritablePhotoForUser, PhotoCutShortAfterReading) {
    PhotoFolder f;
    const PhotoMetadata m = readExif(f.photo);
    const std::string cut = f.bytes.substr(0, static_cast<std::size_t>(m.fields.DateTimeDigitizedPos) + 4);
    writeBytes(f.photo, cut);
    EXPECT_FALSE(writeTimestamps(f.photo, m, {NewTime, NewTime}).ok);
    EXPECT_EQ(readBytes(f.photo).size(), cut.size());
}

}  // namespace

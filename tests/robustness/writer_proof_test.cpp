// For every real camera photo: after a sequence of shifts and saves the file keeps its length, every
// byte outside the two dates' 19-byte values is unchanged, the dates read back as written, ".old"
// holds the state before the last save, and the picture decodes to the same pixels.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

#include "metadata/exif_reader.h"
#include "metadata/timestamp_writer.h"
#include "metadata/timestamps.h"
#include "session/declararties.h"
#include "tests/robustness/faults.h"
#include "tests/support/testutil.h"

using namespace kavelora;
using namespace kavelora::test;

namespace {

std::vector<std::string> samplePhotos() {
    std::vector<std::string> names;
    const std::string dir = samplesDir();
    if (dir.empty()) return names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n.size() > 4 && n.compare(n.size() - 4, 4, ".jpg") == 0) names.push_back(n);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The decoded pixels, through ImageMagick.
std::string pixels(const std::string& path) {
    const RunResult r = run({"/usr/bin/convert", path, "rgb:-"});
    return r.status == 0 ? r.out : std::string();
}

// Every byte outside [pos, pos + 19) of the located dates is the same in both.
void expectOnlyDatesDiffer(const std::string& before, const std::string& after, const std::vector<std::int64_t>& dates) {
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] == after[i]) continue;
        const bool inDate = std::any_of(dates.begin(), dates.end(), [&](std::int64_t p) {
            return p > 0 && i >= static_cast<std::size_t>(p) && i < static_cast<std::size_t>(p) + 19;
        });
        ASSERT_TRUE(inDate) << "byte " << i << " changed outside the dates";
    }
}

class WriterProof : public ::testing::TestWithParam<std::string> {};

TEST_P(WriterProof, ShiftsAndSavesChangeOnlyTheDates) {
    TempDir dir;
    const std::string photo = dir.file(GetParam());
    const std::string original = readBytes(samplesDir() + "/" + GetParam());
    writeBytes(photo, original);
    const std::string pixelsBefore = pixels(photo);

    const char* masks[] = {"+0000+00+00+01+00+00", "-0001+11+30-23+59-59", "+0000+00+00+00+00+00",
                           "+0003-02-15+00-01+07"};
    std::vector<std::int64_t> dates;
    for (const char* mask : masks) {
        const PhotoMetadata s = readExif(photo);
        ASSERT_TRUE(s.readable);
        dates = {};
        for (const DateSlot& d : s.dateSlots) dates.push_back(d.offset);
        TimestampChange change;
        if (s.has(ExifOriginal)) change.original = applyShift(s.fields.DateTimeOriginal, mask);
        if (s.has(ExifDigitized)) change.digitized = applyShift(s.fields.DateTimeDigitized, mask);
        const std::string before = readBytes(photo);
        const WriteResult w = writeTimestamps(photo, s, change);
        EXPECT_TRUE(w.ok) << w.error;
        expectOnlyDatesDiffer(before, readBytes(photo), dates);
        // A backup is made only when something is written.
        if (w.slotsWritten > 0) EXPECT_EQ(readBytes(photo + ".old"), before);

        const PhotoMetadata r = readExif(photo);
        ASSERT_TRUE(r.readable);
        EXPECT_EQ(r.found, s.found);
        if (r.has(ExifOriginal)) EXPECT_EQ(r.fields.DateTimeOriginal.substr(1), change.original);
        if (r.has(ExifDigitized)) EXPECT_EQ(r.fields.DateTimeDigitized.substr(1), change.digitized);
        EXPECT_EQ(r.fields.UserComment, s.fields.UserComment);
    }

    // The command-line tool's shift, without a backup.
    const std::string before = readBytes(photo);
    const PhotoMetadata read = readExif(photo);
    const bool anyDate = (read.has(ExifOriginal) && isRealTimestamp(read.fields.DateTimeOriginal)) ||
                         (read.has(ExifDigitized) && isRealTimestamp(read.fields.DateTimeDigitized));
    const RunResult r = runCli({"shift", "--no-backup", "-0000+01+00+00+00+30", photo});
    EXPECT_EQ(r.status, anyDate ? 0 : 1) << r.err;  // a run in which nothing had a date fails
    expectOnlyDatesDiffer(before, readBytes(photo), dates);
    expectOnlyDatesDiffer(original, readBytes(photo), dates);
    if (!pixelsBefore.empty()) {
        EXPECT_EQ(pixels(photo), pixelsBefore) << "the picture no longer decodes the same";
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, WriterProof, ::testing::ValuesIn(samplePhotos()), [](const auto& info) {
    std::string n = info.param.substr(0, info.param.size() - 4);
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
});
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(WriterProof);

}  // namespace

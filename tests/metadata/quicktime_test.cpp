// Clips: the real phone clips of the formats folder, clips built in code (64-bit times, no time, Apple
// dates in their forms, the machine's zone), the encoding of a shifted time, and damaged clips.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <random>

#include "metadata/byte_source.h"
#include "metadata/containers.h"
#include "metadata/date_slots.h"
#include "metadata/quicktime_dates.h"
#include "tests/metadata/format_samples.h"
#include "tests/support/container_builder.h"
#include "tests/support/testutil.h"

namespace kavelora::test {
namespace {

using Zone = ScopedZone;

PhotoMetadata readClip(const std::string& bytes) {
    MemorySource src(Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    PhotoMetadata meta;
    readQuickTimeContainer(src, meta);
    return meta;
}

std::string last19(const std::string& s) { return s.size() >= 19 ? s.substr(s.size() - 19) : s; }

// "mvhd.create@433827/4 mvhd.modify@433831/4 ..." → the offsets.
std::vector<std::int64_t> manifestOffsets(const std::string& fields) {
    std::vector<std::int64_t> out;
    for (std::size_t at = fields.find('@'); at != std::string::npos; at = fields.find('@', at + 1))
        out.push_back(std::stoll(fields.substr(at + 1)));
    return out;
}

class ClipSamples : public ::testing::TestWithParam<std::string> {};

TEST_P(ClipSamples, ValuesEqualManifest) {
    const ManifestRow* row = formatRow(GetParam());
    if (!row) GTEST_SKIP() << "samples folder absent";
    Zone utc("UTC");
    const PhotoMetadata meta = readContainer(formatsDir() + "/" + GetParam());
    EXPECT_EQ(meta.type, FileType::QuickTime);
    EXPECT_EQ(fileTypeName(meta.type), "quicktime");
    EXPECT_EQ(meta.has(ExifMake), !row->at("make").empty());
    EXPECT_EQ(meta.fields.Make, row->at("make"));
    EXPECT_EQ(meta.fields.Model, row->at("model"));
    EXPECT_FALSE(meta.has(ExifDigitized));
    ASSERT_TRUE(meta.has(ExifOriginal));
    EXPECT_EQ(last19(meta.fields.DateTimeOriginal), row->at("capture_time_tz_utc"));
    EXPECT_EQ(meta.fields.PixelXDimension + "x" + meta.fields.PixelYDimension, row->at("first_video_track_size"));

    std::vector<std::int64_t> expected = manifestOffsets(row->at("qt_time_fields"));
    const bool apple = row->at("apple_creation_date") != "-";
    if (apple) expected.push_back(std::stoll(row->at("apple_creation_date_pos")));
    std::vector<std::int64_t> offsets;
    for (const DateSlot& s : meta.dateSlots) {
        offsets.push_back(s.offset);
        EXPECT_EQ(s.field, ExifOriginal);
    }
    EXPECT_EQ(offsets, expected);
    EXPECT_EQ(meta.fields.DateTimeOriginalPos, apple ? expected.back() : expected.front());
}

// After a shift of one hour ExifTool reads every clip time one hour later, nothing else changed, and
// the first frame decodes to the same pixels.
TEST_P(ClipSamples, ShiftMovesEveryTimeOneHour) {
    if (!formatRow(GetParam())) GTEST_SKIP() << "samples folder absent";
    TempDir dir;
    const std::string copy = dir.file(GetParam());
    const std::string before = readBytes(formatsDir() + "/" + GetParam());
    writeBytes(copy, before);
    const std::vector<std::string> tags{"a", "CreateDate", "ModifyDate", "TrackCreateDate", "TrackModifyDate",
                                        "MediaCreateDate", "MediaModifyDate", "Keys:CreationDate"};
    const auto datesBefore = exiftoolDates(copy, tags);
    const std::string frameBefore = decodedDigest(copy);
    ASSERT_FALSE(frameBefore.empty());
    const PhotoMetadata meta = readContainer(copy);
    std::string why;
    ASSERT_TRUE(shiftOneHour(copy, meta, why)) << why;

    const auto datesAfter = exiftoolDates(copy, tags);
    ASSERT_GE(datesBefore.size(), 6u);
    ASSERT_EQ(datesAfter.size(), datesBefore.size());
    for (const auto& [tag, value] : datesBefore) EXPECT_EQ(datesAfter.at(tag), oneHourLater(value)) << tag;
    std::vector<std::pair<std::int64_t, std::size_t>> ranges;
    for (const DateSlot& s : meta.dateSlots) ranges.emplace_back(s.offset, s.size);
    EXPECT_TRUE(differOnlyIn(before, readBytes(copy), ranges));
    EXPECT_EQ(decodedDigest(copy), frameBefore);
}

INSTANTIATE_TEST_SUITE_P(Formats, ClipSamples, ::testing::Values("with-gps.mov", "with-gps.mp4", "sample.3gp"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

const std::uint64_t Noon2017 = quickTimeSeconds(2017, 2, 22, 12, 0, 0);

ClipSpec plainClip(int version = 0) {
    ClipSpec shape;
    shape.version = version;
    shape.creation = shape.modification = Noon2017;
    shape.tracks = {{"soun", version, Noon2017, Noon2017, 0, 0}, {"vide", version, Noon2017, Noon2017 + 1, 1280, 720}};
    return shape;
}

struct BuiltCase {
    const char* name;
    ClipSpec shape;
    const char* shown;  // "" for no date
    std::size_t slots;
    DateEncoding encoding;
};

class BuiltClips : public ::testing::TestWithParam<BuiltCase> {};

TEST_P(BuiltClips, Read) {
    Zone utc("UTC");
    const BuiltCase& c = GetParam();
    const PhotoMetadata meta = readClip(buildClip(c.shape));
    EXPECT_EQ(meta.type, FileType::QuickTime);
    EXPECT_EQ(meta.has(ExifOriginal), *c.shown != 0);
    if (*c.shown) EXPECT_EQ(last19(meta.fields.DateTimeOriginal), c.shown);
    ASSERT_EQ(meta.dateSlots.size(), c.slots);
    for (const DateSlot& s : meta.dateSlots)
        if (s.encoding != DateEncoding::AppleText) EXPECT_EQ(s.encoding, c.encoding);
    EXPECT_EQ(meta.fields.PixelXDimension, "1280");
    EXPECT_EQ(meta.fields.PixelYDimension, "720");
}

ClipSpec withApple(std::string date, bool zeroMovie = false) {
    ClipSpec shape = plainClip();
    shape.appleDate = std::move(date);
    shape.make = "Apple";
    shape.model = "iPhone \xc3\xa9";
    if (zeroMovie) shape.creation = shape.modification = 0;
    return shape;
}

ClipSpec zeroCreation() {
    ClipSpec shape = plainClip();
    shape.creation = 0;
    return shape;
}

ClipSpec moovLast() {
    ClipSpec shape = plainClip(1);
    shape.moovFirst = false;
    return shape;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuiltClips,
    ::testing::Values(BuiltCase{"Times32", plainClip(0), "2017:02:22 12:00:00", 10, DateEncoding::QuickTime32},
                      BuiltCase{"Times64", plainClip(1), "2017:02:22 12:00:00", 10, DateEncoding::QuickTime64},
                      BuiltCase{"MoovBehindMdat", moovLast(), "2017:02:22 12:00:00", 10, DateEncoding::QuickTime64},
                      // A zero creation time is no date: nothing shown, nothing shifted.
                      BuiltCase{"ZeroCreation", zeroCreation(), "", 0, DateEncoding::QuickTime32},
                      BuiltCase{"AppleCompactZone", withApple("2017-02-22T15:00:00+0300"), "2017:02:22 15:00:00", 11,
                                DateEncoding::QuickTime32},
                      BuiltCase{"AppleColonZone", withApple("2017-02-22T07:00:00-05:00"), "2017:02:22 07:00:00", 11,
                                DateEncoding::QuickTime32},
                      BuiltCase{"AppleUtc", withApple("2017-02-22T12:00:00Z"), "2017:02:22 12:00:00", 11,
                                DateEncoding::QuickTime32},
                      // Zero movie times stay as they are; the Apple date and the track times move.
                      BuiltCase{"AppleWithZeroMovie", withApple("2017-02-22T12:00:00Z", true), "2017:02:22 12:00:00", 9,
                                DateEncoding::QuickTime32}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClipRead, MakeAndModelAreUtf8) {
    const PhotoMetadata meta = readClip(buildClip(withApple("2017-02-22T15:00:00+0300")));
    EXPECT_EQ(meta.fields.Make, "Apple");
    EXPECT_EQ(meta.fields.Model, "iPhone \xc3\xa9");
}

// A UTC time is shown on the machine's clock at that date (winter and summer time differ).
TEST(ClipRead, MovieTimeShownInMachineZone) {
    Zone amsterdam("Europe/Amsterdam");
    ClipSpec shape = plainClip();
    EXPECT_EQ(last19(readClip(buildClip(shape)).fields.DateTimeOriginal), "2017:02:22 13:00:00");
    shape.creation = quickTimeSeconds(2017, 7, 1, 12, 0, 0);
    const PhotoMetadata summer = readClip(buildClip(shape));
    EXPECT_EQ(last19(summer.fields.DateTimeOriginal), "2017:07:01 14:00:00");
    EXPECT_EQ(summer.dateSlots.front().zoneSeconds, 7200);
}

// Each field moves by as much as the shown time, keeping its own distance from it; the Apple text
// changes in its first 19 bytes only.
TEST(ClipEncode, FieldsMoveWithTheShownTime) {
    Zone utc("UTC");
    const PhotoMetadata meta = readClip(buildClip(withApple("2017-02-22T15:00:00+0300")));
    std::string why;
    for (const DateSlot& s : meta.dateSlots) {
        const auto bytes = encodeDateSlot(s, "2017:02:22 16:00:00", why);
        ASSERT_TRUE(bytes) << why;
        if (s.encoding == DateEncoding::AppleText) {
            EXPECT_EQ(*bytes, "2017-02-22T16:00:00");
            continue;
        }
        std::uint64_t oldValue = 0, newValue = 0;
        for (std::size_t i = 0; i < s.size; ++i) {
            oldValue = oldValue << 8 | static_cast<unsigned char>(s.old[i]);
            newValue = newValue << 8 | static_cast<unsigned char>((*bytes)[i]);
        }
        EXPECT_EQ(newValue, oldValue + 3600);
    }
}

// On the machine's clock a new shown time goes back to UTC on the machine's offset at that new time,
// so that it reads back as written, also across a daylight-saving change; a shown time that did not
// change leaves the field as it is, also in the hour the clock passes twice.
struct MachineClockCase {
    const char* name;
    const char* tz;
    std::uint64_t created;  // the movie's creation time, seconds since 1904
    const char* shown;      // the date as read on that clock
    const char* written;    // the new date
    std::uint64_t stored;   // the movie's creation time it must get
};

class ClipOnMachineClock : public ::testing::TestWithParam<MachineClockCase> {};

TEST_P(ClipOnMachineClock, NewDateReadsBackAsWritten) {
    const MachineClockCase& c = GetParam();
    Zone zone(c.tz);
    ClipSpec shape = plainClip();
    shape.creation = shape.modification = c.created;
    shape.tracks = {{"vide", 0, c.created, c.created + 1, 1280, 720}};
    const PhotoMetadata meta = readClip(buildClip(shape));
    ASSERT_EQ(last19(meta.fields.DateTimeOriginal), c.shown);
    std::string why;
    const auto bytes = encodeDateSlot(meta.dateSlots.front(), c.written, why);
    ASSERT_TRUE(bytes) << why;
    EXPECT_EQ(*bytes, be(c.stored, 4));
    // The track's modification time keeps its second after the movie's creation.
    const auto later = encodeDateSlot(meta.dateSlots.back(), c.written, why);
    ASSERT_TRUE(later) << why;
    EXPECT_EQ(*later, be(c.stored + 1, 4));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClipOnMachineClock,
    ::testing::Values(
        MachineClockCase{"IntoSummerTime", "Europe/Amsterdam", quickTimeSeconds(2024, 3, 30, 12, 0, 0),
                         "2024:03:30 13:00:00", "2024:03:31 13:00:00", quickTimeSeconds(2024, 3, 31, 11, 0, 0)},
        MachineClockCase{"NoChangeInTokyo", "Asia/Tokyo", quickTimeSeconds(2024, 3, 30, 4, 0, 0), "2024:03:30 13:00:00",
                         "2024:03:31 13:00:00", quickTimeSeconds(2024, 3, 31, 4, 0, 0)},
        // 02:30 on 27 October happens twice in Amsterdam: the first one is taken.
        MachineClockCase{"IntoTheDoubleHour", "Europe/Amsterdam", quickTimeSeconds(2024, 10, 26, 0, 30, 0),
                         "2024:10:26 02:30:00", "2024:10:27 02:30:00", quickTimeSeconds(2024, 10, 27, 0, 30, 0)},
        MachineClockCase{"SecondOfTheDoubleHourStays", "Europe/Amsterdam", quickTimeSeconds(2024, 10, 27, 1, 30, 0),
                         "2024:10:27 02:30:00", "2024:10:27 02:30:00", quickTimeSeconds(2024, 10, 27, 1, 30, 0)},
        // 02:30 on 10 March does not happen in New York: it is read on the offset before the change.
        MachineClockCase{"IntoTheSkippedHour", "America/New_York", quickTimeSeconds(2024, 3, 9, 7, 30, 0),
                         "2024:03:09 02:30:00", "2024:03:10 02:30:00", quickTimeSeconds(2024, 3, 10, 7, 30, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

// Shown on a fixed zone, the date is the movie's UTC time plus that zone on any machine, and a new date
// goes back on that zone; an Apple date keeps its own clock.
TEST(ClipOnZone, FixedZoneWhateverTheMachine) {
    for (const char* tz : {"Europe/Amsterdam", "Asia/Tokyo", "America/New_York"}) {
        Zone zone(tz);
        ClipSpec shape = plainClip();
        shape.creation = shape.modification = quickTimeSeconds(2024, 3, 30, 12, 0, 0);
        shape.tracks = {};
        PhotoMetadata meta = readClip(buildClip(shape));
        showClipOnZone(meta, 9 * 3600);
        EXPECT_EQ(last19(meta.fields.DateTimeOriginal), "2024:03:30 21:00:00") << tz;
        EXPECT_EQ(meta.clip.zone, 9 * 3600);
        std::string why;
        const auto bytes = encodeDateSlot(meta.dateSlots.front(), "2024:03:31 21:00:00", why);
        ASSERT_TRUE(bytes) << why;
        EXPECT_EQ(*bytes, be(quickTimeSeconds(2024, 3, 31, 12, 0, 0), 4)) << tz;

        PhotoMetadata apple = readClip(buildClip(withApple("2017-02-22T15:00:00+0300")));
        showClipOnZone(apple, 9 * 3600);
        EXPECT_EQ(last19(apple.fields.DateTimeOriginal), "2017:02:22 15:00:00");
        EXPECT_EQ(apple.clip.zone, 3 * 3600);
    }
}

struct EncodeCase {
    const char* name;
    DateEncoding encoding;
    const char* timestamp;
    bool accepted;
};

class ClipEncodeLimits : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(ClipEncodeLimits, RefusedWithAReason) {
    const EncodeCase& c = GetParam();
    DateSlot slot;
    slot.encoding = c.encoding;
    slot.size = c.encoding == DateEncoding::QuickTime64 ? 8 : 4;
    slot.old = std::string(slot.size, '\0');
    std::string why;
    const auto bytes = encodeDateSlot(slot, c.timestamp, why);
    EXPECT_EQ(bytes.has_value(), c.accepted);
    EXPECT_EQ(why.empty(), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClipEncodeLimits,
    ::testing::Values(EncodeCase{"LastSecondOf32Bits", DateEncoding::QuickTime32, "2040:02:06 06:28:15", true},
                      EncodeCase{"PastThe32Bits", DateEncoding::QuickTime32, "2040:02:06 06:28:16", false},
                      EncodeCase{"Year2100In64Bits", DateEncoding::QuickTime64, "2100:01:01 00:00:00", true},
                      EncodeCase{"Before1904", DateEncoding::QuickTime32, "1903:12:31 23:59:59", false},
                      EncodeCase{"NotATimestamp", DateEncoding::QuickTime32, "2017:02:30 00:00:00", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Cut and damaged clips: no crash, and every slot lies inside the data and holds the bytes read.
TEST(ClipDamage, CutAndFlippedClipsKeepSlotsInside) {
    std::vector<std::string> clips{buildClip(withApple("2017-02-22T15:00:00+0300")), buildClip(moovLast())};
    if (formatRow("sample.3gp")) clips.push_back(readBytes(formatsDir() + "/sample.3gp"));
    std::mt19937 random(11);
    for (const std::string& whole : clips) {
        std::vector<std::string> damaged;
        for (std::size_t cut = 0; cut < whole.size(); cut += 1 + whole.size() / 300) damaged.push_back(whole.substr(0, cut));
        for (int i = 0; i < 300; ++i) {
            std::string bytes = whole;
            for (int k = 0; k < 3; ++k) bytes[random() % bytes.size()] = static_cast<char>(random());
            damaged.push_back(bytes);
        }
        for (const std::string& bytes : damaged) {
            const PhotoMetadata meta = readClip(bytes);
            for (const DateSlot& s : meta.dateSlots) {
                ASSERT_LE(static_cast<std::size_t>(s.offset) + s.size, bytes.size());
                ASSERT_EQ(bytes.substr(static_cast<std::size_t>(s.offset), s.size), s.old);
            }
        }
    }
}

}  // namespace
}  // namespace kavelora::test

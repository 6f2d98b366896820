// Clips in a project across time zones: an entry keeps the moment it was added with, whatever the zone
// of the machine that exports it, and a corrected date reads back as the project shows it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "metadata/exif_reader.h"
#include "metadata/quicktime_dates.h"
#include "metadata/timestamps.h"
#include "project/align.h"
#include "project/export.h"
#include "project/sets.h"
#include "project/trip_zone.h"
#include "tests/project/project_fixture.h"
#include "tests/support/container_builder.h"

namespace kavelora {
namespace {

using namespace kavelora::test;
namespace fs = std::filesystem;

std::string last19(const std::string& s) { return s.size() >= 19 ? s.substr(s.size() - 19) : s; }

// A clip made at the given UTC time, with a video track whose times lie one second later.
std::string clipAt(std::uint64_t since1904) {
    ClipSpec shape;
    shape.creation = shape.modification = since1904;
    shape.tracks = {{"vide", 0, since1904 + 1, since1904 + 1, 640, 480}};
    return buildClip(shape);
}

class ClipZones : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(dir.file("src"));
        clearProject(s);
    }
    void add(const std::string& name, const std::string& bytes) {
        writeBytes(dir.file("src/" + name), bytes);
        addSelectedFiles(s, dir.file("src"), {name}, "SET 01");
    }
    void exportAll() {
        const std::string folder = prepareExportFolder(dir.file("out"));
        const ExportReport report = exportProject(s, {folder, "t"});
        ASSERT_TRUE(report.skipped.empty()) << report.skipped.front().reason;
    }
    std::string copy(int index, const char* ext) { return dir.file("out/t" + padNumber(index + 1, 4) + ext); }
    TempDir dir;
    Project s;
};

struct ZonePair {
    const char* name;
    const char* addedIn;
    const char* exportedIn;
};

class ClipZonesAcross : public ClipZones, public ::testing::WithParamInterface<ZonePair> {};

// Added on one machine's zone and exported on another's: without a mask the copy is the clip byte for
// byte, and a mask of one hour moves every time of it by exactly one hour.
TEST_P(ClipZonesAcross, ExportKeepsTheMoment) {
    const std::string clip = clipAt(quickTimeSeconds(2024, 7, 1, 8, 20, 28));
    {
        ScopedZone zone(GetParam().addedIn);
        add("a.mov", clip);
    }
    ScopedZone zone(GetParam().exportedIn);
    exportAll();
    EXPECT_TRUE(readBytes(copy(0, ".MOV")) == clip);

    applySetMask(s, 1, "+0000+00+00+01+00+00");
    exportAll();
    ScopedZone utc("UTC");
    const PhotoMetadata moved = readExif(copy(0, ".MOV"));
    EXPECT_EQ(moved.clip.utc, readExif(dir.file("src/a.mov")).clip.utc + 3600);
    ASSERT_EQ(moved.dateSlots.size(), 6u);
    const PhotoMetadata source = readExif(dir.file("src/a.mov"));
    for (std::size_t i = 0; i < moved.dateSlots.size(); ++i)
        EXPECT_EQ(moved.dateSlots[i].zoneSeconds, source.dateSlots[i].zoneSeconds) << "field " << i;
}

INSTANTIATE_TEST_SUITE_P(Zones, ClipZonesAcross,
                         ::testing::Values(ZonePair{"AmsterdamToTokyo", "Europe/Amsterdam", "Asia/Tokyo"},
                                           ZonePair{"TokyoToAmsterdam", "Asia/Tokyo", "Europe/Amsterdam"},
                                           ZonePair{"UtcToNewYork", "UTC", "America/New_York"},
                                           ZonePair{"SameMachine", "Europe/Amsterdam", "Europe/Amsterdam"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A photo and a clip of the same moment in one set, moved by a day across the start of summer time:
// on the machine they were added on, both copies read 13:00. Exported on another zone, the clip moves
// by exactly the day.
TEST_F(ClipZones, DayAcrossDaylightSavingChange) {
    {
        ScopedZone zone("Europe/Amsterdam");
        writePhoto(dir.file("src/p.jpg"), "2024:03:30 13:00:00");
        addSelectedFiles(s, dir.file("src"), {"p.jpg"}, "SET 01");
        add("c.mp4", clipAt(quickTimeSeconds(2024, 3, 30, 12, 0, 0)));
        ASSERT_EQ(last19(s.ProjectTable[1].ProjectDate), "2024:03:30 13:00:00");
        applySetMask(s, 1, "+0000+00+01+00+00+00");
        EXPECT_EQ(correctedTimestamp(s, 1), "2024:03:31 13:00:00");
        exportAll();
        EXPECT_EQ(last19(readExif(copy(0, ".JPG")).fields.DateTimeOriginal), "2024:03:31 13:00:00");
        EXPECT_EQ(last19(readExif(copy(1, ".MP4")).fields.DateTimeOriginal), "2024:03:31 13:00:00");
    }
    ScopedZone zone("Asia/Tokyo");
    exportAll();
    EXPECT_EQ(readExif(copy(1, ".MP4")).clip.utc, readExif(dir.file("src/c.mp4")).clip.utc + 86400);
}

// A JPEG with OffsetTimeOriginal (and OffsetTime, OffsetTimeDigitized) and SubSecTimeOriginal.
std::string photoWith(const std::string& date, const std::string& offset, const std::string& subsec = {}) {
    ExifImage img;
    img.original = img.digitized = date;
    for (std::uint16_t tag : {0x9010, 0x9011, 0x9012})
        img.extraExif.push_back({tag, 2, 7, offset + std::string(1, '\0'), {}});
    if (!subsec.empty())
        img.extraExif.push_back({0x9291, 2, static_cast<std::uint32_t>(subsec.size() + 1), subsec + '\0', {}});
    std::sort(img.extraExif.begin(), img.extraExif.end(), [](const ExifEntry& a, const ExifEntry& b) { return a.tag < b.tag; });
    return buildJpeg(img).bytes;
}

bool hasKey(const std::string& line, const std::string& key, const std::string& value) {
    return line.find("\"" + key + "\":\"" + value + "\"") != std::string::npos;
}

// info: the zone, sub-seconds and GPS time of real files, and a clip's UTC time and zone; --zone shows a
// clip without Apple's text on that zone, whatever the machine's.
struct InfoCase {
    const char* name;
    const char* file;  // under the samples folder
    const char* zoneOption;
    std::vector<std::pair<std::string, std::string>> keys;
    std::vector<std::string> absent;
};

class InfoTimes : public ::testing::TestWithParam<InfoCase> {};

TEST_P(InfoTimes, KeysAsStored) {
    const InfoCase& c = GetParam();
    if (samplesDir().empty()) GTEST_SKIP() << "samples folder absent";
    ScopedZone zone("Asia/Tokyo");
    std::vector<std::string> args{"info"};
    if (*c.zoneOption) args.insert(args.end(), {"--zone", c.zoneOption});
    args.push_back(samplesDir() + "/" + c.file);
    const RunResult r = runCli(args);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const auto& [key, value] : c.keys) EXPECT_TRUE(hasKey(r.out, key, value)) << key << " in " << r.out;
    for (const std::string& key : c.absent) EXPECT_EQ(r.out.find("\"" + key + "\""), std::string::npos) << key;
}

INSTANTIATE_TEST_SUITE_P(
    Samples, InfoTimes,
    ::testing::Values(
        InfoCase{"HeicOffsetAndSubsec", "formats/IMG_5195.HEIC", "",
                 {{"offset_original", "-05:00"}, {"offset_digitized", "-05:00"}, {"subsec_original", "054"},
                  {"subsec_digitized", "054"}},
                 {"gps_utc", "utc", "zone"}},
        InfoCase{"HeifGpsTime", "formats/HMD_Nokia_8.3_5G.heif", "", {{"gps_utc", "2022:02:03 14:44:09"}}, {}},
        InfoCase{"JpegGpsTime", "HMD_Nokia_8.3_5G.jpg", "", {{"gps_utc", "2022:08:14 11:12:32"}}, {}},
        InfoCase{"WebpGpsTime", "formats/HTC_Desire.webp", "", {{"gps_utc", "2011:05:06 07:59:48"}}, {}},
        InfoCase{"RawOffset", "raw/sony_zv-e10_head.ARW", "", {{"offset_original", "-07:00"}, {"subsec_original", "583"}}, {}},
        InfoCase{"ClipOnMachineZone", "formats/with-gps.mp4", "",
                 {{"utc", "2017:02:22 08:20:28"}, {"zone", "+09:00"}, {"original", "2017:02:22 17:20:28"}},
                 {"offset_original"}},
        InfoCase{"ClipOnGivenZone", "formats/with-gps.mp4", "-05:00",
                 {{"utc", "2017:02:22 08:20:28"}, {"zone", "-05:00"}, {"original", "2017:02:22 03:20:28"}}, {}},
        InfoCase{"AppleClipKeepsItsClock", "formats/with-gps.mov", "-05:00",
                 {{"utc", "2019:07:24 08:25:57"}, {"zone", "+03:00"}, {"original", "2019:07:24 11:25:40"}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InfoTimes, ZoneOptionRefusesOtherForms) {
    for (const char* bad : {"+9", "+0900", "+25:00", "auto", ""}) {
        const RunResult r = runCli({"info", "--zone", bad, "x.jpg"});
        EXPECT_EQ(r.status, 2) << bad;
    }
}

// The trip's zone: auto takes the photos' most common offset; a set zone rewrites the clip lines (a
// clip keeps its set's mask), survives save and load, and back on auto the file has today's form.
TEST_F(ClipZones, ZoneVerbShowsClipsOnTheTripZone) {
    ScopedZone machine("Europe/Amsterdam");
    const std::string project = dir.file("trip.kvo");
    writeBytes(dir.file("src/a.jpg"), photoWith("2017:02:22 17:00:00", "+09:00"));
    writeBytes(dir.file("src/b.jpg"), photoWith("2017:02:22 18:00:00", "+09:00"));
    writeBytes(dir.file("src/c.jpg"), photoWith("2017:02:22 10:00:00", "+02:00"));
    writeBytes(dir.file("src/d.mp4"), clipAt(quickTimeSeconds(2017, 2, 22, 8, 20, 28)));
    RunResult r = runCli({"add", project, dir.file("src/a.jpg"), dir.file("src/b.jpg"), dir.file("src/c.jpg")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string autoBytes = readBytes(project);
    r = runCli({"add", project, "--set", "2", dir.file("src/d.mp4")});
    ASSERT_EQ(r.status, 0) << r.err;
    r = runCli({"show", project});
    EXPECT_TRUE(hasKey(r.out, "zone", "+09:00")) << r.out;
    EXPECT_TRUE(hasKey(r.out, "zone_source", "photos")) << r.out;
    EXPECT_NE(r.out.find("2017:02:22 17:20:28\",\"mask\""), std::string::npos) << r.out;

    ASSERT_EQ(runCli({"set-shift", project, "2", "+0000+00+00+00+01+00"}).status, 0);
    r = runCli({"zone", project, "-05:00"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(hasKey(r.out, "zone_source", "set")) << r.out;
    r = runCli({"show", project});
    EXPECT_TRUE(hasKey(r.out, "zone", "-05:00")) << r.out;
    EXPECT_NE(r.out.find("2017:02:22 03:20:28\",\"mask\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("2017:02:22  |  03:21:28"), std::string::npos) << r.out;  // the set's minute stays
    EXPECT_NE(r.out.find("2017:02:22  |  17:00:00"), std::string::npos) << r.out;  // photos as they were

    // Back on auto: the same bytes as a project that never had a zone, clip line included.
    ASSERT_EQ(runCli({"zone", project, "auto"}).status, 0);
    r = runCli({"zone", project});
    EXPECT_TRUE(hasKey(r.out, "zone_source", "photos")) << r.out;
    const std::string never = dir.file("never.kvo");
    ASSERT_EQ(runCli({"add", never, dir.file("src/a.jpg"), dir.file("src/b.jpg"), dir.file("src/c.jpg")}).status, 0);
    EXPECT_EQ(readBytes(never), autoBytes);
    ASSERT_EQ(runCli({"add", never, "--set", "2", dir.file("src/d.mp4")}).status, 0);
    ASSERT_EQ(runCli({"set-shift", never, "2", "+0000+00+00+00+01+00"}).status, 0);
    EXPECT_EQ(readBytes(project), readBytes(never));
    EXPECT_EQ(runCli({"zone", project, "+9"}).status, 2);
}

// A tie of offsets goes to the one of the photo taken first; without offsets, the machine's zone.
TEST(TripZone, PhotosThenMachine) {
    PhotoMetadata a, b, c;
    for (PhotoMetadata* m : {&a, &b, &c}) m->found[ExifOriginal] = true;
    a.times.offsetOriginal = "+02:00";
    a.fields.DateTimeOriginal = " 2020:01:02 00:00:00";
    b.times.offsetOriginal = "-05:00";
    b.fields.DateTimeOriginal = " 2020:01:01 00:00:00";
    c.fields.DateTimeOriginal = " 2019:01:01 00:00:00";
    std::int32_t zone = 0;
    ASSERT_TRUE(zoneOfPhotos({&a, &b, &c}, zone));
    EXPECT_EQ(zone, -5 * 3600);
    EXPECT_FALSE(zoneOfPhotos({&c}, zone));
    ScopedZone tokyo("Asia/Tokyo");
    Project s;
    clearProject(s);
    const TripZone z = tripZone(s);
    EXPECT_EQ(z.source, ZoneSource::Machine);
    EXPECT_EQ(z.seconds, 9 * 3600);
}

// The zone follows the entries as one more text, only when it was set; files of before load as they
// did, and a file with the zone loads it back.
TEST(TripZone, StoredAfterTheEntriesOnlyWhenSet) {
    Project s = projectWithDates({"2017:02:22 08:20:28"});
    std::string plain, zoned;
    ASSERT_TRUE(serializeProject(s, plain));
    s.Zone = "+05:30";
    ASSERT_TRUE(serializeProject(s, zoned));
    EXPECT_EQ(zoned, plain + std::string("\0\x0b", 2) + "zone=+05:30");
    Project back;
    ASSERT_EQ(loadProjectBytes(back, zoned), ProjectLoadStatus::Complete);
    EXPECT_EQ(back.Zone, "+05:30");
    ASSERT_EQ(loadProjectBytes(back, plain), ProjectLoadStatus::Complete);
    EXPECT_TRUE(back.Zone.empty());
    // Something else behind the entries is no zone.
    ASSERT_EQ(loadProjectBytes(back, plain + std::string("\0\x0b", 2) + "zone=+99:00"), ProjectLoadStatus::Complete);
    EXPECT_TRUE(back.Zone.empty());
    Project empty;
    clearProject(empty);
    empty.Zone = "-03:00";
    ASSERT_TRUE(serializeProject(empty, zoned));
    ASSERT_EQ(loadProjectBytes(back, zoned), ProjectLoadStatus::Complete);
    EXPECT_EQ(back.Zone, "-03:00");
    EXPECT_EQ(back.EntryCount(), 0);
}

// Lines of the same second: sub-seconds as a decimal fraction ("5" = "500", after "45"; none is 0),
// then the file name in natural order.
TEST(SortTies, SubsecondsThenNaturalNames) {
    Project s = projectWithDates({"2020:01:01 10:00:00", "2020:01:01 10:00:00", "2020:01:01 10:00:00",
                                  "2020:01:01 10:00:00", "2020:01:01 10:00:00", "2020:01:01 09:00:00"});
    const std::vector<std::string> names{"IMG_10.JPG", "IMG_9.JPG", "c.jpg", "d.jpg", "e.jpg", "z.jpg"};
    const std::map<std::string, std::string> subsec{{"c.jpg", "5"}, {"d.jpg", "45"}, {"e.jpg", "500"}};
    for (std::size_t i = 0; i < names.size(); ++i) s.ProjectTable[i].ProjectPath = "/p/" + names[i];
    sortOnDate(s, {}, [&](const ProjectEntry& e) {
        const auto it = subsec.find(e.ProjectPath.substr(3));
        return it == subsec.end() ? std::string() : it->second;
    });
    std::vector<std::string> order;
    for (const auto& e : s.ProjectTable) order.push_back(e.ProjectPath.substr(3));
    EXPECT_EQ(order, (std::vector<std::string>{"z.jpg", "IMG_9.JPG", "IMG_10.JPG", "d.jpg", "c.jpg", "e.jpg"}));
    expectInvariants(s);
    EXPECT_TRUE(naturalLess("IMG_0009", "IMG_10"));
    EXPECT_FALSE(naturalLess("b", "a"));
}

// The sub-seconds come from the photos themselves.
TEST_F(ClipZones, SortReadsSubsecondsOfTiedPhotos) {
    writeBytes(dir.file("src/b.jpg"), photoWith("2020:01:01 10:00:00", "+01:00", "70"));
    writeBytes(dir.file("src/a.jpg"), photoWith("2020:01:01 10:00:00", "+01:00", "699"));
    addSelectedFiles(s, dir.file("src"), {"b.jpg", "a.jpg"}, "SET 01");
    sortOnDate(s);
    EXPECT_EQ(s.ProjectTable[0].ProjectPath, dir.file("src/a.jpg"));
}

long long mtimeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_mtime) : -1;
}

std::string exiftoolTags(const std::string& path) {
    return run({"/usr/bin/exiftool", "-s3", "-OffsetTime", "-OffsetTimeOriginal", "-OffsetTimeDigitized",
                "-DateTimeOriginal", path}).out;
}

// shift --zone writes the zone into the offsets the photo has, six bytes for six, and a plain shift
// leaves them; --set-mtime gives the file its new capture time on the zone that applies.
TEST(ShiftZone, OffsetsInPlaceAndFileTime) {
    TempDir dir;
    ScopedZone machine("Europe/Amsterdam");
    const std::string original = photoWith("2020:01:01 10:00:00", "+09:00");
    writeBytes(dir.file("a.jpg"), original);
    RunResult r = runCli({"shift", "--no-backup", "--set-mtime", "+1h", dir.file("a.jpg")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(exiftoolTags(dir.file("a.jpg")), "+09:00\n+09:00\n+09:00\n2020:01:01 11:00:00\n");
    EXPECT_EQ(mtimeOf(dir.file("a.jpg")), civilSeconds(2020, 1, 1, 2, 0, 0));  // 11:00 at +09:00

    r = runCli({"shift", "--no-backup", "--zone", "-05:00", "--set-mtime", "+0h", dir.file("a.jpg")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(exiftoolTags(dir.file("a.jpg")), "-05:00\n-05:00\n-05:00\n2020:01:01 11:00:00\n");
    EXPECT_EQ(mtimeOf(dir.file("a.jpg")), civilSeconds(2020, 1, 1, 16, 0, 0));
    // Only the offsets and the dates changed.
    const std::string after = readBytes(dir.file("a.jpg"));
    ASSERT_EQ(after.size(), original.size());
    std::size_t differing = 0;
    for (std::size_t k = 0; k < after.size(); ++k) differing += after[k] != original[k];
    EXPECT_LE(differing, 3u * 3 + 2u * 2);

    // A photo without offsets gets none, and its file time is on the machine's clock (summer time here).
    ExifImage plain;
    plain.original = plain.digitized = "2020:07:01 10:00:00";
    writeBytes(dir.file("b.jpg"), buildJpeg(plain).bytes);
    const std::string before = readBytes(dir.file("b.jpg"));
    r = runCli({"shift", "--no-backup", "--zone", "+01:00", "--set-mtime", "+0h", dir.file("b.jpg")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readBytes(dir.file("b.jpg")), before);
    EXPECT_EQ(mtimeOf(dir.file("b.jpg")), civilSeconds(2020, 7, 1, 9, 0, 0));  // on the zone given
    r = runCli({"shift", "--no-backup", "--set-mtime", "+0h", dir.file("b.jpg")});
    EXPECT_EQ(mtimeOf(dir.file("b.jpg")), civilSeconds(2020, 7, 1, 8, 0, 0));  // the machine's, +02:00

    // A clip: its own UTC time.
    writeBytes(dir.file("c.mp4"), clipAt(quickTimeSeconds(2020, 7, 1, 8, 0, 0)));
    r = runCli({"shift", "--no-backup", "--set-mtime", "+1h", dir.file("c.mp4")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(mtimeOf(dir.file("c.mp4")), civilSeconds(2020, 7, 1, 9, 0, 0));
    EXPECT_EQ(runCli({"shift", "--keep-mtime", "--set-mtime", "+1h", dir.file("c.mp4")}).status, 2);
}

// A clip at 13:00 on the day before summer time starts, moved by a day, reads 13:00 as printed.
TEST(ShiftZone, ClipReadsBackAsPrintedAcrossDaylightSaving) {
    TempDir dir;
    ScopedZone machine("Europe/Amsterdam");
    writeBytes(dir.file("c.mp4"), clipAt(quickTimeSeconds(2024, 3, 30, 12, 0, 0)));
    const RunResult r = runCli({"shift", "--no-backup", "+1d", dir.file("c.mp4")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("2024:03:30 13:00:00\t2024:03:31 13:00:00"), std::string::npos) << r.out;
    EXPECT_TRUE(hasKey(runCli({"info", dir.file("c.mp4")}).out, "original", "2024:03:31 13:00:00"));
}

// The export of a project whose zone was set writes it into the copies' offsets; --set-mtime gives a
// copy its capture time on that zone.
TEST_F(ClipZones, ExportWritesTheSetZone) {
    ScopedZone machine("Asia/Tokyo");
    writeBytes(dir.file("src/a.jpg"), photoWith("2020:01:01 10:00:00", "+09:00"));
    const std::string project = dir.file("p.kvo");
    ASSERT_EQ(runCli({"add", project, dir.file("src/a.jpg")}).status, 0);
    ASSERT_EQ(runCli({"export", "--set-mtime", project, dir.file("out"), "t"}).status, 0);
    EXPECT_EQ(exiftoolTags(copy(0, ".JPG")), "+09:00\n+09:00\n+09:00\n2020:01:01 10:00:00\n");
    EXPECT_EQ(mtimeOf(copy(0, ".JPG")), civilSeconds(2020, 1, 1, 1, 0, 0));
    ASSERT_EQ(runCli({"zone", project, "+01:00"}).status, 0);
    ASSERT_EQ(runCli({"set-shift", project, "1", "-8h"}).status, 0);
    const RunResult r = runCli({"export", "--set-mtime", project, dir.file("again"), "t"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(exiftoolTags(dir.file("again/t0001.JPG")), "+01:00\n+01:00\n+01:00\n2020:01:01 02:00:00\n");
    EXPECT_EQ(mtimeOf(dir.file("again/t0001.JPG")), civilSeconds(2020, 1, 1, 1, 0, 0));
    EXPECT_EQ(readBytes(dir.file("src/a.jpg")), photoWith("2020:01:01 10:00:00", "+09:00"));
}

// Aligning on GPS time: the median of the set's clock errors (of an even count, the mean of the middle
// two, rounded), replacing the set's mask; entries of other sets and without GPS time play no part.
struct GpsCase {
    const char* name;
    std::vector<std::string> gps;  // per entry of set 1, "" for none
    const char* setMask;           // the set's mask before
    int photos;
    std::int64_t spread;
    const char* mask;
};

class AlignGps : public ::testing::TestWithParam<GpsCase> {};

TEST_P(AlignGps, MedianError) {
    const GpsCase& c = GetParam();
    Project s = projectWithDates({"2020:05:01 10:00:05", "2020:05:01 10:10:03", "2020:05:01 10:20:10",
                                  "2020:05:01 10:30:04", "2020:05:01 10:00:00"});
    s.ProjectTable[4].ProjectLine = formatListLine(5, "SET 02", " 2020:05:01 10:00:00", "other.jpg");
    applySetMask(s, 1, c.setMask);
    std::map<std::string, std::string> gps;
    for (std::size_t i = 0; i < c.gps.size(); ++i) gps[s.ProjectTable[i].ProjectPath] = c.gps[i];
    gps[s.ProjectTable[4].ProjectPath] = "2020:05:01 01:00:00";
    const GpsAlignment r = alignToGps(
        s, 1, [&](const ProjectEntry& e) { return gps[e.ProjectPath]; }, [](std::int64_t) { return 3600; });
    EXPECT_EQ(r.photos, c.photos);
    EXPECT_EQ(r.spread, c.spread);
    EXPECT_EQ(r.setMask, c.mask);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AlignGps,
    ::testing::Values(
        GpsCase{"OddCount", {"2020:05:01 09:00:00", "2020:05:01 09:10:00", "2020:05:01 09:20:00", ""},
                "+0000+00+00+00+00+01", 3, 7, "+0000+00+00+00+00-05"},
        GpsCase{"EvenCount",
                {"2020:05:01 09:00:01", "2020:05:01 09:10:00", "2020:05:01 09:20:00", "2020:05:01 09:30:00"},
                "+0000+00+00+00+00+00", 4, 7, "+0000+00+00+00+00-04"},
        // Errors of 4 and 3 seconds: 3.5 rounds to 4.
        GpsCase{"MeanOfTwoRounded", {"2020:05:01 09:00:01", "2020:05:01 09:10:00"}, "+0000+00+00+00+00+00", 2, 1,
                "+0000+00+00+00+00-04"},
        // The error is measured with the set's mask, and the new mask replaces it.
        GpsCase{"ReplacesTheSetsMask", {"2020:05:01 10:00:00"}, "+0000+00+00+01+00+00", 1, 0, "+0000+00+00+00+59+55"},
        GpsCase{"NoGps", {"", ""}, "+0000+00+00+00+00+00", 0, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Two real phone photos with GPS time on the trip's zone: 14:12:31 on +03:00 against 11:12:32 UTC, and
// 09:59:48 on +02:00 against 07:59:48 UTC: on +03:00 the second is an hour behind.
TEST(AlignGpsCli, RealPhotosOnTheTripZone) {
    if (samplesDir().empty()) GTEST_SKIP() << "samples folder absent";
    TempDir dir;
    const std::string project = dir.file("p.kvo");
    ASSERT_EQ(runCli({"add", project, samplesDir() + "/HMD_Nokia_8.3_5G.jpg"}).status, 0);
    ASSERT_EQ(runCli({"zone", project, "+03:00"}).status, 0);
    RunResult r = runCli({"align", "--gps", project, "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "+0000+00+00+00+00+01\t1 photos\tspread 0 s\n");
    EXPECT_TRUE(r.err.empty()) << r.err;
    EXPECT_NE(runCli({"show", project}).out.find("2022:08:14  |  14:12:32"), std::string::npos);

    ASSERT_EQ(runCli({"add", project, samplesDir() + "/formats/HTC_Desire.webp"}).status, 0);
    r = runCli({"align", "--gps", project, "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "+0000+00+00+00+30+01\t2 photos\tspread 3599 s\n");  // half an hour: the mean of -3599 and 0, from the mask before
    EXPECT_NE(r.err.find("spread"), std::string::npos) << r.err;  // over 120 s: warned, still applied
}

TEST(AlignGpsCli, NoGpsTimeChangesNothing) {
    TempDir dir;
    writeBytes(dir.file("a.jpg"), photoWith("2020:01:01 10:00:00", "+09:00"));
    const std::string project = dir.file("p.kvo");
    ASSERT_EQ(runCli({"add", project, dir.file("a.jpg")}).status, 0);
    const std::string before = readBytes(project);
    const RunResult r = runCli({"align", "--gps", project, "1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("GPS"), std::string::npos) << r.err;
    EXPECT_EQ(readBytes(project), before);
    EXPECT_EQ(runCli({"align", "--gps", project, "16"}).status, 2);
}

}  // namespace
}  // namespace kavelora

// kavelora-cli info and shift as whole processes, checked against exiftool where it is installed.
#include <gtest/gtest.h>

#include <sstream>

#include "metadata/timestamps.h"
#include "tests/support/jpeg_builder.h"
#include "tests/support/testutil.h"

namespace kavelora::test {
namespace {

// exiftool is looked for at this fixed path; tests that need it skip when it is absent.
const std::string Exiftool = "/usr/bin/exiftool";
const std::string OneHour = "+0000+00+00+01+00+00";

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream ss(text);
    std::string l;
    while (std::getline(ss, l)) out.push_back(l);
    return out;
}

// Splits a row at tabs, as exiftool -T prints it.
std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream ss(line);
    std::string c;
    while (std::getline(ss, c, '\t')) out.push_back(c);
    return out;
}

// The value of key in one line of info's JSON ("-" when absent); strings must be plain ASCII here.
std::string field(const std::string& json, const std::string& key) {
    const std::string k = "\"" + key + "\":";
    const auto at = json.find(k);
    if (at == std::string::npos) return "-";
    std::size_t from = at + k.size();
    // A quoted value runs to the next quote, with no escape handling; any other value runs to the
    // next comma or closing brace. For {"a":12,"b":"x"}, key a gives 12 and key b gives x.
    if (json[from] == '"') return json.substr(from + 1, json.find('"', from + 1) - from - 1);
    return json.substr(from, json.find_first_of(",}", from) - from);
}

// Drops trailing spaces and NULs from info's value before it is compared with exiftool's.
std::string rtrim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

// exiftool's Make, Model, both dates and pixel sizes, one tab-separated row per file ("-" for none).
std::vector<std::vector<std::string>> exiftoolRows(const std::vector<std::string>& files) {
    // -T prints one tab-separated row per file, and -f puts "-" for each missing tag, so every row
    // has six cells in this order.
    std::vector<std::string> argv{Exiftool, "-T", "-f", "-IFD0:Make", "-IFD0:Model", "-ExifIFD:DateTimeOriginal",
                                  "-ExifIFD:CreateDate", "-ExifIFD:ExifImageWidth", "-ExifIFD:ExifImageHeight"};
    argv.insert(argv.end(), files.begin(), files.end());
    std::vector<std::vector<std::string>> rows;
    for (const auto& l : lines(run(argv).out)) rows.push_back(cells(l));
    return rows;
}

// info agrees with exiftool on built images of every kind and on the camera samples, and each
// reported position holds the date.
TEST(CliInfo, AgreesWithExiftool) {
    if (!exists(Exiftool)) GTEST_SKIP() << "exiftool not installed";
    TempDir dir;
    std::vector<std::string> files;
    auto add = [&](const std::string& name, const std::string& bytes) {
        files.push_back(dir.file(name));
        writeBytes(files.back(), bytes);
    };
    // For each byte order the tags are built five ways. Four builds each turn one feature on and
    // back off: plain, JFIF, XMP first and a 2000-byte ICC profile first. The last is a JVC build
    // with no digitized date and pixelType 3.
    for (bool be : {false, true}) {
        const std::string o = be ? "mm" : "ii";
        ExifImage img;
        img.bigEndian = be;
        add(o + "-plain.jpg", buildJpeg(img).bytes);
        img.jfif = true;
        add(o + "-jfif.jpg", buildJpeg(img).bytes);
        img.jfif = false;
        img.xmpFirst = true;
        add(o + "-xmp.jpg", buildJpeg(img).bytes);
        img.xmpFirst = false;
        img.iccFirst = true;
        img.iccSize = 2000;
        add(o + "-icc.jpg", buildJpeg(img).bytes);
        img.iccFirst = false;
        img.make = "JVC";
        img.digitized.reset();
        img.pixelType = 3;
        add(o + "-inline-maker.jpg", buildJpeg(img).bytes);
    }
    ExifImage none;
    none.exif = false;
    add("no-exif.jpg", buildJpeg(none).bytes);
    add("image.png", pngBytes());
    // An empty file, a PNG and a JPEG without Exif must still each get a JSON line, with status 0.
    add("empty.jpg", "");
    const std::string samples = samplesDir();
    if (!samples.empty()) {
        for (const char* name : {"Canon_40D.jpg", "Kodak_CX7530.jpg", "HMD_Nokia_8.3_5G.jpg", "87_OSError.jpg",
                                 "no_exif.jpg", "landscape_2.jpg", "olympus-d320l.jpg", "kodak-dc240.jpg"})
            files.push_back(samples + "/" + name);
    }

    const RunResult info = runCli([&] { std::vector<std::string> a{"info"}; a.insert(a.end(), files.begin(), files.end()); return a; }());
    EXPECT_EQ(info.status, 0) << info.err;
    const auto json = lines(info.out);
    const auto tool = exiftoolRows(files);
    // JSON lines and exiftool rows line up with files by index, one each.
    ASSERT_EQ(json.size(), files.size());
    ASSERT_EQ(tool.size(), files.size());
    const char* keys[] = {"make", "model", "original", "digitized", "width", "height"};
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        EXPECT_EQ(field(json[i], "path"), files[i]);
        for (int k = 0; k < 6; ++k) {
            std::string expected = tool[i].at(k);
            if (k >= 4) expected = expected.substr(0, expected.find(' '));  // "100 0" for a count-2 SHORT
            EXPECT_EQ(rtrim(field(json[i], keys[k])), expected) << keys[k];
        }
        const std::string bytes = readBytes(files[i]);
        for (const char* date : {"original", "digitized"}) {
            const std::string pos = field(json[i], std::string(date) + "_pos");
            // A reported position must point at the 19 date bytes in the file itself.
            if (pos != "-") {
                EXPECT_EQ(bytes.substr(std::stoul(pos), 19), field(json[i], date));
            }
        }
        // jpeg is true exactly when the file starts with FF D8.
        EXPECT_EQ(field(json[i], "jpeg"), bytes.rfind("\xFF\xD8", 0) == 0 ? "true" : "false");
    }
}

TEST(CliInfo, ExactLineWithBytesAsCodePoints) {
    TempDir dir;
    ExifImage img;
    // E9 is a single byte. info prints each byte as the code point of its value, so the line holds
    // the two-byte UTF-8 form C3 A9.
    img.make = "Caf\xE9";
    // Without model and width, their keys must be missing from the line, while height stays.
    img.model.reset();
    img.width.reset();
    img.userComment = std::string("ASCII\0\0\0\"q\"\x01", 12);
    const BuiltJpeg j = buildJpeg(img);
    writeBytes(dir.file("a.jpg"), j.bytes);
    const RunResult r = runCli({"info", "--raw", dir.file("a.jpg")});
    EXPECT_EQ(r.status, 0);
    const std::string before(1, j.bytes[j.commentPos - 1]);
    EXPECT_EQ(r.out, "{\"path\":\"" + dir.file("a.jpg") + "\",\"jpeg\":true,\"type\":\"jpeg\",\"sidecars\":[],\"make\":\"Caf\xC3\xA9\",\"height\":\"3000\","
                     "\"original\":\"2009:07:15 10:20:30\",\"digitized\":\"2009:07:15 10:20:30\","
                     "\"original_pos\":" + std::to_string(j.originalPos) +
                     ",\"digitized_pos\":" + std::to_string(j.digitizedPos) + ",\"remark\":\"\\\"q\\\"\\u0001\",\"comment\":\"" +
                     (before[0] == '\0' ? std::string("\\u0000") : before) +
                     "ASCII\\u0000\\u0000\\u0000\\\"q\\\"\",\"comment_pos\":" + std::to_string(j.commentPos) + "}\n");
}

TEST(CliInfo, UnreadableFilesAreNamedAndTheRestRead) {
    TempDir dir;
    writeBytes(dir.file("a.jpg"), buildJpeg().bytes);
    const BuiltJpeg j = buildJpeg();
    // Cut seven bytes into the original date, inside the Exif segment.
    writeBytes(dir.file("cut.jpg"), j.bytes.substr(0, j.originalPos + 7));
    const RunResult r = runCli({"info", dir.file("missing.jpg"), dir.path(), dir.file("a.jpg"), dir.file("cut.jpg")});
    // The missing file and the folder make the status 1 and are named on stderr, while the two
    // files that can be read still get a line each.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(dir.file("missing.jpg")), std::string::npos);
    EXPECT_NE(r.err.find(dir.path()), std::string::npos);
    const auto out = lines(r.out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(field(out[0], "original"), "2009:07:15 10:20:30");
    // Cut short inside its Exif segment: a JPEG whose metadata is not taken.
    EXPECT_EQ(out[1], "{\"path\":\"" + dir.file("cut.jpg") + "\",\"jpeg\":true,\"type\":\"jpeg\",\"sidecars\":[]}");

    // info with no file is a usage error.
    EXPECT_EQ(runCli({"info"}).status, 2);
}

class CliShift : public testing::Test {
protected:
    TempDir dir;
    std::string photo = dir.file("p.jpg");
    // A digitized date half an hour before a new year makes a one-hour shift roll over day, month
    // and year.
    BuiltJpeg built = buildJpeg([] { ExifImage i; i.digitized = "2009:12:31 23:30:00"; return i; }());
    void SetUp() override { writeBytes(photo, built.bytes); }

    // Only the 38 date bytes may differ from the original.
    void expectOnlyDatesChanged(const std::string& original, const std::string& now, std::size_t dto, std::size_t dtd) {
        // Same size, and every byte outside the two 19-byte windows starting at dto and dtd equal
        // to the original.
        ASSERT_EQ(now.size(), original.size());
        for (std::size_t i = 0; i < now.size(); ++i) {
            const bool inDate = (i >= dto && i < dto + 19) || (i >= dtd && i < dtd + 19);
            if (!inDate) {
                ASSERT_EQ(now[i], original[i]) << "byte " << i;
            }
        }
    }
};

TEST_F(CliShift, OneHourLaterWithBackup) {
    const RunResult r = runCli({"shift", OneHour, photo});
    EXPECT_EQ(r.status, 0) << r.err;
    // stdout holds the path, then the old and new original date, tab-separated.
    EXPECT_EQ(r.out, photo + "\t2009:07:15 10:20:30\t2009:07:15 11:20:30\n");
    const std::string now = readBytes(photo);
    expectOnlyDatesChanged(built.bytes, now, built.originalPos, built.digitizedPos);
    // 2009:12:31 23:30:00 plus one hour gives 2010:01:01 00:30:00.
    EXPECT_EQ(now.substr(built.digitizedPos, 19), "2010:01:01 00:30:00");
    // The backup is the untouched original, byte for byte.
    EXPECT_EQ(readBytes(photo + ".old"), built.bytes);
    if (exists(Exiftool)) {
        EXPECT_EQ(run({Exiftool, "-s", "-s", "-s", "-DateTimeOriginal", "-CreateDate", photo}).out,
                  "2009:07:15 11:20:30\n2010:01:01 00:30:00\n");
    }
}

TEST_F(CliShift, NoBackupAndNegativeMask) {
    const RunResult r = runCli({"shift", "--no-backup", "-0001-01+00+00+00+00", photo});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(exists(photo + ".old"));
    // Minus one year and one month: 2009:07:15 becomes 2008:06:15, with the time unchanged.
    EXPECT_EQ(readBytes(photo).substr(built.originalPos, 19), "2008:06:15 10:20:30");
}

// A five-field mask, a phrase, no file, no arguments, and an option with nothing after it are all
// usage errors.
TEST_F(CliShift, UsageErrors) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"shift", "+0000+00+00+01+00", photo}, {"shift", "1 hour", photo}, {"shift", OneHour}, {"shift"},
             {"shift", "--no-backup"}}) {
        const RunResult r = runCli(args);
        EXPECT_EQ(r.status, 2) << args.size();
        EXPECT_FALSE(r.err.empty());
    }
    // The message for a bad mask shows the full one-hour mask as its example.
    EXPECT_NE(runCli({"shift", "+1", photo}).err.find("+0000+00+00+01+00+00"), std::string::npos);
    // None of the refused runs touched the photo or made a backup.
    EXPECT_EQ(readBytes(photo), built.bytes);
    EXPECT_FALSE(exists(photo + ".old"));
}

TEST_F(CliShift, UnwritableFileIsReportedOthersDone) {
    const std::string second = dir.file("q.jpg");
    writeBytes(second, built.bytes);
    // chattr +i makes the file immutable, so the write fails even as root. The test skips where
    // the attribute cannot be set.
    if (run({"/usr/bin/chattr", "+i", photo}).status != 0) GTEST_SKIP() << "chattr +i not possible here";
    const RunResult r = runCli({"shift", "--no-backup", OneHour, photo, dir.file("none.jpg"), second});
    // The attribute is cleared before any check, so the temporary folder can still be removed when
    // a check fails.
    run({"/usr/bin/chattr", "-i", photo});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(photo), std::string::npos);
    EXPECT_NE(r.err.find(dir.file("none.jpg")), std::string::npos);
    // The immutable and the missing file are reported with status 1, yet the third file is still
    // shifted.
    EXPECT_EQ(readBytes(photo), built.bytes);
    EXPECT_EQ(readBytes(second).substr(built.originalPos, 19), "2009:07:15 11:20:30");
}

TEST_F(CliShift, FilesWithoutDatesAreLeftAlone) {
    writeBytes(dir.file("x.png"), pngBytes());
    ExifImage img;
    img.original.reset();
    img.digitized.reset();
    writeBytes(dir.file("nodate.jpg"), buildJpeg(img).bytes);
    const RunResult r = runCli({"shift", OneHour, dir.file("x.png"), dir.file("nodate.jpg")});
    // Nothing in the run had a date to move: each file is named, and the run fails.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(dir.file("x.png") + ": no date, not shifted"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(dir.file("nodate.jpg") + ": no date, not shifted"), std::string::npos) << r.err;
    EXPECT_FALSE(exists(dir.file("x.png.old")));
    EXPECT_FALSE(exists(dir.file("nodate.jpg.old")));

    // Dates a camera left unknown are not turned into invented ones; a real one beside them moves.
    img.original = "    :  :     :  :  ";
    img.digitized = "0000:00:00 00:00:00";
    const std::string unknown = buildJpeg(img).bytes;
    writeBytes(dir.file("unknown.jpg"), unknown);
    img.digitized = "2009:07:15 10:20:30";
    const BuiltJpeg half = buildJpeg(img);
    writeBytes(dir.file("half.jpg"), half.bytes);
    // unknown.jpg must keep every byte, and stderr must say "not a timestamp".
    const RunResult u = runCli({"shift", "--no-backup", OneHour, dir.file("unknown.jpg"), dir.file("half.jpg")});
    // Status 0 because half.jpg still had a real date to move, and only that date changed.
    EXPECT_EQ(u.status, 0);
    EXPECT_EQ(readBytes(dir.file("unknown.jpg")), unknown);
    EXPECT_NE(u.err.find("not a timestamp"), std::string::npos);
    const std::string now = readBytes(dir.file("half.jpg"));
    EXPECT_EQ(now.substr(half.originalPos, 19), "    :  :     :  :  ");
    EXPECT_EQ(now.substr(half.digitizedPos, 19), "2009:07:15 11:20:30");
}

// Copies of every camera sample with dates: exiftool reads both dates one hour later, and nothing but
// the date bytes changed.
TEST(CliShiftSamples, OneHourLaterEverywhere) {
    const std::string samples = samplesDir();
    // Needs both the samples and exiftool; skips otherwise.
    if (samples.empty()) GTEST_SKIP() << "samples folder absent";
    if (!exists(Exiftool)) GTEST_SKIP() << "exiftool not installed";
    TempDir dir;
    std::vector<std::string> copies;
    for (const char* name : {"Canon_40D.jpg", "Kodak_CX7530.jpg", "Fujifilm_FinePix_E500.jpg", "HMD_Nokia_8.3_5G.jpg",
                             "87_OSError.jpg", "kodak-dc240.jpg", "Nikon_D70.jpg", "Olympus_C8080WZ.jpg"}) {
        copies.push_back(dir.file(name));
        writeBytes(copies.back(), readBytes(samples + "/" + name));
    }
    const auto before = exiftoolRows(copies);
    std::vector<std::string> args{"shift", OneHour};
    args.insert(args.end(), copies.begin(), copies.end());
    const RunResult r = runCli(args);
    EXPECT_EQ(r.status, 0) << r.err;
    const auto after = exiftoolRows(copies);
    ASSERT_EQ(before.size(), copies.size());
    ASSERT_EQ(after.size(), copies.size());
    for (std::size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE(copies[i]);
        // Cells 2 and 3 are DateTimeOriginal and CreateDate. A date exiftool did not find before
        // must still be missing after.
        for (int k : {2, 3}) {
            if (before[i][k] == "-") {
                EXPECT_EQ(after[i][k], "-");
            } else {
                EXPECT_EQ(after[i][k], applyShift(before[i][k], OneHour));
            }
        }
        const std::string old = readBytes(copies[i] + ".old"), now = readBytes(copies[i]);
        ASSERT_EQ(old.size(), now.size());
        int changed = 0;
        for (std::size_t b = 0; b < now.size(); ++b) changed += now[b] != old[b];
        // Two 19-byte dates allow at most 38 changed bytes, and at least one must change.
        EXPECT_LE(changed, 38);
        EXPECT_GT(changed, 0);
    }
}

}  // namespace
}  // namespace kavelora::test

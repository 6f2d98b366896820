// kavelora-cli's project verbs: add, sort, set-shift, show and export, through the program itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "metadata/exif_reader.h"
#include "project/project_file.h"
#include "tests/project/project_fixture.h"

namespace kavelora {
namespace {

using namespace kavelora::test;
namespace fs = std::filesystem;

// Prefixes the text with its length as two bytes, high byte first: "a.jpg" becomes 0x00 0x05 then
// the five letters. The length must fit in 16 bits.
std::string field(const std::string& text) {
    return std::string{static_cast<char>(text.size() >> 8), static_cast<char>(text.size() & 0xFF)} + text;
}

// Records a non-fatal failure naming the path when the load is not Complete, but still returns
// what was read, so the caller's later checks still run.
Project loaded(const std::string& path) {
    Project s;
    EXPECT_EQ(loadProjectFile(s, path), ProjectLoadStatus::Complete) << path;
    return s;
}

// Each test gets a fresh TempDir. The project path is only a name in it, and no file exists until
// a verb writes one.
class Cli : public ::testing::Test {
protected:
    // An empty date writes a photo without a capture time; the test add uses one for b.jpg.
    std::string photo(const std::string& name, const std::string& date) {
        writePhoto(dir.file(name), date);
        return dir.file(name);
    }
    // Declared before project because project's initializer calls dir.file; swapping the two would
    // use dir before it is built.
    TempDir dir;
    std::string project = dir.file("p.kvo");
};

TEST_F(Cli, AddWritesTheProjectFileByteForByte) {
    const std::string a = photo("a.jpg", "2011:09:24 15:11:15");
    const std::string b = photo("b.jpg", "");
    auto r = runCli({"add", project, "--set", "3", a, b});
    ASSERT_EQ(r.status, 0) << r.err;

    // The expected file is "KVO01", then the 15 set masks, two further bytes, then five fields per
    // entry: list line, path, stored date, mask and remark. An entry's date field starts with one
    // NUL byte. A photo without a date shows zeros in its line and stores ZeroStoredTimestamp.
    std::string want = "KVO01";
    for (int n = 1; n <= 15; ++n) want += field(BlankMask);
    want += std::string("\x00\x01", 2);
    want += field(" 0001  |  SET 03  |  2011:09:24  |  15:11:15  |  a.jpg" + std::string(25, ' ')) + field(a) +
            field(std::string(1, '\0') + "2011:09:24 15:11:15") + field(BlankMask) + field("");
    want += field(" 0002  |  SET 03  |  0000:00:00  |  00:00:00  |  b.jpg" + std::string(25, ' ')) + field(b) +
            field(ZeroStoredTimestamp) + field(BlankMask) + field("");
    const std::string got = readBytes(project);
    EXPECT_EQ(got, want);

    // Adding again continues the numbering; the default set is 1.
    r = runCli({"add", project, a});
    ASSERT_EQ(r.status, 0) << r.err;
    const Project s = loaded(project);
    ASSERT_EQ(s.EntryCount(), 3);
    // The first 16 characters are the number and set columns: 5 for " 0003", 5 for the separator
    // and 6 for "SET 01".
    EXPECT_EQ(s.ProjectTable[2].ProjectLine.substr(0, 16), " 0003  |  SET 01");
}

TEST_F(Cli, UsageErrorsAndForeignFilesChangeNothing) {
    const std::string a = photo("a.jpg", "2011:09:24 15:11:15");
    // Every case is a usage error with status 2: no photos, set 16 (only 15 exist), --set without
    // a value, an unknown option, sort or show without a project, a mask with five parts, set 0,
    // and export without a prefix. None of them may create the project file.
    const std::vector<std::vector<std::string>> usage = {
        {"add", project},  {"add", project, "--set", "16", a}, {"add", project, "--set"}, {"add", project, "--x", a},
        {"sort"},          {"set-shift", project, "3", "+0000+00+00+01+00"}, {"set-shift", project, "0", "+0000+00+00+01+00+00"},
        {"show"},          {"export", project, dir.path()}};
    for (const auto& args : usage) {
        const auto r = runCli(args);
        EXPECT_EQ(r.status, 2) << args[0] << " " << args.size();
        EXPECT_FALSE(r.err.empty());
    }
    EXPECT_FALSE(exists(project));

    // A photo given as the project is not loaded as one and not overwritten.
    const std::string jpeg = readBytes(a);
    for (const auto& args : std::vector<std::vector<std::string>>{{"add", a, a}, {"sort", a}, {"show", a}}) {
        const auto r = runCli(args);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_NE(r.err.find("not a project"), std::string::npos) << r.err;
    }
    EXPECT_EQ(readBytes(a), jpeg);
    // show on a file that is not a project fails, yet still prints the default header: 15 blank
    // masks, a zone, and "machine" as its source.
    const auto shown = runCli({"show", a});
    const std::string sets = "{\"sets\":[" + [] {
        std::string m;
        for (int n = 1; n <= 15; ++n) m += std::string(n > 1 ? "," : "") + "\"" + BlankMask + "\"";
        return m;
    }() + "],\"zone\":";
    EXPECT_EQ(shown.out.substr(0, sets.size()), sets);
    const std::string source = ",\"zone_source\":\"machine\"}\n";
    // std::min keeps substr in range when the output is shorter than the expected tail.
    EXPECT_EQ(shown.out.substr(shown.out.size() - std::min(shown.out.size(), source.size())), source);

    // A missing photo is named; the others are added.
    const auto r = runCli({"add", project, dir.file("gone.jpg"), a});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("gone.jpg"), std::string::npos);
    EXPECT_EQ(loaded(project).EntryCount(), 1);
}

TEST_F(Cli, ShowPrintsSetsThenEntries) {
    std::string bytes = "KVO01";
    for (int n = 1; n <= 15; ++n) bytes += field(n == 2 ? "+0000+00+00+01+00+00" : BlankMask);
    bytes += std::string(2, '\0');
    // The hand-built entry has quotes in its name and path, and its remark ends in the single byte
    // 0xE9.
    bytes += field(" 0001  |  SET 02  |  2011:09:24  |  15:11:15  |  \"q\".jpg") + field("/p/\"q\".jpg") +
             field(std::string(1, '\0') + "2011:09:24 15:11:15") + field("-0000+00+00+00+00+01") + field("r\xE9");
    writeBytes(project, bytes);
    const auto r = runCli({"show", project});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto firstEnd = r.out.find('\n');
    EXPECT_NE(r.out.substr(0, firstEnd).find("\"+0000+00+00+01+00+00\""), std::string::npos);
    EXPECT_EQ(r.out.substr(firstEnd + 1),
              "{\"line\":\" 0001  |  SET 02  |  2011:09:24  |  15:11:15  |  \\\"q\\\".jpg\",\"path\":\"/p/\\\"q\\\".jpg\","
              "\"date\":\"\\u00002011:09:24 15:11:15\",\"mask\":\"-0000+00+00+00+00+01\",\"remark\":\"r\xC3\xA9\"}\n");

    // A damaged file shows what is whole and says so.
    writeBytes(project, bytes.substr(0, bytes.size() - 3));
    const auto cut = runCli({"show", project});
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(std::count(cut.out.begin(), cut.out.end(), '\n'), 1);
    EXPECT_NE(cut.err.find("damaged"), std::string::npos);
}

TEST_F(Cli, SortAndSetShift) {
    std::vector<std::string> dates = {"2011:09:24 15:11:15", "2010:01:01 00:00:00", "2011:09:24 15:11:15",
                                      "2009:05:05 05:05:05", "2010:01:01 00:00:00"};
    std::vector<std::string> args = {"add", project};
    for (std::size_t i = 0; i < dates.size(); ++i) args.push_back(photo("f" + std::to_string(i) + ".jpg", dates[i]));
    ASSERT_EQ(runCli(args).status, 0);
    ASSERT_EQ(runCli({"add", project, "--set", "2", photo("late.jpg", "2008:01:01 00:00:00")}).status, 0);

    // Set 2's photo moves two years on: from 2008 to 2010, after the two 2010 entries of set 1.
    auto r = runCli({"set-shift", project, "2", "+0002+00+00+00+00+00"});
    ASSERT_EQ(r.status, 0) << r.err;
    Project s = loaded(project);
    EXPECT_EQ(s.SetShift[2], "+0002+00+00+00+00+00");
    // Characters 21 to 30 of the list line are the date column, which shows the shifted date.
    // ProjectDate, past its first byte, keeps the photo's own 2008 time.
    EXPECT_EQ(s.ProjectTable[5].ProjectLine.substr(21, 10), "2010:01:01");
    EXPECT_EQ(s.ProjectTable[5].ProjectDate.substr(1), "2008:01:01 00:00:00");

    // The expected order is computed from the table before sorting. After the sort, late.jpg lands
    // at index 3, behind 2009 and both 2010 entries of set 1.
    const auto want = exchangeSorted(s.ProjectTable);
    r = runCli({"sort", project});
    ASSERT_EQ(r.status, 0) << r.err;
    s = loaded(project);
    expectSameEntries(s.ProjectTable, want);
    expectInvariants(s);
    EXPECT_EQ(s.ProjectTable[3].ProjectPath, dir.file("late.jpg"));
}

// add keeps the order given, so b, a and c become numbers 1, 2 and 3, and Trip0002 is a.jpg. The
// set-1 shift of 30 seconds turns 01:01:01 into 01:01:31.
TEST_F(Cli, ExportIntoAFolderTextWithTrailingSlash) {
    ASSERT_EQ(runCli({"add", project, photo("b.jpg", "2002:02:02 02:02:02"), photo("a.jpg", "2001:01:01 01:01:01"),
                      photo("c.jpg", "2003:03:03 03:03:03")})
                  .status,
              0);
    ASSERT_EQ(runCli({"set-shift", project, "1", "+0000+00+00+00+00+30"}).status, 0);
    const std::string before = readBytes(dir.file("a.jpg"));
    fs::remove(dir.file("c.jpg"));

    // With c.jpg gone, export returns 1 and names it. The other copies are still written and the
    // source is left as it was.
    const auto r = runCli({"export", project, dir.file("out/"), "Trip"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(dir.file("c.jpg")), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('#'), std::string::npos);  // no progress bar when stderr is no terminal
    const PhotoMetadata w = readExif(dir.file("out/Trip0002.JPG"));
    EXPECT_EQ(w.fields.DateTimeOriginal.substr(1), "2001:01:01 01:01:31");
    EXPECT_EQ(w.fields.DateTimeDigitized.substr(1), "2001:01:01 01:01:31");
    EXPECT_TRUE(exists(dir.file("out/Trip0001.JPG")));
    EXPECT_FALSE(exists(dir.file("out/Trip0003.JPG")));
    EXPECT_EQ(readBytes(dir.file("a.jpg")), before);

    // A target whose parent folders are missing fails, and nothing is created.
    const auto noFolder = runCli({"export", project, dir.file("x/y/z"), "Trip"});
    EXPECT_EQ(noFolder.status, 1);
    EXPECT_FALSE(exists(dir.file("x")));
}

}  // namespace
}  // namespace kavelora

namespace kavelora {
namespace {

using namespace kavelora::test;

// A name given relative to the current folder is stored as an absolute path, so the project works from
// any folder: the export, run elsewhere, finds the photo.
TEST(CliProjectPaths, AddStoresAbsolutePaths) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("photos"));
    writePhoto(dir.file("photos/a.jpg"), "2001:01:01 01:01:01");
    const std::string project = dir.file("trip.kvo");
    // env -C runs the program inside photos, so "a.jpg" is relative to that folder.
    const RunResult add = run({"/usr/bin/env", "-C", dir.file("photos"), KAVELORA_CLI, "add", project, "a.jpg"});
    ASSERT_EQ(add.status, 0) << add.err;
    Project p;
    ASSERT_EQ(loadProjectFile(p, project), ProjectLoadStatus::Complete);
    ASSERT_EQ(p.EntryCount(), 1);
    EXPECT_EQ(p.ProjectTable[0].ProjectPath, dir.file("photos/a.jpg"));
    const RunResult exported = runCli({"export", project, dir.file("out"), "T"});
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_TRUE(exists(dir.file("out/T0001.JPG")));
}

}  // namespace
}  // namespace kavelora

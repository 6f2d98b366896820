// kavelora-cli restore, align and the dry runs, as whole processes.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <map>
#include <sstream>

#include "tests/support/jpeg_builder.h"
#include "tests/support/testutil.h"

namespace kavelora::test {
namespace {

// A composed mask of six signed fields, year to second; this one moves a date by one hour.
const std::string OneHour = "+0000+00+00+01+00+00";

// Both dates of the built photo get the same text.
void writePhoto(const std::string& path, const std::string& original) {
    ExifImage img;
    img.original = original;
    img.digitized = original;
    writeBytes(path, buildJpeg(img).bytes);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream ss(text);
    std::string l;
    while (std::getline(ss, l)) out.push_back(l);
    return out;
}

// Every file of a folder tree: name -> bytes, mode and modification time to the nanosecond.
using Snapshot = std::map<std::string, std::string>;
// Walks the tree depth first. lstat keeps symbolic links from being followed. A folder's own entry
// holds only its mode and time; its files are added under the folder name as prefix.
void snapshotInto(const std::string& folder, const std::string& prefix, Snapshot& out) {
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        struct stat st {};
        ::lstat(path.c_str(), &st);
        // Mode, seconds and nanoseconds are part of the value, so a run that keeps the bytes but
        // changes a time or mode still makes two snapshots differ.
        out[prefix + name] = std::to_string(st.st_mode) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                             std::to_string(st.st_mtim.tv_nsec) + " " + (S_ISDIR(st.st_mode) ? "" : readBytes(path));
        if (S_ISDIR(st.st_mode)) snapshotInto(path, prefix + name + "/", out);
    }
    ::closedir(d);
}
Snapshot snapshot(const std::string& folder) {
    Snapshot s;
    snapshotInto(folder, "", s);
    return s;
}

// Gives a file a modification time with a nanosecond part, so a copy of whole seconds shows.
void setMtime(const std::string& path, long sec, long nsec) {
    // Access and modification time are both set to the same value.
    const timespec times[2] = {{sec, nsec}, {sec, nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

timespec mtimeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mtim;
}

// The date column ("YYYY:MM:DD HH:MM:SS") of each project line as `show` prints it.
std::vector<std::string> shownTimes(const std::string& project) {
    std::vector<std::string> out;
    for (const std::string& l : lines(runCli({"show", project}).out)) {
        const auto at = l.find("\"line\":\"");
        if (at == std::string::npos) continue;
        // Takes the 79 characters after the "line" key; the date sits at offset 21 and the time at
        // offset 36 of that text.
        const std::string line = l.substr(at + 8, 79);
        out.push_back(line.substr(21, 10) + " " + line.substr(36, 8));
    }
    return out;
}

// A project of two cameras: set 1 right, set 2 an hour and a bit behind and losing a minute.
struct TwoCameras {
    TempDir dir;
    std::string project = dir.file("trip.kvo");
    TwoCameras() {
        // Camera 2 is 1:01:30 behind on the 1st (10:00:00 against 08:58:30) and 1:02:30 behind on
        // the 22nd (10:00:00 against 08:57:30). b2 lies between them, on the 11th.
        const char* set1[] = {"2021:07:01 10:00:00", "2021:07:22 10:00:00"};
        const char* set2[] = {"2021:07:01 08:58:30", "2021:07:22 08:57:30", "2021:07:11 12:00:00"};
        std::vector<std::string> a{"add", project, "--set", "1"}, b{"add", project, "--set", "2"};
        for (int i = 0; i < 2; ++i) {
            writePhoto(dir.file("a" + std::to_string(i) + ".jpg"), set1[i]);
            a.push_back(dir.file("a" + std::to_string(i) + ".jpg"));
        }
        for (int i = 0; i < 3; ++i) {
            writePhoto(dir.file("b" + std::to_string(i) + ".jpg"), set2[i]);
            b.push_back(dir.file("b" + std::to_string(i) + ".jpg"));
        }
        EXPECT_EQ(runCli(a).status, 0);
        EXPECT_EQ(runCli(b).status, 0);
        // Lines: 1 a0, 2 a1, 3 b0, 4 b1, 5 b2.
    }
};

TEST(CliAlign, OnePairPrintsTheMaskAndTheLinesAgree) {
    TwoCameras t;
    const RunResult r = runCli({"align", t.project, "1", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "+0000+00+00+01+01+30\n");
    const auto times = shownTimes(t.project);
    ASSERT_EQ(times.size(), 5u);
    EXPECT_EQ(times[2], times[0]);
    EXPECT_EQ(times[4], "2021:07:11 13:01:30");
}

TEST(CliAlign, TwoPairsCorrectTheDrift) {
    TwoCameras t;
    const RunResult r = runCli({"align", t.project, "1", "3", "2", "4"});
    ASSERT_EQ(r.status, 0) << r.err;
    // With two pairs the offset at the first pair is still 1:01:30, and both pair lines then equal
    // their partners.
    EXPECT_EQ(lines(r.out).at(0), "+0000+00+00+01+01+30");
    EXPECT_NE(r.out.find("0 own masks replaced"), std::string::npos) << r.out;
    const auto times = shownTimes(t.project);
    EXPECT_EQ(times[2], times[0]);
    EXPECT_EQ(times[3], times[1]);
    // 10 d 3:01:30 into the 21 d less a minute between the pairs: 60 s * 874890 / 1814340 = 28.9 s -> 29 s.
    EXPECT_EQ(times[4], "2021:07:11 13:01:59");
}

TEST(CliAlign, RefusedPairsExitTwoAndChangeNothing) {
    TwoCameras t;
    const std::string before = readBytes(t.project);
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"1", "2"}, {"1", "6"}, {"0", "3"}, {"x", "3"}, {"1", "3", "2"}, {"1", "3", "1", "3"}, {"1", "3", "3", "2"}}) {
        std::vector<std::string> argv{"align", t.project};
        argv.insert(argv.end(), args.begin(), args.end());
        const RunResult r = runCli(argv);
        EXPECT_EQ(r.status, 2) << args[0] << " " << args[1];
        EXPECT_FALSE(r.err.empty());
    }
    // Compared after all seven runs, so no refused run may have written to the project.
    EXPECT_EQ(readBytes(t.project), before);
}

TEST(CliShift, KeepMtimeKeepsTheTimeToTheNanosecondAndTheBackupTakesItToo) {
    TempDir dir;
    const std::string a = dir.file("a.jpg");
    writePhoto(a, "2011:09:24 15:11:15");
    // A mode other than the default and a time with nanoseconds show whether the write and the
    // backup carry them over.
    ASSERT_EQ(::chmod(a.c_str(), 0640), 0);
    setMtime(a, 1300000000, 123456789);
    const std::string before = readBytes(a);

    ASSERT_EQ(runCli({"shift", "--keep-mtime", OneHour, a}).status, 0);
    EXPECT_NE(readBytes(a), before);
    EXPECT_EQ(mtimeOf(a).tv_sec, 1300000000);
    EXPECT_EQ(mtimeOf(a).tv_nsec, 123456789);

    // The backup has the photo's bits and time, so a restore gives the file back as it was.
    struct stat st {};
    ASSERT_EQ(::stat((a + ".old").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1300000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
    ASSERT_EQ(runCli({"shift", OneHour, a}).status, 0);  // without the option the time moves on; the new
    // backup takes the kept time along
    EXPECT_NE(mtimeOf(a).tv_sec, 1300000000);
    // Restoring from the second backup brings back the mode and the nanosecond time kept by the
    // first shift.
    ASSERT_EQ(runCli({"restore", a}).status, 0);
    ASSERT_EQ(::stat(a.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
}

TEST(CliDryRun, WritesNothingAndTellsWhatWouldChange) {
    TwoCameras t;
    const std::string out = t.dir.file("out");
    // The whole folder, project and photos included, is captured before the four dry runs and
    // compared after them.
    const Snapshot before = snapshot(t.dir.path());

    RunResult r = runCli({"shift", "--dry-run", OneHour, t.dir.file("a0.jpg"), t.dir.file("b0.jpg")});
    EXPECT_EQ(r.status, 0) << r.err;
    // One line per photo: path, old date and new date, separated by tabs.
    EXPECT_EQ(r.out, t.dir.file("a0.jpg") + "\t2021:07:01 10:00:00\t2021:07:01 11:00:00\n" + t.dir.file("b0.jpg") +
                         "\t2021:07:01 08:58:30\t2021:07:01 09:58:30\n");

    r = runCli({"set-shift", "--dry-run", t.project, "2", OneHour});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines(r.out).size(), 4u) << r.out;  // the mask and three lines
    EXPECT_NE(r.out.find("2021:07:11 12:00:00\t2021:07:11 13:00:00"), std::string::npos) << r.out;

    r = runCli({"align", "--dry-run", t.project, "1", "3", "2", "4"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("+0000+00+00+01+01+30"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("2021:07:11 12:00:00\t2021:07:11 13:01:59"), std::string::npos) << r.out;

    r = runCli({"export", "--dry-run", t.project, out, "Trip"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Five lines for the five photos, one naming Trip0003.JPG in a target folder that must still
    // not exist.
    EXPECT_EQ(lines(r.out).size(), 5u) << r.out;
    EXPECT_NE(r.out.find(out + "/Trip0003.JPG"), std::string::npos) << r.out;

    EXPECT_EQ(snapshot(t.dir.path()), before);
}

TEST(CliRestore, UndoesTheLastShiftAndConsumesTheBackup) {
    TempDir dir;
    const std::string a = dir.file("a.jpg"), b = dir.file("b.jpg");
    writePhoto(a, "2011:09:24 15:11:15");
    const std::string before = readBytes(a);
    ASSERT_EQ(runCli({"shift", OneHour, a}).status, 0);
    ASSERT_NE(readBytes(a), before);
    writePhoto(b, "2011:09:24 15:11:15");  // never saved: no backup

    const RunResult r = runCli({"restore", b, a});
    // A file with no backup makes the run exit 1 and is named by its .old path. a is still
    // restored, and its backup is gone afterwards.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(b + ".old"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, a + "\trestored from\t" + a + ".old\n");
    EXPECT_EQ(readBytes(a), before);
    EXPECT_FALSE(exists(a + ".old"));
    // restore with no file is a usage error.
    EXPECT_EQ(runCli({"restore"}).status, 2);
}

}  // namespace
}  // namespace kavelora::test

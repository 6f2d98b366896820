// The command-line tool run the way scripts, impatient users and crashes run it: two runs at once, one
// file under two names, kill -9 and Ctrl+C in the middle, another user's photo, a full stdout, dates
// that are no dates, and options in every place. Whatever happens, no photo is lost or torn, and no
// failure is reported as success.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "metadata/exif_reader.h"
#include "metadata/timestamps.h"
#include "metadata/write_intent.h"
#include "tests/robustness/faults.h"
#include "tests/support/container_builder.h"
#include "tests/support/jpeg_builder.h"
#include "tests/support/testutil.h"

using namespace kavelora;
using namespace kavelora::test;

namespace {

const std::string Original = "2009:07:15 10:20:30";
const std::string OneHourLater = "2009:07:15 11:20:30";
const std::string TwoHoursLater = "2009:07:15 12:20:30";

std::string photoBytes(const std::string& original = Original, const std::string& digitized = Original,
                       std::size_t padding = 0) {
    ExifImage image;
    if (padding > 0) {
        image.iccFirst = true;  // a larger photo: its backup copy takes a while
        image.iccSize = padding;
    }
    image.original = original;
    image.digitized = digitized;
    return buildJpeg(image).bytes;
}

std::string last19(const std::string& s) { return s.size() > 19 ? s.substr(s.size() - 19) : s; }

std::pair<std::string, std::string> datesOf(const std::string& path) {
    const PhotoMetadata m = readExif(path);
    return {last19(m.fields.DateTimeOriginal), last19(m.fields.DateTimeDigitized)};
}

int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::vector<std::string> leftovers(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.find(".tmp-") != std::string::npos || name.find("intent") != std::string::npos) out.push_back(name);
    }
    return out;
}

// A running kavelora-cli whose stdout and stderr go to files.
struct Child {
    pid_t pid = -1;
    std::string outPath, errPath;
};

Child startCli(const std::vector<std::string>& args, const std::string& outPath, const std::string& errPath) {
    Child c{-1, outPath, errPath};
    std::fflush(nullptr);
    c.pid = ::fork();
    if (c.pid == 0) {
        const int o = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(o, 1);
        ::dup2(e, 2);
        std::vector<char*> argv{const_cast<char*>(KAVELORA_CLI)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return c;
}

int waitFor(const Child& c) {
    int status = 0;
    ::waitpid(c.pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs kavelora-cli through the shell, for redirections.
RunResult runShell(const std::string& line) { return run({"/bin/sh", "-c", line}); }

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// Runs kavelora-cli as the unprivileged user nobody.
RunResult runCliAsNobody(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", KAVELORA_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv);
}

// Files p00.jpg ... in folder, each a fresh photo with both dates at Original.
std::vector<std::string> makePhotos(const std::string& folder, int n, std::size_t padding = 0) {
    ::mkdir(folder.c_str(), 0755);
    std::vector<std::string> files;
    const std::string bytes = photoBytes(Original, Original, padding);
    for (int i = 0; i < n; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/p%03d.jpg", i);
        files.push_back(folder + name);
        writeBytes(files.back(), bytes);
    }
    return files;
}

}  // namespace

// Two runs at once over the same files: each file moves once for every run that names it as done, and
// a file moved once keeps its original in the ".old". A run that cannot have a file names it as busy.
TEST(ConcurrentRuns, EachFileMovesOnceForEveryRunThatNamesItDone) {
    TempDir dir;
    for (int trial = 0; trial < 6; ++trial) {
        const auto files = makePhotos(dir.file("t" + std::to_string(trial)), 40, 60000);
        std::vector<std::string> args{"shift", "+1h"};
        args.insert(args.end(), files.begin(), files.end());
        const Child a = startCli(args, dir.file("a.out"), dir.file("a.err"));
        const Child b = startCli(args, dir.file("b.out"), dir.file("b.err"));
        const int sa = waitFor(a), sb = waitFor(b);
        const std::string outs = readBytes(dir.file("a.out")) + readBytes(dir.file("b.out"));
        const std::string errs = readBytes(dir.file("a.err")) + readBytes(dir.file("b.err"));
        for (const auto& f : files) {
            const int done = countOf(outs, f + "\t");
            const auto [original, digitized] = datesOf(f);
            SCOPED_TRACE(f + " trial " + std::to_string(trial) + "\n" + errs);
            EXPECT_EQ(original, digitized);
            EXPECT_EQ(original, done == 2 ? TwoHoursLater : done == 1 ? OneHourLater : Original);
            if (done == 1) {
                EXPECT_EQ(datesOf(f + ".old").first, Original);
                EXPECT_NE(errs.find(f), std::string::npos);  // the other run named it
            }
        }
        EXPECT_TRUE(sa == 0 || sa == 1);
        EXPECT_TRUE(sb == 0 || sb == 1);
    }
}

// A file another Kavelora process holds locked is waited for, then named as busy; it is not written.
TEST(ConcurrentRuns, ALockedPhotoIsNamedBusyAndLeftAlone) {
    TempDir dir;
    const std::string photo = dir.file("a.jpg");
    writeBytes(photo, photoBytes());
    const int fd = ::open(photo.c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
    const RunResult r = runCli({"shift", "+1h", photo});
    ::close(fd);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("busy"), std::string::npos) << r.err;
    EXPECT_EQ(datesOf(photo).first, Original);
    EXPECT_FALSE(exists(photo + ".old"));
}

// One run touches a file once, whatever names it is given under.
TEST(OneFileOnce, TheSameFileUnderSeveralNamesMovesOnce) {
    TempDir dir;
    const std::string photo = dir.file("a.jpg"), hard = dir.file("b.jpg"), soft = dir.file("c.jpg");
    writeBytes(photo, photoBytes());
    ASSERT_EQ(::link(photo.c_str(), hard.c_str()), 0);
    ASSERT_EQ(::symlink("a.jpg", soft.c_str()), 0);
    const RunResult r = runCli({"shift", "+1h", photo, photo, hard, soft, dir.path() + "/./a.jpg"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(datesOf(photo).first, OneHourLater);
    EXPECT_EQ(datesOf(photo + ".old").first, Original);
    EXPECT_EQ(countOf(r.out, "\t"), 2);  // one line
}

// kill -9 at any moment: every file ends wholly old or wholly new, and no temporary or record is left
// once the next command has opened the folder's files.
TEST(Interrupted, KillNineLeavesEveryFileWholeAndNoTemporary) {
    TempDir dir;
    std::mt19937 random(4711);
    int torn = 0;
    // Every other run makes no backups, so that more kills fall between a batch's record and its
    // last patch; each falls anywhere within the time a whole run of its kind takes on this machine.
    auto argsFor = [](int trial, const std::vector<std::string>& files) {
        std::vector<std::string> args{"shift", "+1h"};
        if (trial % 2) args.insert(args.begin() + 1, "--no-backup");
        args.insert(args.end(), files.begin(), files.end());
        return args;
    };
    int runMicros[2];
    for (int kind = 0; kind < 2; ++kind) {
        const auto files = makePhotos(dir.file("whole" + std::to_string(kind)), 60, 60000);
        const auto start = std::chrono::steady_clock::now();
        waitFor(startCli(argsFor(kind, files), dir.file("k.out"), dir.file("k.err")));
        runMicros[kind] = std::max<int>(2000, static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                  std::chrono::steady_clock::now() - start).count()));
    }
    for (int trial = 0; trial < 12; ++trial) {
        const std::string folder = dir.file("k" + std::to_string(trial));
        const auto files = makePhotos(folder, 60, 60000);
        const Child c = startCli(argsFor(trial, files), dir.file("k.out"), dir.file("k.err"));
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(1000, runMicros[trial % 2])(random)));
        ::kill(c.pid, SIGKILL);
        waitFor(c);
        std::vector<std::string> info{"info"};
        info.insert(info.end(), files.begin(), files.end());
        const RunResult r = runCli(info);  // finishes what was interrupted
        for (const auto& f : files) {
            const std::string bytes = readBytes(f);
            const auto [o, d] = datesOf(f);
            if (o != d) ++torn;
            EXPECT_TRUE(o == Original || o == OneHourLater) << o;
        }
        EXPECT_EQ(leftovers(folder), std::vector<std::string>{}) << "trial " << trial;
    }
    EXPECT_EQ(torn, 0);
}

// Ctrl+C, kill and a closed terminal: the files in hand (a batch that shares its syncs) are finished,
// the run stops, names the file it stopped after and the files left undone, and exits 1.
TEST(Interrupted, StopSignalsFinishTheBatchInHand) {
    TempDir dir;
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        const std::string folder = dir.file("s" + std::to_string(sig));
        const std::string outPath = folder + ".out", errPath = folder + ".err";
        const auto files = makePhotos(folder, 400);
        std::vector<std::string> args{"shift", "+1h"};
        args.insert(args.end(), files.begin(), files.end());
        const Child c = startCli(args, outPath, errPath);
        // Once the run has begun writing, its first backup (a program's start-up is not what is tested here).
        for (int wait = 0; wait < 5000 && !exists(files[0] + ".old"); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::kill(c.pid, sig);
        const int status = waitFor(c);
        const std::string out = readBytes(outPath), err = readBytes(errPath);
        SCOPED_TRACE(err);
        EXPECT_EQ(status, 1);
        EXPECT_NE(err.find("stopped after"), std::string::npos);
        int undone = 0;
        for (const auto& f : files) {
            const auto [o, d] = datesOf(f);
            EXPECT_EQ(o, d);
            const bool printed = out.find(f + "\t") != std::string::npos;
            EXPECT_EQ(o, printed ? OneHourLater : Original) << f;
            if (!printed) {
                ++undone;
                EXPECT_NE(err.find(f + "\n"), std::string::npos) << f << " is not named as left undone";
            }
        }
        EXPECT_GT(undone, 0) << "the run ended before the signal; nothing was shown";
        EXPECT_EQ(leftovers(folder), std::vector<std::string>{});
    }
}

// Restore puts the old bytes back into the photo itself: another user's photo stays theirs, with its
// mode, its second name and its extended attributes; a symbolic link is followed both ways.
TEST(RestoreInPlace, OwnerModeLinksAndAttributesStay) {
    TempDir dir;
    const std::string photo = dir.file("a.jpg"), hard = dir.file("b.jpg"), soft = dir.file("link.jpg");
    const std::string bytes = photoBytes();
    writeBytes(photo, bytes);
    ASSERT_EQ(::chown(photo.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(photo.c_str(), 0640), 0);
    ASSERT_EQ(::link(photo.c_str(), hard.c_str()), 0);
    ASSERT_EQ(::symlink("a.jpg", soft.c_str()), 0);
    const bool xattrs = ::setxattr(photo.c_str(), "user.kept", "yes", 3, 0) == 0;

    RunResult r = runCli({"shift", "+1h", soft});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(exists(photo + ".old"));
    struct stat st {};
    EXPECT_NE(::lstat((soft + ".old").c_str(), &st), 0) << "the .old belongs beside the file, not the link";
    EXPECT_EQ(datesOf(hard).first, OneHourLater);

    r = runCli({"restore", soft});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readBytes(photo), bytes);
    EXPECT_EQ(readBytes(hard), bytes);
    ASSERT_EQ(::lstat(photo.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_nlink, 2u);
    EXPECT_FALSE(exists(photo + ".old"));
    ASSERT_EQ(::lstat(soft.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    if (xattrs) {
        char value[8] = {};
        EXPECT_EQ(::getxattr(photo.c_str(), "user.kept", value, sizeof value), 3);
    }
}

// --keep-mtime on a photo the user may write but does not own cannot keep the time: said, exit 1.
TEST(FailureIsSaid, KeepMtimeOnAnotherUsersPhoto) {
    TempDir dir;
    openPathForOthers(dir.path());
    ::chmod(dir.path().c_str(), 0777);
    const std::string photo = dir.file("a.jpg");
    writeBytes(photo, photoBytes());
    ASSERT_EQ(::chmod(photo.c_str(), 0666), 0);
    const RunResult r = runCliAsNobody({"shift", "--no-backup", "--keep-mtime", "+1h", photo});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("modification time"), std::string::npos) << r.err;
}

// A full stdout is an error for every verb that prints.
TEST(FailureIsSaid, FullStdoutIsAnError) {
    TempDir dir;
    const std::string photo = dir.file("a.jpg"), project = dir.file("p.kvo");
    writeBytes(photo, photoBytes());
    ASSERT_EQ(runCli({"add", project, photo}).status, 0);
    const std::string cli = quoted(KAVELORA_CLI);
    for (const std::string& verb : std::vector<std::string>{"info " + quoted(photo), "show " + quoted(project),
                                                            "shift +1h " + quoted(photo), "restore " + quoted(photo), "--help"}) {
        const RunResult r = runShell(cli + " " + verb + " > /dev/full");
        EXPECT_EQ(r.status, 1) << verb << ": " << r.err;
    }
}

// A date with a field out of range is no date: it is left as read, while a real date beside it moves.
TEST(NoDate, OutOfRangeFieldsAreNotMovedOrNormalised) {
    TempDir dir;
    for (const std::string bad : {"2024:02:30 10:00:00", "2023:02:29 10:00:00", "2024:01:10 25:00:00",
                                  "2024:01:10 10:61:00", "2024:01:10 10:00:60"}) {
        const std::string photo = dir.file("a.jpg");
        writeBytes(photo, photoBytes(bad, "2024:01:10 10:00:00"));
        std::remove((photo + ".old").c_str());
        for (const std::string mask : {"+0s", "+1h"}) runCli({"shift", mask, photo});
        const auto [o, d] = datesOf(photo);
        EXPECT_EQ(o, bad);
        EXPECT_EQ(d, "2024:01:10 11:00:00") << bad;
    }
    EXPECT_TRUE(isRealTimestamp("2024:02:29 23:59:59"));
}

// A file without any date: said on stderr, exit 1.
TEST(NoDate, AFileWithoutDatesIsNamed) {
    TempDir dir;
    const std::string text = dir.file("notes.txt");
    writeBytes(text, "a few words\n");
    const RunResult r = runCli({"shift", "+1h", text});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(text + ": no date, not shifted"), std::string::npos) << r.err;
}

// Options parse alike: "--" ends them anywhere before the first file, and VERB --help is that verb's help.
TEST(Options, DoubleDashAndVerbHelp) {
    TempDir dir;
    const std::string photo = dir.file("a.jpg"), project = dir.file("p.kvo");
    writeBytes(photo, photoBytes());
    EXPECT_EQ(runCli({"shift", "--", "+1h", photo}).status, 0);
    EXPECT_EQ(runCli({"shift", "--no-backup", "+1h", "--", photo}).status, 0);
    EXPECT_EQ(runCli({"shift", "--no-backup", "--", "-2h", photo}).status, 0);
    EXPECT_EQ(datesOf(photo).first, Original);
    EXPECT_EQ(runCli({"info", "--", photo}).status, 0);
    EXPECT_EQ(runCli({"restore", "--", photo}).status, 0);
    EXPECT_EQ(runCli({"add", project, "--", photo}).status, 0);
    EXPECT_EQ(runCli({"show", "--", project}).status, 0);
    EXPECT_EQ(runCli({"sort", "--", project}).status, 0);
    EXPECT_EQ(runCli({"set-shift", "--", project, "1", "+1h"}).status, 0);
    EXPECT_EQ(runCli({"export", "--dry-run", "--", project, dir.file("out"), "Trip"}).status, 0);
    for (const std::string verb : {"info", "shift", "add", "sort", "set-shift", "show", "export", "restore", "align"}) {
        const RunResult r = runCli({verb, "--help"});
        EXPECT_EQ(r.status, 0) << verb << r.err;
        EXPECT_NE(r.out.find("kavelora-cli " + verb), std::string::npos) << verb << ": " << r.out;
        EXPECT_EQ(r.out.find("kavelora-cli sort"), verb == "sort" ? r.out.find("kavelora-cli sort") : std::string::npos);
    }
}

// A dry run says what the real run will do and exits as it would.
TEST(DryRun, ExportNamesTheRealCopiesAndSkips) {
    TempDir dir;
    const std::string photo = dir.file("a.jpg"), clip = dir.file("b.mov"), project = dir.file("p.kvo");
    writeBytes(photo, photoBytes());
    ClipSpec shape;
    shape.brand = "qt  ";
    shape.creation = shape.modification = quickTimeSeconds(2009, 7, 15, 10, 20, 30);
    writeBytes(clip, buildClip(shape));
    const std::string gone = dir.file("gone.jpg");
    writeBytes(gone, photoBytes());
    ASSERT_EQ(runCli({"add", project, photo, clip, gone}).status, 0);
    std::remove(gone.c_str());
    const RunResult plan = runCli({"export", "--dry-run", project, dir.file("out"), "Trip"});
    const RunResult real = runCli({"export", project, dir.file("out"), "Trip"});
    EXPECT_EQ(plan.status, real.status);
    EXPECT_NE(plan.out.find("Trip0002.MOV"), std::string::npos) << plan.out;
    EXPECT_EQ(plan.out.find("Trip0003"), std::string::npos) << plan.out;
    EXPECT_NE(plan.err.find(gone), std::string::npos) << plan.err;

    // A clip time past what the clip can hold: refused by the real run, so by the dry run too.
    const RunResult shiftPlan = runCli({"shift", "--dry-run", "+40y", clip});
    const RunResult shiftReal = runCli({"shift", "+40y", clip});
    EXPECT_EQ(shiftReal.status, 1);
    EXPECT_EQ(shiftPlan.status, shiftReal.status) << shiftPlan.out;
}

// The export never silently replaces a file of the user's: it refuses with the list (exit 2) unless
// --overwrite, and a refusal writes no copy.
TEST(ExportOwnFiles, ExistingNamesAreRefusedUnlessOverwrite) {
    TempDir dir;
    const auto files = makePhotos(dir.file("in"), 4);
    const std::string project = dir.file("p.kvo"), out = dir.file("out");
    std::vector<std::string> add{"add", project};
    add.insert(add.end(), files.begin(), files.end());
    ASSERT_EQ(runCli(add).status, 0);
    ::mkdir(out.c_str(), 0755);
    writeBytes(out + "/Trip0003.JPG", "the user's own file");
    RunResult r = runCli({"export", project, out, "Trip"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("Trip0003.JPG"), std::string::npos) << r.err;
    EXPECT_EQ(readBytes(out + "/Trip0003.JPG"), "the user's own file");
    EXPECT_FALSE(exists(out + "/Trip0001.JPG"));
    r = runCli({"export", "--overwrite", project, out, "Trip"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(readBytes(out + "/Trip0003.JPG"), "the user's own file");
}

// A full disk stops the export at the first out-of-space error: copies 1 to k, no gap, no temporary,
// and the last complete copy named.
TEST(ExportOwnFiles, AFullDiskLeavesNoGap) {
    TempDir dir;
    const std::string out = dir.file("small");
    ::mkdir(out.c_str(), 0755);
    if (::system(("mount -t tmpfs -o size=400k tmpfs " + quoted(out) + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "mounting a small file system is not permitted here";
    ExifImage big;
    big.iccFirst = true;
    big.iccSize = 60000;
    const std::string bigBytes = buildJpeg(big).bytes, smallBytes = photoBytes();
    const std::string in = dir.file("in");
    ::mkdir(in.c_str(), 0755);
    std::vector<std::string> add{"add", dir.file("p.kvo")};
    for (int i = 0; i < 16; ++i) {
        const std::string f = in + "/f" + std::to_string(100 + i) + ".jpg";
        writeBytes(f, i % 2 ? smallBytes : bigBytes);
        add.push_back(f);
    }
    ASSERT_EQ(runCli(add).status, 0);
    const RunResult r = runCli({"export", dir.file("p.kvo"), out, "Trip"});
    std::vector<int> numbers;
    bool temporaries = false;
    for (const auto& e : std::filesystem::directory_iterator(out)) {
        const std::string name = e.path().filename().string();
        if (name.find(".tmp") != std::string::npos) temporaries = true;
        else numbers.push_back(std::stoi(name.substr(4, 4)));
    }
    std::sort(numbers.begin(), numbers.end());
    ::system(("umount " + quoted(out)).c_str());
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(temporaries);
    ASSERT_FALSE(numbers.empty()) << r.err;
    ASSERT_LT(numbers.size(), 16u);
    for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], static_cast<int>(i) + 1);
    char last[16];
    std::snprintf(last, sizeof last, "Trip%04d.JPG", numbers.back());
    EXPECT_NE(r.err.find(last), std::string::npos) << r.err;
}

// What kill -9 leaves between two patches: a record and a half-written photo. The next command that
// opens the photo (info here) finishes the write and says so; a record cut off while it was written
// is removed, the photo left as it is.
TEST(Interrupted, TheNextCommandFinishesOrDropsAnInterruptedWrite) {
    TempDir dir;
    const std::string photo = dir.file("a.jpg");
    const BuiltJpeg built = buildJpeg();
    writeBytes(photo, built.bytes);
    struct stat st {};
    ASSERT_EQ(::stat(photo.c_str(), &st), 0);
    const IntentRecord record{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                              static_cast<std::int64_t>(st.st_size),
                              {{static_cast<std::int64_t>(built.originalPos), Original, OneHourLater},
                               {static_cast<std::int64_t>(built.digitizedPos), Original, OneHourLater}}};
    std::string error;
    ASSERT_TRUE(writeIntent(photo, record, error)) << error;
    std::string torn = built.bytes;
    torn.replace(built.originalPos, 19, OneHourLater);
    writeBytes(photo, torn);

    RunResult r = runCli({"info", photo});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("finished a write that was interrupted"), std::string::npos) << r.err;
    EXPECT_EQ(datesOf(photo), std::make_pair(OneHourLater, OneHourLater));
    EXPECT_FALSE(exists(intentPathOf(photo)));

    const std::string whole = encodeIntent(record);
    writeBytes(intentPathOf(photo), whole.substr(0, whole.size() - 5));
    writeBytes(photo, built.bytes);
    r = runCli({"shift", "+0s", photo});
    EXPECT_NE(r.err.find("cut off before it began"), std::string::npos) << r.err;
    EXPECT_EQ(readBytes(photo), built.bytes);
    EXPECT_FALSE(exists(intentPathOf(photo)));
}

// A batch's record in the photos' folder, left by kill -9 between the patches of its photos: the next
// command that opens any one of them finishes every photo it lists (a torn one, an untouched one, a
// finished one), leaves a listed file that has changed since as it is, and removes the record.
TEST(Interrupted, TheNextCommandFinishesEveryPhotoOfABatchRecord) {
    TempDir dir;
    const BuiltJpeg built = buildJpeg();
    std::string moved = built.bytes, torn = built.bytes;
    for (const std::size_t at : {built.originalPos, built.digitizedPos}) moved.replace(at, 19, OneHourLater);
    torn.replace(built.originalPos, 19, OneHourLater);
    const std::map<std::string, std::string> before{
        {"torn.jpg", torn}, {"untouched.jpg", built.bytes}, {"done.jpg", moved}, {"changed.jpg", built.bytes}};
    std::vector<BatchEntry> entries;
    for (const auto& [name, bytes] : before) {
        writeBytes(dir.file(name), bytes);
        struct stat st {};
        ASSERT_EQ(::stat(dir.file(name).c_str(), &st), 0);
        entries.push_back({name, {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                                  static_cast<std::int64_t>(st.st_size),
                                  {{static_cast<std::int64_t>(built.originalPos), Original, OneHourLater},
                                   {static_cast<std::int64_t>(built.digitizedPos), Original, OneHourLater}}}});
    }
    const std::string other = photoBytes("2001:01:01 00:00:00", "2001:01:01 00:00:00");
    writeBytes(dir.file("changed.jpg"), other);  // rewritten in place after the kill: its dates are another's
    const int record = writeBatchIntent(dir.path(), entries);
    ASSERT_GE(record, 0) << std::strerror(errno);
    ::close(record);  // its writer is gone

    const RunResult r = runCli({"info", dir.file("untouched.jpg")});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("finished a write that was interrupted"), std::string::npos) << r.err;
    for (const char* name : {"torn.jpg", "untouched.jpg", "done.jpg"}) EXPECT_EQ(readBytes(dir.file(name)), moved) << name;
    EXPECT_EQ(readBytes(dir.file("changed.jpg")), other);
    EXPECT_FALSE(exists(batchIntentPathOf(dir.path())));
}

// A batch record that a live writer holds is not touched by another run in the same folder, which
// keeps each photo's write whole with records of its own.
TEST(Interrupted, AHeldBatchRecordIsLeftToItsWriter) {
    TempDir dir;
    const auto files = makePhotos(dir.file("f"), 3);
    writeBytes(dir.file("f/busy.jpg"), photoBytes());
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("f/busy.jpg").c_str(), &st), 0);
    const IntentRecord listed{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                              static_cast<std::int64_t>(st.st_size), {}};
    const int record = writeBatchIntent(dir.file("f"), {{"busy.jpg", listed}});
    ASSERT_GE(record, 0) << std::strerror(errno);
    const std::string text = readBytes(batchIntentPathOf(dir.file("f")));

    std::vector<std::string> args{"shift", "+1h"};
    args.insert(args.end(), files.begin(), files.end());
    const RunResult r = runCli(args);
    EXPECT_EQ(r.status, 0) << r.err;
    for (const auto& f : files) EXPECT_EQ(datesOf(f), std::make_pair(OneHourLater, OneHourLater)) << f;
    EXPECT_EQ(readBytes(batchIntentPathOf(dir.file("f"))), text);
    removeBatchIntent(dir.file("f"), record);
    EXPECT_EQ(leftovers(dir.file("f")), std::vector<std::string>{});
}

// Temporaries that killed runs left under a name (where the file system cannot make a file without
// one) go with the next run that writes their kind of file in that folder: a backup's with the next
// shift or restore there, a copy's with the next export into it. Look-alikes of the user's stay, and
// so does one that a live writer holds.
TEST(Leftovers, TheNextRunRemovesItsOwnKindAndNothingElse) {
    TempDir dir;
    const std::string in = dir.file("in"), out = dir.file("out");
    const auto files = makePhotos(in, 2);
    ::mkdir(out.c_str(), 0755);
    struct Case {
        std::string folder, name;
        bool removed;
    };
    const std::vector<Case> cases{
        {in, "p000.jpg.old.tmp-a1B2c3", true},
        {in, "p001.jpg.old.tmp-Zz9Yy8", true},
        {in, "gone.jpg.old.tmp-a1B2c3", false},     // no photo of that name beside it
        {in, "p000.jpg.old.tmp-notes", false},      // not six letters or digits
        {in, "p000.jpg.tmp-a1B2c3", false},         // not a backup's
        {in, "p000.jpg.old.tmp-a1B2c3.txt", false},
        {out, "Trip0001.JPG.tmp-Q1w2E3", true},
        {out, "Trip0002.JPG.xmp.tmp-Q1w2E3", true},
        {out, "Trip0002.xmp.tmp-Q1w2E3", true},
        {out, "Trip12.JPG.tmp-Q1w2E3", false},      // not a copy's number
        {out, "Holiday0001.JPG.tmp-Q1w2E3", false},  // another base name
        {out, "Trip0001.JPG.tmp-Q1w2E", false},
        {out, "Trip0001.JPG.old.tmp-Q1w2E3.x", false},
    };
    for (const Case& c : cases) writeBytes(c.folder + "/" + c.name, "leftover?");
    // Another user's file of the same shape is theirs to remove (root gives it away to see that).
    const std::string others = in + "/p000.jpg.old.tmp-0ther5";
    writeBytes(others, "another user's");
    const bool given = ::chown(others.c_str(), 65534, 65534) == 0;
    const std::string held = out + "/Trip0003.JPG.tmp-H3ld00";  // a live export's
    writeBytes(held, "in hand");
    const int fd = ::open(held.c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);

    std::vector<std::string> args{"shift", "+1h"};
    args.insert(args.end(), files.begin(), files.end());
    EXPECT_EQ(runCli(args).status, 0);
    std::vector<std::string> add{"add", dir.file("p.kvo")};
    add.insert(add.end(), files.begin(), files.end());
    ASSERT_EQ(runCli(add).status, 0);
    const RunResult exported = runCli({"export", dir.file("p.kvo"), out, "Trip"});
    EXPECT_EQ(exported.status, 0) << exported.err;
    for (const Case& c : cases) EXPECT_EQ(exists(c.folder + "/" + c.name), !c.removed) << c.name;
    EXPECT_EQ(readBytes(held), "in hand");
    if (given) EXPECT_EQ(readBytes(others), "another user's");
    ::close(fd);

    // A restore in the folder removes a backup's leftover too.
    writeBytes(in + "/p001.jpg.old.tmp-R3st0r", "leftover");
    EXPECT_EQ(runCli({"restore", files[0]}).status, 0);
    EXPECT_FALSE(exists(in + "/p001.jpg.old.tmp-R3st0r"));
}

// A sidecar's copy goes through the same check as the photo's: a file of the user's at its name is
// refused (exit 2, the name listed, nothing copied) unless --overwrite, never replaced silently.
TEST(ExportOwnFiles, ASidecarCopyNameIsCheckedAsThePhotoCopyName) {
    TempDir dir;
    const std::string photo = dir.file("a.jpg"), project = dir.file("p.kvo"), out = dir.file("out");
    writeBytes(photo, photoBytes());
    writeBytes(photo + ".xmp",
               "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
               "<rdf:Description rdf:about=\"\" xmlns:exif=\"http://ns.adobe.com/exif/1.0/\">"
               "<exif:DateTimeOriginal>2009-07-15T10:20:30</exif:DateTimeOriginal>"
               "</rdf:Description></rdf:RDF></x:xmpmeta>\n");
    ASSERT_EQ(runCli({"add", project, photo}).status, 0);
    ::mkdir(out.c_str(), 0755);
    const std::string users = out + "/Trip0001.JPG.xmp";
    writeBytes(users, "the user's own file");

    for (const std::vector<std::string>& verb : {std::vector<std::string>{"export", "--dry-run"}, {"export"}}) {
        std::vector<std::string> args = verb;
        args.insert(args.end(), {project, out, "Trip"});
        const RunResult r = runCli(args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(users), std::string::npos) << r.err;
    }
    EXPECT_EQ(readBytes(users), "the user's own file");
    EXPECT_FALSE(exists(out + "/Trip0001.JPG"));

    const RunResult r = runCli({"export", "--overwrite", project, out, "Trip"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(readBytes(users).find("2009-07-15T"), std::string::npos) << readBytes(users);
}

// A shift keeps the photos of a batch open: a low limit on open files makes smaller batches, never
// photos that cannot be opened.
TEST(ConcurrentRuns, ALowOpenFileLimitMakesSmallerBatches) {
    TempDir dir;
    const auto files = makePhotos(dir.file("f"), 120);
    std::string line = "ulimit -n 48 && " + quoted(KAVELORA_CLI) + " shift +1h";
    for (const auto& f : files) line += " " + quoted(f);
    const RunResult r = runShell(line);
    EXPECT_EQ(r.status, 0) << r.err;
    for (const auto& f : files) EXPECT_EQ(datesOf(f).first, OneHourLater) << f;
}

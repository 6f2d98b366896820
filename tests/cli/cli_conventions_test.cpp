// kavelora-cli as people type it: --version, masks as durations, the remark in info, the progress line.
#include <gtest/gtest.h>

#include "kavelora_version.h"
#include "tests/support/jpeg_builder.h"
#include "tests/support/testutil.h"

namespace kavelora::test {
namespace {

TEST(CliConventions, VersionFromTheProject) {
    const RunResult r = runCli({"--version"});
    EXPECT_EQ(r.status, 0);
    // The printed version must equal ProgramVersion from the build, followed by one newline.
    EXPECT_EQ(r.out, "kavelora-cli " + std::string(ProgramVersion) + "\n");
}

// A duration writes exactly the bytes its composed mask writes.
TEST(CliConventions, DurationShiftsAsItsComposedMask) {
    // Each duration is paired with the composed mask it must equal. "+150m" carries over to 2 h 30
    // min, and "-1y2mo3d4h5m6s" makes every field negative.
    const std::pair<const char*, const char*> pairs[] = {
        {"+1h", "+0000+00+00+01+00+00"},
        {"-1y2mo3d4h5m6s", "-0001-02-03-04-05-06"},
        {"+0:59:30", "+0000+00+00+00+59+30"},
        {"+150m", "+0000+00+00+02+30+00"},
    };
    TempDir dir;
    const std::string original = buildJpeg().bytes;
    for (const auto& [duration, composed] : pairs) {
        // Both photos are reset to the same original before each pair, so only the form of the
        // mask can make them differ.
        writeBytes(dir.file("d.jpg"), original);
        writeBytes(dir.file("c.jpg"), original);
        const RunResult d = runCli({"shift", "--no-backup", duration, dir.file("d.jpg")});
        const RunResult c = runCli({"shift", "--no-backup", composed, dir.file("c.jpg")});
        EXPECT_EQ(d.status, 0) << duration << ": " << d.err;
        EXPECT_EQ(c.status, 0) << composed << ": " << c.err;
        EXPECT_EQ(readBytes(dir.file("d.jpg")), readBytes(dir.file("c.jpg"))) << duration;
        // Fails if both runs did nothing, which would also leave the bytes equal.
        EXPECT_NE(readBytes(dir.file("d.jpg")), original) << duration;
    }
}

TEST(CliConventions, WrongMaskNamesBothFormsAndChangesNothing) {
    TempDir dir;
    const std::string original = buildJpeg().bytes;
    writeBytes(dir.file("p.jpg"), original);
    // Refused forms: no sign, an upper-case unit, 100 days, 60 minutes, and hours before days.
    for (const char* mask : {"1h", "+1H", "+100d", "+0:60:00", "+1h1d"}) {
        const RunResult r = runCli({"shift", mask, dir.file("p.jpg")});
        EXPECT_EQ(r.status, 2) << mask;
        // The message must show both the composed form and the duration form.
        EXPECT_NE(r.err.find("+YYYY+MM+DD+hh+mm+ss"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("+1h"), std::string::npos) << r.err;
        // set-shift rejects the same masks before any project file is created.
        EXPECT_EQ(runCli({"set-shift", dir.file("t.kvo"), "2", mask}).status, 2) << mask;
    }
    EXPECT_EQ(readBytes(dir.file("p.jpg")), original);
    EXPECT_FALSE(exists(dir.file("p.jpg.old")));
    EXPECT_FALSE(exists(dir.file("t.kvo")));
}

TEST(CliConventions, SetShiftStoresTheComposedMaskOfADuration) {
    TempDir dir;
    ASSERT_EQ(runCli({"set-shift", dir.file("t.kvo"), "2", "-1h"}).status, 0);
    const RunResult r = runCli({"show", dir.file("t.kvo")});
    EXPECT_NE(r.out.find("\"+0000+00+00-01+00+00\""), std::string::npos) << r.out;
}

// The remark as the window shows it; the raw comment only with --raw; an empty remark for a blank
// comment, and no remark key only when the photo has no comment at all.
TEST(CliConventions, InfoPrintsTheRemarkAndTheCommentOnlyWhenRaw) {
    TempDir dir;
    ExifImage unicode;
    // An eight-byte UNICODE code, then the text in UTF-16 little-endian and a closing NUL pair, 18
    // bytes in all.
    unicode.userComment = std::string("UNICODE\0C\0a\0f\0\xE9\0 \0\0\0", 18);
    const BuiltJpeg u = buildJpeg(unicode);
    writeBytes(dir.file("u.jpg"), u.bytes);
    ExifImage blank;  // as Canon cameras write it: no code, 264 NULs
    blank.userComment = std::string(264, '\0');
    writeBytes(dir.file("blank.jpg"), buildJpeg(blank).bytes);
    ExifImage none;
    none.userComment.reset();
    writeBytes(dir.file("none.jpg"), buildJpeg(none).bytes);

    const RunResult plain = runCli({"info", dir.file("u.jpg"), dir.file("blank.jpg"), dir.file("none.jpg")});
    EXPECT_EQ(plain.status, 0);
    std::vector<std::string> lines;
    // Splits stdout at each LF; a last piece with no LF is dropped.
    for (std::size_t start = 0, nl; (nl = plain.out.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(plain.out.substr(start, nl - start));
    ASSERT_EQ(lines.size(), 3u) << plain.out;
    EXPECT_NE(lines[0].find(",\"remark\":\"Caf\xC3\xA9\"}"), std::string::npos) << lines[0];
    // Without --raw, no line may contain the word comment at all.
    EXPECT_EQ(plain.out.find("comment"), std::string::npos) << plain.out;
    EXPECT_NE(lines[1].find(",\"remark\":\"\"}"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2].find("remark"), std::string::npos) << lines[2];

    // Cameras that write a blank comment: 264 NULs (Canon), "ASCII" and blanks (Olympus).
    if (const std::string samples = samplesDir(); !samples.empty())
        for (const char* name : {"Canon_40D.jpg", "Olympus_C8080WZ.jpg"}) {
            const RunResult r = runCli({"info", samples + "/" + name});
            EXPECT_EQ(r.status, 0) << name;
            EXPECT_NE(r.out.find(",\"remark\":\"\"}"), std::string::npos) << r.out;
        }

    const RunResult raw = runCli({"info", "--raw", dir.file("u.jpg")});
    EXPECT_EQ(raw.status, 0);
    EXPECT_NE(raw.out.find("\"remark\":\"Caf\xC3\xA9\",\"comment\":"), std::string::npos) << raw.out;
    // The raw comment's position must be the one the builder recorded.
    EXPECT_NE(raw.out.find(",\"comment_pos\":" + std::to_string(u.commentPos) + "}"), std::string::npos) << raw.out;
    // --raw with no file is a usage error.
    EXPECT_EQ(runCli({"info", "--raw"}).status, 2);
}

// Made to show at once: on a terminal the line appears, into a pipe never.
TEST(CliConventions, ProgressLineOnlyOnATerminal) {
    if (!exists("/usr/bin/script")) GTEST_SKIP() << "script (util-linux) not installed";
    TempDir dir;
    writeBytes(dir.file("a.jpg"), buildJpeg().bytes);
    writeBytes(dir.file("b.jpg"), buildJpeg().bytes);
    // KAVELORA_PROGRESS_AFTER_MS=0 lets the progress line appear at once. stdout goes to
    // /dev/null, so only what goes to stderr can reach the captured output.
    const std::string command = "KAVELORA_PROGRESS_AFTER_MS=0 '" + std::string(KAVELORA_CLI) + "' info '" +
                                dir.file("a.jpg") + "' '" + dir.file("b.jpg") + "' >/dev/null";
    // script runs the command on a pseudo-terminal and copies what it prints to its own stdout;
    // its log file is discarded.
    const RunResult tty = run({"/usr/bin/script", "-qec", command, "/dev/null"});
    EXPECT_EQ(tty.status, 0) << tty.err;
    EXPECT_NE(tty.out.find("] 2/2"), std::string::npos) << tty.out;

    // With stderr merged into a pipe, the run must print nothing at all.
    const RunResult pipe = run({"/bin/sh", "-c", command + " 2>&1"});
    EXPECT_EQ(pipe.status, 0);
    EXPECT_EQ(pipe.out, "");
}

}  // namespace
}  // namespace kavelora::test

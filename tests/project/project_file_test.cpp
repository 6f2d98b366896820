// The project file: its bytes, loading hand-built and damaged files, and save/load round trips.
#include <gtest/gtest.h>

#include "project/project_file.h"
#include "tests/project/project_fixture.h"

namespace kavelora {
namespace {

using namespace kavelora::test;

// A text field as the layout describes it, built without the code under test.
std::string field(const std::string& text) {
    // The length goes high byte first, then the low byte, then the text, so a 300-character text
    // starts with the bytes 0x01 0x2C.
    return std::string{static_cast<char>(text.size() >> 8), static_cast<char>(text.size() & 0xFF)} + text;
}

// Fifteen mask fields, one for each of sets 1 to 15 in order; only set 3 can differ from
// BlankMask.
std::string setMasks(const std::string& mask3 = BlankMask) {
    std::string out;
    for (int n = 1; n <= 15; ++n) out += field(n == 3 ? mask3 : BlankMask);
    return out;
}

// The five texts of an entry follow one another in this order, each with its own length prefix and
// nothing between them.
std::string entryBytes(const ProjectEntry& e) {
    return field(e.ProjectLine) + field(e.ProjectPath) + field(e.ProjectDate) + field(e.ProjectShift) +
           field(e.ProjectRemark);
}

// The cases cross the byte boundary: 200 fits the low byte alone, while 300 needs a high byte of
// 1. 32767 is the largest length shown here; a high byte of 128 counts as out of range when
// loading.
TEST(LengthField, HighByteFirst) {
    struct {
        int length;
        std::string bytes;
    } cases[] = {{0, std::string(2, '\0')}, {200, std::string("\x00\xC8", 2)}, {300, std::string("\x01\x2C", 2)},
                 {32767, std::string("\x7F\xFF", 2)}};
    for (const auto& c : cases) {
        EXPECT_EQ(lengthPrefix(c.length), c.bytes) << c.length;
        EXPECT_EQ(decodeLength(c.bytes), c.length) << c.length;
    }
}

// Layout: the "KVO01" magic, the fifteen masks, then a count field that holds the last position
// rather than the number of entries (two entries give 0x0001), then the entries. The 300-byte
// remark needs a high length byte, and the path carries a byte above 127.
TEST(ProjectFile, HandBuiltFileLoadsEveryField) {
    ProjectEntry a = makeEntry(1, "SET 03", "2011:09:24 15:11:15", "IMG_4711.JPG");
    a.ProjectShift = "+0000+00+00+01+00+00";
    a.ProjectRemark = std::string(300, 'r');  // a remark only a foreign file holds; the next entry follows it
    ProjectEntry b = makeEntry(2, "SET 01", "0000:00:00 00:00:00", "b.jpg");
    b.ProjectPath = "/f\xF6to/" + std::string(200, 'p');
    const std::string bytes = "KVO01" + setMasks("-0001+00+00+00+00+00") + std::string("\x00\x01", 2) +
                              entryBytes(a) + entryBytes(b);

    Project s;
    EXPECT_EQ(loadProjectBytes(s, bytes), ProjectLoadStatus::Complete);
    expectSameEntries(s.ProjectTable, {a, b});
    // Loading fills only sets 1 to 15, so slots 0 and 16 keep their empty default.
    EXPECT_EQ(s.SetShift[3], "-0001+00+00+00+00+00");
    EXPECT_EQ(s.SetShift[1], BlankMask);
    EXPECT_EQ(s.SetShift[0], "");
    EXPECT_EQ(s.SetShift[16], "");

    // Saving gives the same bytes back.
    std::string out;
    // Serializing the loaded project must give the exact input back, so the foreign remark and the
    // raw path byte have to survive unchanged.
    ASSERT_TRUE(serializeProject(s, out));
    EXPECT_EQ(out, bytes);
}

TEST(ProjectFile, OneEntryWithBlankMasksIs450BytesAndThePath) {
    TempDir dir;
    writePhoto(dir.file("a.jpg"), "2011:09:24 15:11:15");
    Project s;
    clearProject(s);
    addSelectedFiles(s, dir.path(), {"a.jpg"}, "");
    const std::string path = dir.file("p.kvo");
    ASSERT_TRUE(saveProject(s, path));
    const std::string bytes = readBytes(path);
    // 450 = 5 magic bytes + 15 blank mask fields of 21 bytes each + 2 count bytes + 128 bytes for
    // the entry without its path. Those 128 are the 79-character line, the 20-character date, the
    // 19-character blank shift, the empty remark and five 2-byte prefixes.
    EXPECT_EQ(bytes.size(), 450 + dir.file("a.jpg").size());
    EXPECT_EQ(bytes, "KVO01" + setMasks() + std::string(2, '\0') + entryBytes(s.ProjectTable[0]));

    Project t;
    EXPECT_EQ(loadProjectFile(t, path), ProjectLoadStatus::Complete);
    expectSameEntries(t.ProjectTable, s.ProjectTable);
    // The next photo added follows the loaded entries.
    addSelectedFiles(t, dir.path(), {"a.jpg"}, "");
    // Numbering continues from the loaded count, so the second photo gets line number 0002.
    EXPECT_EQ(t.ProjectTable[1].ProjectLine.substr(0, 5), " 0002");
}

TEST(ProjectFile, CountFieldIsTheLastPosition) {
    Project s = projectWithDates(std::vector<std::string>(256, "2001:01:01 00:00:00"));
    std::string out;
    ASSERT_TRUE(serializeProject(s, out));
    // The count field sits right after the magic and masks, at offset 5 + 315 = 320. For 256
    // entries it holds 255, the last position.
    EXPECT_EQ(out.substr(5 + 15 * 21, 2), std::string("\x00\xFF", 2));
    Project t;
    EXPECT_EQ(loadProjectBytes(t, out), ProjectLoadStatus::Complete);
    EXPECT_EQ(t.EntryCount(), 256);
}

// With no entries the last position is -1, stored as 0xFFFF, and nothing follows it.
TEST(ProjectFile, EmptyProjectKeepsItsSetMasks) {
    Project s;
    clearProject(s);
    s.SetShift[15] = "+0000+00+01+00+00+00";
    std::string out;
    ASSERT_TRUE(serializeProject(s, out));
    EXPECT_EQ(out, "KVO01" + [] {
        std::string m;
        for (int n = 1; n <= 15; ++n) m += field(n == 15 ? "+0000+00+01+00+00+00" : BlankMask);
        return m;
    }() + "\xFF\xFF");
    Project t = projectWithDates({"2001:01:01 00:00:00"});
    // Loading replaces what the project held: its single entry is gone, and the mask of set 15
    // comes from the file.
    EXPECT_EQ(loadProjectBytes(t, out), ProjectLoadStatus::Complete);
    EXPECT_EQ(t.EntryCount(), 0);
    EXPECT_EQ(t.SetShift[15], "+0000+00+01+00+00+00");
}

// A file that is not a project clears the project anyway: no entries remain and every mask goes
// back to BlankMask.
TEST(ProjectFile, ForeignFileLoadsNothing) {
    Project s = projectWithDates({"2001:01:01 00:00:00"});
    s.SetShift[2] = "+0000+00+01+00+00+00";
    EXPECT_EQ(loadProjectBytes(s, buildJpeg().bytes), ProjectLoadStatus::NotProject);
    EXPECT_EQ(s.EntryCount(), 0);
    for (int n = 1; n <= 15; ++n) EXPECT_EQ(s.SetShift[n], BlankMask);
    // Four bytes cannot hold the five-byte magic.
    EXPECT_EQ(loadProjectBytes(s, "KVO0"), ProjectLoadStatus::NotProject);

    TempDir dir;
    EXPECT_EQ(loadProjectFile(s, dir.file("absent.kvo")), ProjectLoadStatus::Unreadable);
    // A missing file and a directory both count as unreadable, which is different from not being a
    // project.
    EXPECT_EQ(loadProjectFile(s, dir.path()), ProjectLoadStatus::Unreadable);
}

// Every prefix of a saved project loads the entries that are whole in it, and nothing else.
TEST(ProjectFile, EveryPrefixLoadsWhatIsWhole) {
    Project s = projectWithDates({"2001:01:01 00:00:00", "2002:01:01 00:00:00", "2003:01:01 00:00:00"});
    s.ProjectTable[1].ProjectRemark = "note";
    s.ProjectTable[2].ProjectShift = "+0000+00+00-02+00+00";
    s.SetShift[7] = "+0001+00+00+00+00+00";
    std::string bytes;
    ASSERT_TRUE(serializeProject(s, bytes));
    std::vector<std::size_t> entryEnds;
    // Entries start at 323: 5 magic bytes, 315 for the masks, 1 more because set 7's mask has 20
    // characters instead of the blank's 19, and 2 count bytes. Each entry end is a running sum
    // from there.
    std::size_t end = 5 + 15 * 21 + 1 + 2;
    for (const auto& e : s.ProjectTable) entryEnds.push_back(end += entryBytes(e).size());

    // This covers every cut, from the empty string to the whole file, including cuts that land
    // exactly on an entry boundary.
    for (std::size_t len = 0; len <= bytes.size(); ++len) {
        Project t;
        const auto status = loadProjectBytes(t, std::string_view(bytes).substr(0, len));
        std::size_t whole = 0;
        while (whole < entryEnds.size() && entryEnds[whole] <= len) ++whole;
        ASSERT_EQ(t.EntryCount(), static_cast<int>(whole)) << "prefix " << len;
        for (std::size_t i = 0; i < whole; ++i) ASSERT_TRUE(sameEntry(t.ProjectTable[i], s.ProjectTable[i]));
        // Only the full file is complete. Fewer than 5 bytes is not a project at all. Every other
        // cut is damaged, even one that ends cleanly after an entry, because the count promises
        // more entries.
        ASSERT_EQ(status, len == bytes.size() ? ProjectLoadStatus::Complete
                          : len < 5           ? ProjectLoadStatus::NotProject
                                              : ProjectLoadStatus::Damaged)
            << "prefix " << len;
    }
}

TEST(ProjectFile, StopsAtALengthOutOfRange) {
    const ProjectEntry a = makeEntry(1, "SET 01", "2001:01:01 00:00:00", "a.jpg");
    const ProjectEntry b = makeEntry(2, "SET 01", "2002:01:01 00:00:00", "b.jpg");
    // The second entry's path length has its high byte at 128.
    std::string damaged = "KVO01" + setMasks() + std::string("\x00\x02", 2) + entryBytes(a) + entryBytes(b);
    // The offset is the start of the entries (5 + 315 + 2), then all of a, then b's 2-byte line
    // prefix and its 79-character line. That lands on the high byte of b's path length, and
    // setting it to 128 pushes the length past 32767.
    damaged[5 + 15 * 21 + 2 + entryBytes(a).size() + 2 + 79] = '\x80';
    Project s;
    EXPECT_EQ(loadProjectBytes(s, damaged), ProjectLoadStatus::Damaged);
    expectSameEntries(s.ProjectTable, {a});

    // A mask length out of range stops before the entries; the masks read so far stay.
    std::string badMask = "KVO01" + field("+0000+00+00+01+00+00") + "\xFF\x00" + std::string(400, 'x');
    EXPECT_EQ(loadProjectBytes(s, badMask), ProjectLoadStatus::Damaged);
    EXPECT_EQ(s.SetShift[1], "+0000+00+00+01+00+00");
    EXPECT_EQ(s.SetShift[2], BlankMask);
    // The entry kept from the earlier load is gone: a damaged file still replaces the project.
    EXPECT_EQ(s.EntryCount(), 0);
}

// Zero-length fields are valid texts, so an empty line and an empty date still give one row and do
// not end the list.
TEST(ProjectFile, EmptyLineStillMakesOneRow) {
    ProjectEntry a = makeEntry(1, "SET 01", "2001:01:01 00:00:00", "a.jpg");
    a.ProjectLine.clear();
    a.ProjectDate.clear();
    Project s;
    EXPECT_EQ(loadProjectBytes(s, "KVO01" + setMasks() + std::string(2, '\0') + entryBytes(a)),
              ProjectLoadStatus::Complete);
    expectSameEntries(s.ProjectTable, {a});
}

TEST(ProjectFile, CountAbove9999LoadsTheFirst9999) {
    const ProjectEntry a = makeEntry(1, "SET 01", "2001:01:01 00:00:00", "a.jpg");
    // Last position 9999 announces 10000 entries; 10000 are supplied, so only the cap on the row
    // count stops the load.
    std::string bytes = "KVO01" + setMasks() + std::string("\x27\x0F", 2);  // positions 0..9999
    const std::string one = entryBytes(a);
    for (int i = 0; i < 10000; ++i) bytes += one;
    Project s;
    // Loading keeps the first MaxEntries rows and reports the file as damaged because it holds
    // more than that.
    EXPECT_EQ(loadProjectBytes(s, bytes), ProjectLoadStatus::Damaged);
    EXPECT_EQ(s.EntryCount(), MaxEntries);
}

TEST(ProjectFile, SaveRefusesTextsLongerThanTheLengthField) {
    TempDir dir;
    Project s = projectWithDates({"2001:01:01 00:00:00"});
    const std::string path = dir.file("p.kvo");
    ASSERT_TRUE(saveProject(s, path));
    const std::string before = readBytes(path);
    // A path of 32768 characters cannot fit the length field, whose largest tested value is 32767.
    // Saving must fail without touching the file that was saved before.
    s.ProjectTable[0].ProjectPath = std::string(32768, 'p');
    EXPECT_FALSE(saveProject(s, path));
    EXPECT_EQ(readBytes(path), before);
    // Saving into a folder that does not exist also fails.
    EXPECT_FALSE(saveProject(s, dir.file("missing/p.kvo")));
}

}  // namespace
}  // namespace kavelora

// The program's own files (project, settings, language template) under a full disk, and their readers
// under every prefix and many random mutations of a file the program wrote.
#include <gtest/gtest.h>

#include <dirent.h>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <string>

#include "core/fileio.h"
#include "i18n/language.h"
#include "project/project_file.h"
#include "session/declararties.h"
#include "session/settings.h"
#include "tests/robustness/faults.h"
#include "tests/support/testutil.h"

using namespace kavelora;
using namespace kavelora::test;

namespace {

// Collects the entry names of a folder without "." and "..". A folder that cannot be opened, such
// as a configuration folder the program never created, gives an empty set rather than an error.
std::set<std::string> folderNames(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
        ::closedir(d);
    }
    return names;
}

// Builds one entry as the program stores it. The number is padded to four digits, so 7 becomes
// "0007" and num holds four digits plus the terminator. The display line is padded or cut to 79
// characters, and the date field is a zero byte followed by the 19-character date.
ProjectEntry entry(int number, const std::string& name, const std::string& mask) {
    char num[5];
    std::snprintf(num, sizeof num, "%04d", number);
    std::string line = std::string(" ") + num + "  |  SET 03  |  2011:09:24  |  15:11:15  |  " + name;
    line.resize(79, ' ');
    return {line, "/photos/" + name, std::string(1, '\0') + "2011:09:24 15:11:15", mask, ""};
}

// Entries are numbered from 1 and named from IMG_4700. Odd indexes get a shift mask and even ones
// the blank mask, so index 1 gives entry 2, IMG_4701.JPG, "+0000+00+00-02+30+00".
void fillProject(Project& s, int entries) {
    clearProject(s);
    s.SetShift[3] = "+0000+00+00+01+00+00";
    for (int i = 0; i < entries; ++i)
        s.ProjectTable.push_back(entry(i + 1, "IMG_" + std::to_string(4700 + i) + ".JPG",
                                       i % 2 ? "+0000+00+00-02+30+00" : BlankMask));
}

// One of the program's own files: how to make a small and a large state of it, and how to save it.
struct OwnFile {
    const char* name;
    const char* fileName;
    // A state whose saved file is small enough to pass under the size limit that follows.
    std::function<void(Declararties&)> small;
    // A state whose saved file is more than 8 bytes larger than the small one.
    std::function<void(Declararties&)> large;
    // Returns true when the save reports success.
    std::function<bool(Declararties&)> save;
};

// Settings count as saved when saveSettings returns a non-empty string. Their large state grows
// the file through a 300-character language name.
const OwnFile ownFiles[] = {
    {"project", "trip.kvo", [](Declararties& s) { fillProject(s.project, 1); }, [](Declararties& s) { fillProject(s.project, 60); },
     [](Declararties& s) { return saveProject(s.project, s.ProgramFolder + "/trip.kvo"); }},
    {"settings", "Kavelora.ini", [](Declararties& s) { s.LanguageName = "KaveloraNL.lng"; },
     [](Declararties& s) { s.LanguageName = std::string(300, 'n') + ".lng"; },
     [](Declararties& s) { return !saveSettings(s).empty(); }},
    {"language", "KaveloraEN.lng",
     [](Declararties& s) {
         // Sets the text count so that writeLanguageFile writes up to LanguageLastIndex texts.
         s.LanguageTextCount = LanguageLastIndex;
         s.LanguageTable[1] = "File";
     },
     [](Declararties& s) {
         s.LanguageTextCount = LanguageLastIndex;
         // Unlike the small state, which sets only text 1, this fills the whole table.
         loadLanguageTable(s.LanguageTable, s.ProgramFolder, "");
     },
     [](Declararties& s) { return writeLanguageFile(s.LanguageTable, s.LanguageTextCount, s.ProgramFolder); }},
};

// Lets gtest print a parameter by its name instead of its raw bytes.
void PrintTo(const OwnFile& f, std::ostream* os) { *os << f.name; }

class FullDisk : public ::testing::TestWithParam<OwnFile> {};

TEST_P(FullDisk, KeepsThePreviousFileWhole) {
    const OwnFile& f = GetParam();
    TempDir dir;
    TempDir config;
    Declararties s;
    s.ProgramFolder = dir.path();
    // The settings fall back to the user's configuration folder: point it at a folder of the test's.
    struct ConfigHome {
        // Overwrites any value already set. The destructor unsets it when the test ends, also when
        // an ASSERT returns early.
        explicit ConfigHome(const std::string& p) { ::setenv("XDG_CONFIG_HOME", p.c_str(), 1); }
        ~ConfigHome() { ::unsetenv("XDG_CONFIG_HOME"); }
    } home(config.path());
    f.small(s);
    // The first save must succeed, so there is a previous file to protect.
    ASSERT_TRUE(f.save(s));
    const std::string path = dir.file(f.fileName);
    const std::string previous = readBytes(path);
    ASSERT_FALSE(previous.empty());

    f.large(s);
    // The new content is larger than the limit, the old one fits: only the write of the new file fails.
    const long limit = static_cast<long>(previous.size()) + 8;
    const int saved = inChildWithFileSizeLimit(limit, [&] { return f.save(s) ? 1 : 0; });
    EXPECT_EQ(saved, 0) << "the failed save must be reported";
    EXPECT_EQ(readBytes(path), previous);
    // The program folder must hold only the file itself after the failure.
    EXPECT_EQ(folderNames(dir.path()), std::set<std::string>{f.fileName}) << "no temporary file may stay";
    // A failed save must not fall back to writing the settings into the configuration folder.
    EXPECT_EQ(folderNames(config.path() + "/kavelora").count("Kavelora.ini"), 0u);

    // Without the limit the same save succeeds.
    EXPECT_TRUE(f.save(s));
    // Shows the large state really changes the file, so the limited save had something to lose.
    EXPECT_NE(readBytes(path), previous);
}

INSTANTIATE_TEST_SUITE_P(OwnFiles, FullDisk, ::testing::ValuesIn(ownFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// Readers of the program's own files: each reads a damaged copy of a file it wrote, and the result must
// keep the reader's invariants.
struct Reader {
    const char* name;
    // Produces the bytes of a file as the program itself writes it.
    std::function<std::string()> written;
    // Gets the undamaged bytes and the damaged ones to judge the damaged load against.
    std::function<void(const std::string& full, const std::string& damaged)> check;
};

bool sameEntry(const ProjectEntry& a, const ProjectEntry& b) {
    return a.ProjectLine == b.ProjectLine && a.ProjectPath == b.ProjectPath && a.ProjectDate == b.ProjectDate &&
           a.ProjectShift == b.ProjectShift && a.ProjectRemark == b.ProjectRemark;
}

// The entry count must stay within MaxEntries, and shift slots 0 and 16 must stay empty whatever
// the input.
void checkProject(const std::string& full, const std::string& damaged) {
    Project whole, s;
    loadProjectBytes(whole, full);
    loadProjectBytes(s, damaged);
    ASSERT_LE(s.EntryCount(), MaxEntries);
    EXPECT_TRUE(s.SetShift[0].empty() && s.SetShift[16].empty());
    // A prefix loads a leading part of the same entries, each whole.
    if (full.compare(0, damaged.size(), damaged) == 0) {
        ASSERT_LE(s.EntryCount(), whole.EntryCount());
        for (int i = 0; i < s.EntryCount(); ++i) EXPECT_TRUE(sameEntry(s.ProjectTable[i], whole.ProjectTable[i]));
    }
    // What was loaded saves and loads back unchanged: every line as stored.
    std::string saved;
    // The round trip is checked only when the loaded state serializes, and the reload must report
    // Complete.
    if (serializeProject(s, saved)) {
        Project r;
        EXPECT_EQ(loadProjectBytes(r, saved), ProjectLoadStatus::Complete);
        ASSERT_EQ(r.EntryCount(), s.EntryCount());
        for (int i = 0; i < s.EntryCount(); ++i) EXPECT_TRUE(sameEntry(r.ProjectTable[i], s.ProjectTable[i]));
    }
}

// Starts from the table loadLanguageTable fills, overlays the damaged bytes, and requires that no
// text holds a CR or LF.
void checkLanguage(const std::string&, const std::string& damaged) {
    TextTable table;
    loadLanguageTable(table, "", "");
    applyLanguageBytes(table, damaged);
    for (const std::string& t : table) EXPECT_EQ(t.find_first_of("\r\n"), std::string::npos);
}

void checkSettings(const std::string&, const std::string& damaged) {
    Declararties s;
    applySettingsBytes(s, damaged);
    // The interval code must stay in 0..3, and the millisecond interval must match it.
    EXPECT_GE(s.DiaIntervalCode, 0);
    EXPECT_LE(s.DiaIntervalCode, 3);
    EXPECT_EQ(s.SlideIntervalMs, slideIntervalForCode(s.DiaIntervalCode));
    EXPECT_TRUE(s.LanguageName.empty() || isBareFileName(s.LanguageName)) << s.LanguageName;
}

// The project has a remark on its third entry. The settings use interval code 3, the top of the
// checked range.
const Reader readers[] = {
    {"project",
     [] {
         Project s;
         fillProject(s, 4);
         s.ProjectTable[2].ProjectRemark = "a remark";
         std::string out;
         serializeProject(s, out);
         return out;
     },
     checkProject},
    {"language",
     [] {
         TextTable table;
         loadLanguageTable(table, "", "");
         return languageFileText(table, LanguageLastIndex);
     },
     checkLanguage},
    {"settings",
     [] {
         Declararties s;
         s.LanguageName = "KaveloraNL.lng";
         s.DiaIntervalCode = 3;
         return settingsText(s);
     },
     checkSettings},
};

void PrintTo(const Reader& r, std::ostream* os) { *os << r.name; }

class DamagedFile : public ::testing::TestWithParam<Reader> {};

TEST_P(DamagedFile, EveryPrefixLoads) {
    const Reader& r = GetParam();
    const std::string full = r.written();
    ASSERT_FALSE(full.empty());
    // Lengths run from 0 to the full size inclusive, so a 3-byte file is checked four times.
    for (std::size_t n = 0; n <= full.size(); ++n) {
        r.check(full, full.substr(0, n));
        // Stops at the first failing prefix and reports its length, so later prefixes add no
        // repeated failures.
        if (::testing::Test::HasFailure()) FAIL() << "prefix of " << n << " bytes";
    }
}

TEST_P(DamagedFile, RandomMutationsLoad) {
    const Reader& r = GetParam();
    const std::string full = r.written();
    // A fixed seed makes every round reproducible from the round number.
    std::mt19937 rng(20261212);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = full;
        const int edits = 1 + static_cast<int>(rng() % 8);
        // The loop stops once erasures empty the string, since rng() % bytes.size() would then
        // divide by zero.
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            const std::size_t at = rng() % bytes.size();
            switch (rng() % 4) {
            case 0: bytes[at] = static_cast<char>(rng()); break;                        // a byte changed
            case 1: bytes[at] = static_cast<char>(bytes[at] ^ (1 << (rng() % 8))); break;  // a bit flipped
            // std::string::erase stops at the end, so a count past the end only removes the tail.
            case 2: bytes.erase(at, 1 + rng() % 16); break;                             // bytes lost
            // Inserts one to four copies of a single random byte.
            default: bytes.insert(at, std::string(1 + rng() % 4, static_cast<char>(rng()))); break;
            }
        }
        r.check(full, bytes);
        if (::testing::Test::HasFailure()) FAIL() << "mutation round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(OwnFiles, DamagedFile, ::testing::ValuesIn(readers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

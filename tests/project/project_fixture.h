// Helpers of the project tests: entries built from their parts, a plain exchange sort to compare the
// date sort with, the invariants of the project, and photos built in code.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/project.h"
#include "project/project_file.h"
#include "project/project_list.h"
#include "tests/support/jpeg_builder.h"
#include "tests/support/testutil.h"

namespace kavelora::test {

// An entry as adding a photo makes it; date is "YYYY:MM:DD HH:MM:SS".
inline ProjectEntry makeEntry(int number, const std::string& set, const std::string& date, const std::string& name) {
    ProjectEntry e;
    e.ProjectLine = formatListLine(number, set, " " + date, name);
    e.ProjectPath = "/photos/" + name;
    e.ProjectDate = " " + date;
    e.ProjectShift = BlankMask;
    return e;
}

// A project of entries numbered 1.. with the given dates, all in set 1, named p<i>.jpg.
inline Project projectWithDates(const std::vector<std::string>& dates) {
    Project s;
    for (int n = 1; n <= 15; ++n) s.SetShift[n] = BlankMask;
    for (std::size_t i = 0; i < dates.size(); ++i)
        s.ProjectTable.push_back(makeEntry(int(i) + 1, "SET 01", dates[i], "p" + std::to_string(i) + ".jpg"));
    return s;
}

// The date sort as an exchange sort of neighbours, pass after pass until a pass swaps nothing; a
// swapped line takes the number of its new position. Lines of the same date and time stand in the
// natural order of their file names (the photos here carry no sub-seconds).
inline std::vector<ProjectEntry> exchangeSorted(std::vector<ProjectEntry> t) {
    auto key = [](const ProjectEntry& e) {
        return e.ProjectLine.size() > 21 ? e.ProjectLine.substr(21, 23) : std::string();
    };
    auto name = [](const ProjectEntry& e) { return e.ProjectPath.substr(e.ProjectPath.rfind('/') + 1); };
    auto wrongOrder = [&](const ProjectEntry& a, const ProjectEntry& b) {
        return key(a) > key(b) || (key(a) == key(b) && naturalLess(name(b), name(a)));
    };
    auto number = [](const std::string& line, std::size_t n) {
        char buf[24];
        std::snprintf(buf, sizeof buf, "%04zu", n);
        return " " + std::string(buf) + (line.size() > 5 ? line.substr(5) : std::string());
    };
    bool clean = false;
    while (!clean) {
        clean = true;
        for (std::size_t i = 0; i + 1 < t.size(); ++i) {
            if (wrongOrder(t[i], t[i + 1])) {
                std::swap(t[i].ProjectLine, t[i + 1].ProjectLine);
                std::swap(t[i].ProjectPath, t[i + 1].ProjectPath);
                std::swap(t[i].ProjectDate, t[i + 1].ProjectDate);
                std::swap(t[i].ProjectShift, t[i + 1].ProjectShift);
                std::swap(t[i].ProjectRemark, t[i + 1].ProjectRemark);
                t[i].ProjectLine = number(t[i].ProjectLine, i + 1);
                t[i + 1].ProjectLine = number(t[i + 1].ProjectLine, i + 2);
                clean = false;
            }
        }
    }
    return t;
}

inline bool sameEntry(const ProjectEntry& a, const ProjectEntry& b) {
    return a.ProjectLine == b.ProjectLine && a.ProjectPath == b.ProjectPath && a.ProjectDate == b.ProjectDate &&
           a.ProjectShift == b.ProjectShift && a.ProjectRemark == b.ProjectRemark;
}

inline void expectSameEntries(const std::vector<ProjectEntry>& got, const std::vector<ProjectEntry>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(sameEntry(got[i], want[i])) << "row " << i;
}

// Line i carries number i + 1 and every line is 79 characters long.
inline void expectInvariants(const Project& s) {
    for (int i = 0; i < s.EntryCount(); ++i) {
        const std::string& line = s.ProjectTable[i].ProjectLine;
        ASSERT_EQ(line.size(), 79u) << "row " << i;
        char want[24];
        std::snprintf(want, sizeof want, " %04d", i + 1);
        ASSERT_EQ(line.substr(0, 5), want) << "row " << i;
    }
    ASSERT_LE(s.EntryCount(), MaxEntries);
}

// A small JPEG with the given original timestamp (none when empty) written at path.
inline void writePhoto(const std::string& path, const std::string& original, const std::string& digitized = {}) {
    ExifImage img;
    if (original.empty()) img.original.reset();
    else img.original = original;
    if (digitized.empty()) img.digitized = img.original;
    else img.digitized = digitized;
    writeBytes(path, buildJpeg(img).bytes);
}

}  // namespace kavelora::test

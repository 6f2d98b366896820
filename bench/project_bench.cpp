// Micro benchmarks of the sorting project: the date sort, saving and loading a full project, and
// adding photos (a metadata read each).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "project/project.h"
#include "metadata/timestamps.h"
#include "project/project_file.h"
#include "project/project_list.h"

namespace {

using namespace kavelora;
namespace fs = std::filesystem;

// A full project of 9,999 entries; dates random (a few repeated) or rising.
Project fullProject(bool sorted) {
    Project s;
    clearProject(s);
    // A fixed seed gives every run the same random dates.
    std::mt19937 rng(42);
    for (int i = 0; i < MaxEntries; ++i) {
        // Sorted mode spreads dates by i*7919: i=1 gives n=7919, year 2019, month 12, day 10,
        // 02:59:59. The dates are not in order until sortOnDate runs below.
        long n = sorted ? i * 7919L : static_cast<long>(rng() % 5000000);
        const std::string date = " 20" + padNumber(10 + n % 10, 2) + ":" + padNumber(1 + n / 10 % 12, 2) + ":" +
                                 padNumber(1 + n / 120 % 28, 2) + " " + padNumber(n / 3360 % 24, 2) + ":" +
                                 padNumber(n / 3 % 60, 2) + ":" + padNumber(n % 60, 2);
        ProjectEntry e;
        // Lines are numbered from 1, and the set names cycle through SET 01 to SET 09.
        e.ProjectLine = formatListLine(i + 1, "SET 0" + std::to_string(1 + i % 9), date, "IMG_" + std::to_string(i) + ".JPG");
        e.ProjectPath = "/home/user/Pictures/2011/holiday/IMG_" + std::to_string(i) + ".JPG";
        e.ProjectDate = date;
        e.ProjectShift = BlankMask;
        s.ProjectTable.push_back(std::move(e));
    }
    if (sorted) sortOnDate(s);
    return s;
}

void BM_SortOnDateRandom(benchmark::State& state) {
    const Project start = fullProject(false);
    Project s;
    for (auto _ : state) {
        // The copy of the unsorted start is kept out of the timing, so each iteration sorts the
        // same input.
        state.PauseTiming();
        s = start;
        state.ResumeTiming();
        sortOnDate(s);
        benchmark::DoNotOptimize(s.ProjectTable.data());
    }
}
BENCHMARK(BM_SortOnDateRandom)->Unit(benchmark::kMillisecond);

void BM_SortOnDateSorted(benchmark::State& state) {
    Project s = fullProject(true);
    for (auto _ : state) {
        // The project is already sorted before the first iteration and stays sorted, so this times
        // the ordered case.
        sortOnDate(s);
        benchmark::DoNotOptimize(s.ProjectTable.data());
    }
}
BENCHMARK(BM_SortOnDateSorted)->Unit(benchmark::kMillisecond);

// The process id keeps two benchmark processes from sharing one file.
std::string tempProjectPath() { return (fs::temp_directory_path() / ("kavelora-bench-" + std::to_string(::getpid()) + ".kvo")).string(); }

void BM_SaveProject(benchmark::State& state) {
    const Project s = fullProject(false);
    const std::string path = tempProjectPath();
    for (auto _ : state)
        if (!saveProject(s, path)) state.SkipWithError("cannot save");
    // The size is read after the loop, so it is the file from the last save.
    state.counters["bytes"] = static_cast<double>(fs::file_size(path));
    fs::remove(path);
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

void BM_LoadProject(benchmark::State& state) {
    const std::string path = tempProjectPath();
    // The file is saved once, untimed; each iteration loads it into the same Project.
    if (!saveProject(fullProject(false), path)) state.SkipWithError("cannot save");
    Project s;
    for (auto _ : state)
        if (loadProjectFile(s, path) != ProjectLoadStatus::Complete) state.SkipWithError("cannot load");
    fs::remove(path);
}
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond);

// The folder of photos to add: KAVELORA_BENCH_CORPUS when set (a folder of copies of the samples),
// otherwise 2,000 copies of the samples made once in a temporary folder.
std::string corpusFolder(std::vector<std::string>& names) {
    // The statics mean the folder is prepared and listed once per process; later calls copy the
    // cached list.
    static std::string folder;
    static std::vector<std::string> files;
    if (folder.empty()) {
        // A set but empty variable counts as unset.
        if (const char* env = std::getenv("KAVELORA_BENCH_CORPUS"); env && *env) {
            folder = env;
        } else {
            folder = (fs::temp_directory_path() / ("kavelora-bench-corpus-" + std::to_string(::getpid()))).string();
            fs::create_directories(folder);
            std::vector<fs::path> samples;
            for (const auto& f : fs::directory_iterator(KAVELORA_SAMPLES_DIR))
                if (f.path().extension() == ".jpg") samples.push_back(f.path());
            // Sorting makes the round-robin order fixed: with 3 samples, P0000 to P0002 take them
            // in turn and P0003 starts over at the first.
            std::sort(samples.begin(), samples.end());
            // With no samples nothing is copied, and the benchmark then skips for lack of photos.
            for (int i = 0; !samples.empty() && i < 2000; ++i)
                fs::copy_file(samples[i % samples.size()], fs::path(folder) / ("P" + padNumber(i, 4) + ".jpg"));
            // Only a folder made here is removed at exit; a folder named by the variable is left
            // alone.
            std::atexit([] { fs::remove_all(folder); });
        }
        for (const auto& f : fs::directory_iterator(folder))
            if (f.is_regular_file()) files.push_back(f.path().filename().string());
        std::sort(files.begin(), files.end());
        // At most 2,000 names are kept, so every run adds the same number.
        if (files.size() > 2000) files.resize(2000);
    }
    names = files;
    return folder;
}

void BM_Add2000Photos(benchmark::State& state) {
    std::vector<std::string> names;
    const std::string folder = corpusFolder(names);
    if (names.size() < 2000) {
        state.SkipWithError("fewer than 2,000 photos in the corpus");
        return;
    }
    for (auto _ : state) {
        // A fresh, cleared project each iteration, so every add starts from empty.
        Project s;
        clearProject(s);
        addSelectedFiles(s, folder, names, "SET 01");
        benchmark::DoNotOptimize(s.ProjectTable.data());
    }
    state.counters["photos"] = static_cast<double>(names.size());
}
BENCHMARK(BM_Add2000Photos)->Unit(benchmark::kMillisecond);

}  // namespace


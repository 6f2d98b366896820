// Reads kept in flight: results in input order whatever order the reads finish in, with files that
// fail, vanish mid-run or appear twice; cancel at a chosen item; an error rethrown at its item.
#include "core/parallel_reads.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "tests/support/testutil.h"

namespace kavelora {
namespace {

using test::TempDir;

// What one read gives: the file's bytes, or why there are none.
struct Read {
    bool ok = false;
    std::string bytes;
};

Read readFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    Read r{true, {}};
    char buf[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buf, sizeof buf);
        if (got < 0) r = {};
        if (got <= 0) break;
        r.bytes.append(buf, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return r;
}

// One position of the input: a plain file, one that never existed, a folder (opens, cannot be read),
// one deleted while the reads run, or a second mention of an earlier position.
enum class Kind { Good, Missing, Folder, Vanishes, SameAs };
struct Item {
    Kind kind;
    int sameAs = -1;
};

struct OrderCase {
    const char* name;
    std::vector<Item> items;
};

std::vector<OrderCase> orderCases() {
    const Item g{Kind::Good}, miss{Kind::Missing}, dir{Kind::Folder}, gone{Kind::Vanishes};
    auto same = [](int i) { return Item{Kind::SameAs, i}; };
    std::vector<Item> many;
    for (int i = 0; i < 200; ++i) many.push_back(i % 7 == 3 ? miss : i % 11 == 5 ? gone : i % 13 == 0 && i ? same(i / 2) : g);
    return {
        {"AllGood", {g, g, g, g, g, g, g, g, g, g, g, g}},
        {"FailingFiles", {miss, g, dir, g, g, miss, miss, g, dir}},
        {"VanishingFiles", {g, gone, g, g, gone, gone, g}},
        {"Duplicates", {g, same(0), g, same(0), same(2), g, same(5), same(5)}},
        {"DuplicateOfMissing", {miss, same(0), g, same(2)}},
        {"Mixed200", many},
    };
}

class OrderTest : public ::testing::TestWithParam<std::tuple<OrderCase, int>> {};

TEST_P(OrderTest, ResultsKeepInputOrder) {
    const auto& [c, inFlight] = GetParam();
    TempDir dir;
    std::vector<std::string> paths;
    std::vector<Read> expected;
    std::set<std::string> vanishing;
    for (std::size_t i = 0; i < c.items.size(); ++i) {
        const Item& it = c.items[i];
        const std::string path = dir.file("f" + std::to_string(i));
        switch (it.kind) {
        case Kind::Good:
            test::writeBytes(path, "photo " + std::to_string(i));
            paths.push_back(path);
            expected.push_back({true, "photo " + std::to_string(i)});
            break;
        case Kind::Missing:
            paths.push_back(path);
            expected.push_back({});
            break;
        case Kind::Folder:
            std::filesystem::create_directory(path);
            paths.push_back(path);
            expected.push_back({});
            break;
        case Kind::Vanishes:
            test::writeBytes(path, "soon gone");
            vanishing.insert(path);
            paths.push_back(path);
            expected.push_back({});
            break;
        case Kind::SameAs:
            paths.push_back(paths[static_cast<std::size_t>(it.sameAs)]);
            expected.push_back(expected[static_cast<std::size_t>(it.sameAs)]);
            break;
        }
    }
    // The first read deletes every vanishing file before it reads its own, so they are gone before their
    // turn whichever thread gets there first.
    std::once_flag removeOnce;
    std::atomic<int> reads{0};
    auto read = [&](const std::string& path) {
        std::call_once(removeOnce, [&] {
            for (const auto& p : vanishing) ::unlink(p.c_str());
        });
        // Earlier items take longer, so with several threads later ones finish first.
        const int n = reads++;
        std::this_thread::sleep_for(std::chrono::microseconds(n % 5 == 0 ? 3000 : 200));
        return readFile(path);
    };

    std::vector<std::size_t> progress;
    WorkControl control;
    control.inFlight = inFlight;
    control.progress = [&](std::size_t done, std::size_t total) {
        EXPECT_EQ(total, paths.size());
        progress.push_back(done);
    };
    const std::vector<Read> got = readMany(paths, read, control);

    ASSERT_EQ(got.size(), paths.size());
    EXPECT_EQ(reads.load(), static_cast<int>(paths.size()));
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].ok, expected[i].ok) << "item " << i << " " << paths[i];
        EXPECT_EQ(got[i].bytes, expected[i].bytes) << "item " << i;
    }
    ASSERT_EQ(progress.size(), paths.size());
    for (std::size_t i = 0; i < progress.size(); ++i) EXPECT_EQ(progress[i], i + 1);
}

INSTANTIATE_TEST_SUITE_P(Table, OrderTest, ::testing::Combine(::testing::ValuesIn(orderCases()), ::testing::Values(1, 3, 8)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(std::get<1>(info.param)) + "InFlight";
                         });

// The items taken are exactly those whose read ran, in order from the first: nothing read is lost,
// and nothing is read twice or out of turn.
void expectPrefix(const std::vector<std::size_t>& taken, const std::vector<std::size_t>& readItems) {
    for (std::size_t i = 0; i < taken.size(); ++i) ASSERT_EQ(taken[i], i);
    std::vector<std::size_t> sorted = readItems;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, taken);
}

TEST(Cancel, SetByTheItemItselfWithOneInFlightStopsRightAfterIt) {
    for (const std::size_t at : {std::size_t{0}, std::size_t{4}, std::size_t{19}}) {
        std::atomic<bool> cancel{false};
        std::mutex m;
        std::vector<std::size_t> readItems, taken;
        WorkControl control;
        control.cancel = &cancel;
        control.inFlight = 1;
        const std::size_t n = forEachInOrder<std::size_t>(
            20,
            [&](std::size_t i) {
                std::lock_guard lock(m);
                readItems.push_back(i);
                if (i == at) cancel = true;
                return i;
            },
            [&](std::size_t i, std::size_t&& v) {
                EXPECT_EQ(i, v);
                taken.push_back(i);
            },
            control);
        EXPECT_EQ(n, at + 1);
        EXPECT_EQ(taken.size(), at + 1);
        expectPrefix(taken, readItems);
    }
}

TEST(Cancel, FromTheProgressCallbackWithEightInFlight) {
    // The caller cancels after taking item 30; the reads already started finish and are handed on, and
    // none starts after the flag is seen.
    constexpr std::size_t At = 30, N = 500;
    std::atomic<bool> cancel{false};
    std::mutex m;
    std::vector<std::size_t> readItems, taken;
    WorkControl control;
    control.cancel = &cancel;
    control.inFlight = 8;
    control.progress = [&](std::size_t done, std::size_t) {
        if (done == At + 1) cancel = true;
    };
    const std::size_t n = forEachInOrder<std::size_t>(
        N,
        [&](std::size_t i) {
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            std::lock_guard lock(m);
            readItems.push_back(i);
            return i;
        },
        [&](std::size_t i, std::size_t&&) { taken.push_back(i); }, control);
    EXPECT_GE(n, At + 1);
    EXPECT_LE(n, At + 1 + WaitingPerThread * 8);  // no more had started than may wait for their turn
    EXPECT_EQ(n, taken.size());
    expectPrefix(taken, readItems);
}

TEST(Cancel, SetBeforeTheStartReadsNothing) {
    std::atomic<bool> cancel{true};
    std::atomic<int> reads{0};
    WorkControl control;
    control.cancel = &cancel;
    const auto got = readMany(std::vector<std::string>(50, "x"), [&](const std::string& p) { return ++reads, p; }, control);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(reads.load(), 0);
}

TEST(Errors, ExceptionOfAReadComesBackAtItsTurn) {
    std::vector<std::size_t> taken;
    auto run = [&] {
        forEachInOrder<int>(
            100,
            [](std::size_t i) -> int {
                if (i == 37) throw std::runtime_error("bad item");
                return static_cast<int>(i);
            },
            [&](std::size_t i, int&&) { taken.push_back(i); }, WorkControl{{}, nullptr, 6});
    };
    EXPECT_THROW(run(), std::runtime_error);
    ASSERT_EQ(taken.size(), 37u);
    for (std::size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i], i);
}

TEST(Errors, NothingToReadCallsNothing) {
    bool called = false;
    WorkControl control;
    control.progress = [&](std::size_t, std::size_t) { called = true; };
    EXPECT_EQ(forEachInOrder<int>(0, [&](std::size_t) { return called = true, 0; }, [&](std::size_t, int&&) { called = true; },
                                  control),
              0u);
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace kavelora

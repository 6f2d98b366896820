// Reading many files with several reads in flight, the results handed on in the order of the input.
//
// Photos come off memory cards and network shares where the first read of a file costs a millisecond
// or more; read one after another, that latency adds up. A few worker threads each run the ordinary
// synchronous per-file function (open, a read or two, close), so the storage sees several requests at
// once, while the calling thread takes the results strictly in input order.
//
// Why threads and not io_uring: the metadata reader's reads depend on one another (the first 16 KiB
// decide whether and where a second read goes), and a file is opened and examined before it is read.
// With io_uring each of those steps would have to become a state machine driven by completions, the
// open and stat would need a recent kernel, and io_uring is switched off in many containers and
// sandboxes (kernel.io_uring_disabled, seccomp), where a fallback to threads would be needed anyway.
// A pool of eight threads keeps as many requests in flight as a card reader or a network share
// serves in parallel, reuses the reader unchanged, and costs microseconds to start.
//
// The same control (progress callback and cancel flag) drives every long piece of work of the core,
// so the window can run it off its event loop's thread and stop it.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace kavelora {

struct WorkControl {
    // Called on the calling thread after each item has been taken: items done so far, and all items.
    std::function<void(std::size_t done, std::size_t total)> progress;
    // Set by anyone (another thread, the progress callback, a per-item function) to stop the work. It is
    // checked before each item starts; items already started finish and are handed on.
    const std::atomic<bool>* cancel = nullptr;
    // Items read at the same time; 0 means DefaultInFlight.
    int inFlight = 0;

    bool cancelled() const { return cancel != nullptr && cancel->load(std::memory_order_relaxed); }
    void report(std::size_t done, std::size_t total) const {
        if (progress) progress(done, total);
    }
};

inline constexpr int DefaultInFlight = 8;
// Results that may wait for their turn, per thread: enough that a slow item holds up no thread, few
// enough that memory stays small.
inline constexpr int WaitingPerThread = 16;

// Runs read(i) for i = 0, 1, ... n - 1 on up to control.inFlight threads, and take(i, value) on the
// calling thread in the order of i, each followed by control.progress(i + 1, n). No item starts once the
// cancel flag is set; every item whose read ran is taken, so the items taken are always 0 .. k-1 and
// nothing read is lost. At most WaitingPerThread results per thread wait for their turn, so memory stays
// small however long the list. An exception from read is rethrown here when its item's turn comes,
// after the other threads have stopped. Returns the number of items taken (n unless cancelled).
template <typename T>
std::size_t forEachInOrder(std::size_t n, const std::function<T(std::size_t)>& read,
                           const std::function<void(std::size_t, T&&)>& take, const WorkControl& control = {}) {
    const std::size_t threads = std::min<std::size_t>(n, control.inFlight > 0 ? control.inFlight : DefaultInFlight);
    if (n == 0) return 0;
    const std::size_t ringSize = threads * WaitingPerThread;

    struct Slot {
        std::optional<T> value;
        std::exception_ptr error;
        bool ready = false;
    };
    std::vector<Slot> ring(ringSize);
    std::mutex m;
    // Wake-ups cost more than a warm read: a worker wakes the caller only for the item it waits for,
    // and the caller wakes workers only when one waits for room.
    std::condition_variable itemReady, roomFree;
    std::size_t next = 0;        // the next item to start
    std::size_t taken = 0;       // items taken by the calling thread
    std::size_t waitingFor = n;  // the item the caller waits for (n: it does not wait)
    int workersWaiting = 0;
    int workersRunning = static_cast<int>(threads);
    bool stop = false;  // no more items start (an error, or the end)

    auto worker = [&] {
        std::unique_lock lock(m);
        for (;;) {
            if (!stop && next < n && !control.cancelled() && next >= taken + ringSize) {
                ++workersWaiting;
                roomFree.wait(lock, [&] { return stop || control.cancelled() || next < taken + ringSize; });
                --workersWaiting;
            }
            if (stop || next >= n || control.cancelled()) {
                --workersRunning;
                itemReady.notify_one();  // the caller may be waiting for an item that will now never start
                return;
            }
            const std::size_t i = next++;
            lock.unlock();
            // The slot is this worker's alone until it is marked ready: the caller looks only at ready
            // slots, and no other worker gets item i + ringSize before the caller has taken item i.
            Slot& slot = ring[i % ringSize];
            try {
                slot.value.emplace(read(i));
            } catch (...) {
                slot.error = std::current_exception();
            }
            lock.lock();
            slot.ready = true;
            if (i == waitingFor) itemReady.notify_one();
        }
    };

    std::vector<std::thread> pool;
    pool.reserve(threads);
    struct Joiner {
        std::vector<std::thread>& pool;
        std::mutex& m;
        std::condition_variable& roomFree;
        bool& stop;
        ~Joiner() {
            {
                std::lock_guard lock(m);
                stop = true;
            }
            roomFree.notify_all();
            for (auto& t : pool) t.join();
        }
    } joiner{pool, m, roomFree, stop};
    for (std::size_t t = 0; t < threads; ++t) pool.emplace_back(worker);

    // The caller takes every result that is ready at once, so it sleeps and locks once per batch rather
    // than once per item when the reads are quick (a warm cache).
    std::vector<Slot> batch;
    for (std::size_t i = 0; i < n;) {
        bool wake = false;
        batch.clear();
        {
            std::unique_lock lock(m);
            // Item i will come when it has started; when it has not and nothing starts any more, the end.
            // A worker that stops wakes the caller, so a cancel set from outside is seen here too.
            waitingFor = i;
            itemReady.wait(lock, [&] {
                return ring[i % ringSize].ready || (i >= next && (control.cancelled() || workersRunning == 0));
            });
            waitingFor = n;
            for (std::size_t j = i; j < n && ring[j % ringSize].ready; ++j) {
                Slot& slot = ring[j % ringSize];
                batch.push_back(std::move(slot));
                slot = Slot{};
                if (batch.back().error) {
                    stop = true;
                    break;
                }
            }
            if (batch.empty()) break;
            taken = i + batch.size();
            wake = workersWaiting > 0;
        }
        if (wake) roomFree.notify_all();
        for (Slot& slot : batch) {
            if (slot.error) std::rethrow_exception(slot.error);  // the Joiner stops and joins the pool
            take(i, std::move(*slot.value));
            ++i;
            control.report(i, n);
        }
    }
    std::size_t result;
    {
        std::lock_guard lock(m);
        result = taken;
    }
    return result;
}

// The per-file form: read(paths[i]) for every path, the results in the order of paths. A result for
// every path that was read; fewer than paths.size() only when the work was cancelled.
template <typename Read, typename T = std::invoke_result_t<Read&, const std::string&>>
std::vector<T> readMany(const std::vector<std::string>& paths, Read&& read, const WorkControl& control = {}) {
    std::vector<T> results;
    results.reserve(paths.size());
    forEachInOrder<T>(
        paths.size(), [&](std::size_t i) { return read(paths[i]); },
        [&](std::size_t, T&& value) { results.push_back(std::move(value)); }, control);
    return results;
}

}  // namespace kavelora

#include "platform/runtime/worker_pool.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace tavrel {
namespace {

// How often each piece ran, for a job of count pieces.
std::vector<int> RunCounting(std::size_t count) {
    auto runs = std::make_unique<std::atomic<int>[]>(count);
    RunInParallel(count, [&](std::size_t piece) { runs[piece].fetch_add(1); });
    std::vector<int> result(count);
    for (std::size_t i = 0; i < count; ++i) result[i] = runs[i].load();
    return result;
}

TEST(WorkerPool, EveryPieceRunsExactlyOnceBeforeTheCallReturns) {
    for (std::size_t count : {0u, 1u, 2u, 7u, 64u, 1000u}) {
        EXPECT_EQ(RunCounting(count), std::vector<int>(count, 1)) << count << " pieces";
    }
    // Many jobs back to back: a worker waking late must never run an old job's
    // pieces or take a piece of the next job twice.
    for (int job = 0; job < 300; ++job) ASSERT_EQ(RunCounting(13), std::vector<int>(13, 1)) << "job " << job;
}

TEST(WorkerPool, SpreadsOverThePoolsThreads) {
    const std::size_t threads = ParallelThreadCount();
    const unsigned cores = std::thread::hardware_concurrency();
    EXPECT_EQ(threads, cores > 1 ? cores : 1u);
    if (threads < 2) GTEST_SKIP() << "one core: every job runs on its caller";

    // Pieces that wait until a second thread has started one: they only finish if
    // the job really runs on more than the caller.
    std::mutex mutex;
    std::set<std::thread::id> seen;
    std::atomic<int> started{0};
    RunInParallel(threads * 2, [&](std::size_t) {
        {
            std::lock_guard lock(mutex);
            seen.insert(std::this_thread::get_id());
        }
        started.fetch_add(1);
        while (started.load() < 2) std::this_thread::yield();
    });
    EXPECT_GE(seen.size(), 2u);
}

TEST(WorkerPool, ALimitOfOneThreadRunsEveryPieceOnTheCaller) {
    LimitParallelThreads(1);
    EXPECT_EQ(ParallelThreadCount(), 1u);
    std::mutex mutex;
    std::set<std::thread::id> seen;
    RunInParallel(64, [&](std::size_t) {
        std::lock_guard lock(mutex);
        seen.insert(std::this_thread::get_id());
    });
    LimitParallelThreads(0);
    EXPECT_EQ(seen, std::set<std::thread::id>{std::this_thread::get_id()});
    const unsigned cores = std::thread::hardware_concurrency();
    EXPECT_EQ(ParallelThreadCount(), cores > 1 ? cores : 1u);  // the limit lifted
}

TEST(WorkerPool, AJobCapsTheThreadsItRunsOn) {
    if (ParallelThreadCount() < 3) GTEST_SKIP() << "fewer than three threads: no cap below the pool's size";
    std::mutex mutex;
    std::set<std::thread::id> seen;
    RunInParallel(
        256,
        [&](std::size_t) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));  // gives every thread time to join in
            std::lock_guard lock(mutex);
            seen.insert(std::this_thread::get_id());
        },
        2);
    EXPECT_LE(seen.size(), 2u);
}

TEST(WorkerPool, JobsFromSeveralThreadsRunOneAfterTheOther) {
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::atomic<int> total{0};
    auto caller = [&] {
        for (int job = 0; job < 50; ++job) {
            RunInParallel(8, [&](std::size_t piece) {
                // Piece 0 of each job marks it as running; two jobs at once would see both.
                if (piece == 0 && inside.fetch_add(1) != 0) overlapped = true;
                total.fetch_add(1);
                if (piece == 0) inside.fetch_sub(1);
            });
        }
    };
    std::thread a(caller);
    std::thread b(caller);
    a.join();
    b.join();
    EXPECT_EQ(total.load(), 2 * 50 * 8);
    EXPECT_FALSE(overlapped.load());
}

TEST(WorkerPool, AForkedChildRunsJobsItself) {
    RunCounting(4);  // the pool exists before the fork
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child has none of the pool's threads; waiting for them would hang.
        const std::vector<int> runs = RunCounting(50);
        ::_exit(runs == std::vector<int>(50, 1) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace tavrel

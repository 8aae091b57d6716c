#include "platform/runtime/worker_pool.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tavrel {
namespace {

// One call's pieces. It lives on the caller's stack: the caller leaves only once
// no worker holds it any more.
struct Job {
    void (*task)(void*, std::size_t);
    void* context;
    std::size_t count;
    std::atomic<std::size_t> next{0};

    // Claims and runs pieces until none is left.
    void Work() {
        for (std::size_t piece = next.fetch_add(1, std::memory_order_relaxed); piece < count;
             piece = next.fetch_add(1, std::memory_order_relaxed)) {
            task(context, piece);
        }
    }
};

// The pool's threads sleep on one condition variable and never spin: on a busy
// machine a spinning worker takes a core from some other program, and on an idle
// one it burns a laptop's battery for nothing. A job wakes only as many workers
// as it has pieces beyond the caller's first, and the caller starts on the pieces
// at once, so a worker that wakes late finds less to do, or nothing, and the job
// never waits for a thread the system has not scheduled yet.
class WorkerPool {
public:
    explicit WorkerPool(std::size_t workers) : owner_(::getpid()) {
        // Workers take no signals: those meant for the process reach its own threads.
        sigset_t all;
        sigset_t previous;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &previous);
        for (std::size_t i = 0; i < workers; ++i) {
            try {
                threads_.emplace_back([this] { Serve(); });
            } catch (const std::system_error&) {
                break;  // fewer threads are still a pool
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }

    std::size_t ThreadCount() const { return threads_.size() + 1; }

    void Run(Job& job, std::size_t helpers) {
        std::lock_guard oneJobAtATime(runMutex_);
        helpers = std::min(helpers, threads_.size());
        if (stopped_ || helpers == 0 || ::getpid() != owner_) {
            job.Work();
            return;
        }
        {
            std::lock_guard lock(mutex_);
            job_ = &job;
            openSeats_ = helpers;
        }
        // Each wake is a system call; outside the lock, so that the woken worker
        // does not at once block on it.
        for (std::size_t i = 0; i < helpers; ++i) workAvailable_.notify_one();
        job.Work();
        // Every piece is claimed. No worker joins from here on; wait for those that
        // still hold the job.
        std::unique_lock lock(mutex_);
        job_ = nullptr;
        openSeats_ = 0;
        allOut_.wait(lock, [this] { return working_ == 0; });
    }

    // Wakes and joins every worker; later jobs run on their callers.
    void Stop() {
        std::lock_guard oneJobAtATime(runMutex_);
        if (stopped_) return;
        stopped_ = true;
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        workAvailable_.notify_all();
        if (::getpid() != owner_) return;  // a forked child has none of the threads
        for (std::thread& thread : threads_) thread.join();
    }

private:
    void Serve() {
        pthread_setname_np(pthread_self(), "tavrel-worker");
        std::unique_lock lock(mutex_);
        for (;;) {
            workAvailable_.wait(lock, [this] { return stop_ || openSeats_ > 0; });
            if (stop_) return;
            --openSeats_;
            ++working_;
            Job* job = job_;
            lock.unlock();
            job->Work();
            lock.lock();
            if (--working_ == 0 && job_ == nullptr) allOut_.notify_one();
        }
    }

    const pid_t owner_;
    std::mutex runMutex_;  // one job at a time; guards stopped_
    bool stopped_ = false;
    std::vector<std::thread> threads_;

    std::mutex mutex_;  // guards what follows
    std::condition_variable workAvailable_;
    std::condition_variable allOut_;
    Job* job_ = nullptr;        // the running job while workers may still join it
    std::size_t openSeats_ = 0;  // workers woken for job_ and not yet joined
    std::size_t working_ = 0;    // workers holding a job
    bool stop_ = false;
};

WorkerPool& Pool() {
    // Never destroyed, so that a job started by some other exit handler or static
    // destructor still finds it (stopped, it runs jobs on their callers).
    static WorkerPool* pool = [] {
        const unsigned cores = std::thread::hardware_concurrency();
        auto* created = new WorkerPool(cores > 1 ? cores - 1 : 0);
        std::atexit([] { Pool().Stop(); });
        return created;
    }();
    return *pool;
}

std::atomic<std::size_t> threadLimit{0};  // 0: no limit

}  // namespace

std::size_t ParallelThreadCount() {
    const std::size_t threads = Pool().ThreadCount();
    const std::size_t limit = threadLimit.load(std::memory_order_relaxed);
    return limit == 0 ? threads : std::min(threads, limit);
}

void LimitParallelThreads(std::size_t threads) { threadLimit.store(threads, std::memory_order_relaxed); }

void RunInParallel(std::size_t count, void (*task)(void*, std::size_t), void* context, std::size_t maxThreads) {
    if (count == 0) return;
    Job job{task, context, count};
    std::size_t threads = std::min(count, ParallelThreadCount());
    if (maxThreads != 0) threads = std::min(threads, maxThreads);
    if (threads <= 1) {
        job.Work();
        return;
    }
    Pool().Run(job, threads - 1);
}

}  // namespace tavrel

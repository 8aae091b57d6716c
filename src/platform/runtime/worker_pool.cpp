#include "platform/runtime/worker_pool.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <mutex>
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

    void Run(Job& job) {
        std::lock_guard oneJobAtATime(runMutex_);
        {
            std::lock_guard lock(mutex_);
            if (stopped_ || threads_.empty() || ::getpid() != owner_) {
                job.Work();
                return;
            }
            job_ = &job;
            ++generation_;
        }
        wake_.notify_all();
        job.Work();
        // Every piece is claimed; wait for the workers still running theirs, and let
        // no late one pick the job up.
        std::unique_lock lock(mutex_);
        job_ = nullptr;
        done_.wait(lock, [this] { return busy_ == 0; });
    }

    // Wakes and joins every worker; later jobs run on their callers.
    void Stop() {
        std::lock_guard oneJobAtATime(runMutex_);
        {
            std::lock_guard lock(mutex_);
            if (stopped_) return;
            stopped_ = true;
        }
        wake_.notify_all();
        if (::getpid() != owner_) return;  // a forked child has none of the threads
        for (std::thread& thread : threads_) thread.join();
    }

private:
    void Serve() {
        pthread_setname_np(pthread_self(), "tavrel-worker");
        std::uint64_t seen = 0;
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopped_ || (job_ != nullptr && generation_ != seen); });
            if (stopped_) return;
            seen = generation_;
            Job* job = job_;
            ++busy_;
            lock.unlock();
            job->Work();
            lock.lock();
            if (--busy_ == 0) done_.notify_one();
        }
    }

    const pid_t owner_;
    std::mutex runMutex_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    Job* job_ = nullptr;            // the job being run, while it may still be joined
    std::uint64_t generation_ = 0;  // counts jobs, so a worker joins each one once
    std::size_t busy_ = 0;          // workers inside a job
    bool stopped_ = false;
    std::vector<std::thread> threads_;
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

}  // namespace

std::size_t ParallelThreadCount() { return Pool().ThreadCount(); }

void RunInParallel(std::size_t count, void (*task)(void*, std::size_t), void* context) {
    if (count == 0) return;
    Job job{task, context, count};
    if (count == 1) {
        job.Work();
        return;
    }
    Pool().Run(job);
}

}  // namespace tavrel

#include "platform/runtime/worker_pool.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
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

    bool HasPiecesLeft() const { return next.load(std::memory_order_relaxed) < count; }

    // Claims and runs pieces until none is left.
    void Work() {
        for (std::size_t piece = next.fetch_add(1, std::memory_order_relaxed); piece < count;
             piece = next.fetch_add(1, std::memory_order_relaxed)) {
            task(context, piece);
        }
    }
};

// The pool's threads each sleep on a slot of their own. A job wakes them as a
// tree: the caller wakes the first, and every worker that finds pieces left wakes
// two more before it starts on them. Waking a sleeping thread is a system call
// that can take tens of microseconds; a tree spreads those calls over the
// workers, where one caller waking everyone would pay for all of them in turn.
// A worker that has finished a job spins for a moment before it sleeps, and so
// does a caller waiting for the workers' last pieces.
class WorkerPool {
public:
    explicit WorkerPool(std::size_t workers) : owner_(::getpid()), slots_(workers) {
        // Workers take no signals: those meant for the process reach its own threads.
        sigset_t all;
        sigset_t previous;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &previous);
        for (std::size_t i = 0; i < workers; ++i) {
            try {
                threads_.emplace_back([this, i] { Serve(i); });
            } catch (const std::system_error&) {
                break;  // fewer threads are still a pool
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }

    std::size_t ThreadCount() const { return threads_.size() + 1; }

    void Run(Job& job) {
        std::lock_guard oneJobAtATime(runMutex_);
        if (stopped_ || threads_.empty() || ::getpid() != owner_) {
            job.Work();
            return;
        }
        Hand(job, 0);
        job.Work();
        // Every piece is claimed; wait for the workers still holding the job. They
        // are most often about to finish their last piece.
        if (SpinUntil([this] { return busy_.load(std::memory_order_acquire) == 0; })) return;
        std::unique_lock lock(doneMutex_);
        done_.wait(lock, [this] { return busy_.load(std::memory_order_acquire) == 0; });
    }

    // Wakes and joins every worker; later jobs run on their callers.
    void Stop() {
        std::lock_guard oneJobAtATime(runMutex_);
        if (stopped_) return;
        stopped_ = true;
        for (std::size_t i = 0; i < threads_.size(); ++i) {
            std::lock_guard lock(slots_[i].mutex);
            slots_[i].stop = true;
            slots_[i].wake.notify_one();
        }
        if (::getpid() != owner_) return;  // a forked child has none of the threads
        for (std::thread& thread : threads_) thread.join();
    }

private:
    struct Slot {
        std::atomic<Job*> job{nullptr};
        std::atomic<bool> sleeping{false};
        std::mutex mutex;
        std::condition_variable wake;
        bool stop = false;  // guarded by mutex
    };

    // Gives the job to worker i, if there is such a worker and work for it. It
    // counts as busy from here on, so the caller waits for it.
    void Hand(Job& job, std::size_t i) {
        if (i >= threads_.size() || !job.HasPiecesLeft()) return;
        busy_.fetch_add(1, std::memory_order_relaxed);
        Slot& slot = slots_[i];
        slot.job.store(&job);
        // A worker still spinning takes the job by itself; only a sleeping one needs
        // the system call. (It marks itself sleeping before it looks at job for the
        // last time, so one of the two sides always sees the other.)
        if (slot.sleeping.load()) {
            std::lock_guard lock(slot.mutex);
            slot.wake.notify_one();
        }
    }

    void Serve(std::size_t i) {
        pthread_setname_np(pthread_self(), "tavrel-worker");
        Slot& slot = slots_[i];
        for (;;) {
            Job* job = Await(slot);
            if (job == nullptr) return;
            Hand(*job, 2 * i + 1);
            Hand(*job, 2 * i + 2);
            job->Work();
            if (busy_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                // The last one out tells the caller, under the lock it waits with.
                std::lock_guard lock(doneMutex_);
                done_.notify_one();
            }
        }
    }

    // The next job handed to the slot, or null when the pool stops. Spins a little
    // before it sleeps: jobs often come in quick succession (one per file of a
    // drop), and a spinning worker starts at once.
    static Job* Await(Slot& slot) {
        Job* job = nullptr;
        if (SpinUntil([&] { return (job = slot.job.exchange(nullptr, std::memory_order_acquire)) != nullptr; })) {
            return job;
        }
        std::unique_lock lock(slot.mutex);
        slot.sleeping.store(true);
        slot.wake.wait(lock, [&] { return slot.job.load() != nullptr || slot.stop; });
        slot.sleeping.store(false);
        return slot.stop ? nullptr : slot.job.exchange(nullptr);
    }

    // Whether done() became true within a short spin.
    template <class Done>
    static bool SpinUntil(Done done) {
        const auto end = std::chrono::steady_clock::now() + kSpin;
        do {
            for (int i = 0; i < 64; ++i) {
                if (done()) return true;
                CpuRelax();
            }
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    static void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

    // About as long as a batch step spends between two files; short enough that
    // an idle pool costs nothing that shows.
    static constexpr std::chrono::microseconds kSpin{300};

    const pid_t owner_;
    std::mutex runMutex_;  // one job at a time; guards stopped_
    bool stopped_ = false;
    std::vector<Slot> slots_;
    std::vector<std::thread> threads_;
    std::atomic<std::size_t> busy_{0};  // workers handed the current job and not done with it
    std::mutex doneMutex_;
    std::condition_variable done_;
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

#pragma once
// Spreading independent pieces of one job over the machine's cores.
//
// One pool of threads serves the whole process. It starts on first use with one
// thread less than the machine has cores (the caller is the last one), and its
// threads sleep while there is no work; a job wakes no more of them than it has
// pieces to share. They are stopped and joined when the process ends normally; a
// process that ends through _exit does not wait for them.

#include <cstddef>
#include <type_traits>

namespace tavrel {

// How many threads a job runs on at most: the pool's threads and the caller.
std::size_t ParallelThreadCount();

// From now on, jobs run on at most this many threads, the caller included (1:
// every job on its caller; 0: no limit). For measuring what the pool gains.
void LimitParallelThreads(std::size_t threads);

// Runs task(context, 0) .. task(context, count - 1), each exactly once, on the
// pool's threads and the calling thread, and returns when all of them have
// finished. In which order and on which thread the pieces run is not defined, so
// they must not depend on each other; a task must not throw. Jobs from several
// threads run one after the other. Without a pool (one core, a forked child, or
// after the pool has been stopped at exit) the caller runs every piece itself.
// maxThreads, when not 0, caps the threads the job runs on, the caller included.
void RunInParallel(std::size_t count, void (*task)(void* context, std::size_t piece), void* context,
                   std::size_t maxThreads = 0);

// The same for any callable taking the piece's index.
template <class Task>
void RunInParallel(std::size_t count, Task&& task, std::size_t maxThreads = 0) {
    using TaskType = std::remove_reference_t<Task>;
    RunInParallel(
        count, [](void* context, std::size_t piece) { (*static_cast<TaskType*>(context))(piece); },
        const_cast<std::remove_const_t<TaskType>*>(&task), maxThreads);
}

}  // namespace tavrel

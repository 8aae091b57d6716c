#include "platform/runtime/out_of_memory.h"

#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <new>
#include <thread>

#include "platform/memory/allocation_failure.h"
#include "platform/runtime/fault_text.h"
#include "platform/runtime/program.h"

namespace tavrel {
namespace {

// Enough for the box: its window, canvas and the font's first glyphs.
constexpr std::size_t kReserveBytes = std::size_t{8} << 20;

char* reserve = nullptr;
std::atomic<bool> faulting{false};
std::thread::id userInterfaceThread;

constexpr char kOutOfMemoryLine[] = "Memory is exhausted: an allocation failed.";

[[noreturn]] void EndWithoutBox() {
    static constexpr char line[] = "tavrel: Memory is exhausted: an allocation failed.\n";
    [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, line, sizeof line - 1);
    ::_exit(-1);
}

}  // namespace

void OnAllocationFailure() {
    if (AllocationFailureGivesValue::Active()) throw std::bad_alloc();
    // A second failure while the box is being made, or one on a worker thread (the
    // user-interface thread may be waiting for it), gets no box.
    if (faulting.exchange(true) || std::this_thread::get_id() != userInterfaceThread) EndWithoutBox();
    delete[] reserve;
    reserve = nullptr;
    RtFault(fault_text::kOutOfMemory, kOutOfMemoryLine);
}

void MakeOutOfMemoryAFault() {
    userInterfaceThread = std::this_thread::get_id();
    if (reserve == nullptr) reserve = new (std::nothrow) char[kReserveBytes];
    std::set_new_handler(OnAllocationFailure);
}

}  // namespace tavrel

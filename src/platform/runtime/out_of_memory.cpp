#include "platform/runtime/out_of_memory.h"

#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <new>
#include <string_view>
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
    // Nothing may be allocated here: the line goes out in pieces as it stands.
    for (std::string_view piece : {std::string_view("tavrel: "), std::string_view(kOutOfMemoryLine),
                                   std::string_view("\n")}) {
        [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, piece.data(), piece.size());
    }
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

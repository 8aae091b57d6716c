/*
 * Replaces every global operator new and delete shown here so that this test program's memory
 * comes from malloc or posix_memalign and goes back through free, with one shared threshold that
 * makes large requests fail. Allocate serves the throwing forms, and AllocateOrNull wraps it for
 * the nothrow forms by turning std::bad_alloc into null. A request of at least failFrom bytes is
 * treated like an exhausted system: the current new handler runs and the request is tried again,
 * or std::bad_alloc is thrown when no handler is set. FailAllocationsFrom moves the threshold at
 * any time.
 */
#include "out_of_memory/failing_allocator.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace tavrel {
namespace {

// Relaxed ordering is enough because only the threshold's own value is read; no other data is
// published with it.
std::atomic<std::size_t> failFrom{SIZE_MAX};

void* Allocate(std::size_t size, std::size_t alignment) {
    // malloc(0) may return null, which the loop below would take for a failure.
    if (size == 0) size = 1;
    for (;;) {
        void* block = nullptr;
        // With the threshold at 32 MiB, a 64 MiB request skips allocation here, leaves block null
        // and goes to the new handler.
        if (size < failFrom.load(std::memory_order_relaxed)) {
            // malloc already aligns to max_align_t; stricter alignments use posix_memalign, whose
            // blocks free also releases.
            if (alignment <= alignof(std::max_align_t)) {
                block = std::malloc(size);
            } else if (::posix_memalign(&block, alignment, size) != 0) {
                block = nullptr;
            }
        }
        if (block != nullptr) return block;
        // The handler is called on each failed try, and the request is retried after it returns.
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

void* AllocateOrNull(std::size_t size, std::size_t alignment) noexcept {
    try {
        return Allocate(size, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

constexpr std::size_t kPlain = alignof(std::max_align_t);

}  // namespace

void FailAllocationsFrom(std::size_t bytes) { failFrom.store(bytes, std::memory_order_relaxed); }

}  // namespace tavrel

// Every form is replaced, so that all of this program's memory comes from malloc
// and goes back through free (mixing in the sanitizer's own forms would be a
// mismatch).
void* operator new(std::size_t size) { return tavrel::Allocate(size, tavrel::kPlain); }
void* operator new[](std::size_t size) { return tavrel::Allocate(size, tavrel::kPlain); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return tavrel::AllocateOrNull(size, tavrel::kPlain); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return tavrel::AllocateOrNull(size, tavrel::kPlain);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return tavrel::Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return tavrel::Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return tavrel::AllocateOrNull(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return tavrel::AllocateOrNull(size, static_cast<std::size_t>(alignment));
}
// The size and alignment arguments are ignored: every block came from malloc or posix_memalign, so
// free releases it.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }

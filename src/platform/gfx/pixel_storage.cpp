/*
 * Large pixel buffers come straight from anonymous mappings aligned to 2 MiB and advised for huge
 * pages. MappedSize fixes how much is mapped, and FreeLargeStorage recomputes it from the size it
 * is given, so both calls must receive the same size.
 */
#include "platform/gfx/pixel_storage.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace tavrel::gfx {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kPage = 4096;

constexpr std::size_t RoundUp(std::size_t size, std::size_t unit) { return (size + unit - 1) / unit * unit; }

// How much is mapped for `size` bytes (see AllocateLargeStorage).
constexpr std::size_t MappedSize(std::size_t size) {
    // Example: 3.6 MiB leaves a 1.6 MiB tail, at least 1.5 MiB, so 4 MiB is mapped; 3 MiB leaves a
    // 1 MiB tail and stays 3 MiB, rounded to 4 KiB.
    const std::size_t tail = size % kHugePage;
    if (tail >= kHugePage / 4 * 3) return RoundUp(size, kHugePage);
    return RoundUp(size, kPage);
}

void* MapAligned(std::size_t size) {
    const std::size_t mapped = MappedSize(size);
    // Map a huge page more than needed, then give back what lies before the first
    // boundary and after the end.
    void* raw = mmap(nullptr, mapped + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto begin = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = RoundUp(begin, kHugePage);
    if (aligned > begin) munmap(raw, aligned - begin);
    const std::uintptr_t end = begin + mapped + kHugePage;
    if (end > aligned + mapped) munmap(reinterpret_cast<void*>(aligned + mapped), end - (aligned + mapped));
    void* data = reinterpret_cast<void*>(aligned);
    // The advice is a hint: its result is not checked, and the mapping is used whether huge pages
    // back it or not.
    madvise(data, mapped, MADV_HUGEPAGE);
    return data;
}

}  // namespace

void* AllocateLargeStorage(std::size_t size) {
    for (;;) {
        if (void* data = MapAligned(size)) return data;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

void FreeLargeStorage(void* data, std::size_t size) {
    if (data != nullptr) munmap(data, MappedSize(size));
}

}  // namespace tavrel::gfx

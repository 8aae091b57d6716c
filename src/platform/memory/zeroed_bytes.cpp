#include "platform/memory/zeroed_bytes.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>
#include <stdexcept>

#include "platform/memory/allocation_failure.h"

namespace tavrel {
namespace {

// Below this the page faults cost too little to matter.
constexpr std::size_t kLargeBuffer = std::size_t{4} << 20;
constexpr std::uintptr_t kPage = 4096;

// Asks for huge pages over the whole pages of the reserved (still untouched) storage.
void PreferHugePages(const ByteBuffer& buffer) {
    const auto begin = reinterpret_cast<std::uintptr_t>(buffer.data());
    const std::uintptr_t first = (begin + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t end = (begin + buffer.capacity()) & ~(kPage - 1);
    // Only advice: where it is refused the buffer is just as good, only slower to fill.
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace

ByteBuffer NewZeroedBytes(std::size_t size) {
    ByteBuffer buffer;
    buffer.reserve(size);
    if (size >= kLargeBuffer) PreferHugePages(buffer);
    buffer.resize(size);
    return buffer;
}

std::optional<ByteBuffer> AllocateZeroedBytes(std::size_t size) {
    AllocationFailureGivesValue nothingWhenMemoryIsShort;
    try {
        return NewZeroedBytes(size);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    } catch (const std::length_error&) {
        return std::nullopt;
    }
}

}  // namespace tavrel

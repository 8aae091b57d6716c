/*
 * Makes zero-filled byte buffers and reserves first, so a large one's storage can be advised
 * before resize fills it. A second function returns nothing instead of failing when the memory
 * cannot be had.
 */
#include "platform/memory/zeroed_bytes.h"

#include <cstdint>
#include <new>
#include <stdexcept>

#include "platform/memory/allocation_failure.h"

namespace tavrel {

ByteBuffer NewZeroedBytes(std::size_t size) {
    ByteBuffer buffer;
    buffer.reserve(size);
    if (size >= kLargeStorage) AdviseHugePages(buffer.data(), buffer.capacity());
    buffer.resize(size);
    return buffer;
}

std::optional<ByteBuffer> AllocateZeroedBytes(std::size_t size) {
    // The guard turns a failed allocation into bad_alloc; length_error comes from a size the
    // buffer cannot hold.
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

/*
 * Keeps global memory blocks on the heap, each a zero-filled byte vector with a lock count, in one
 * process-wide map keyed by handle value. Every call looks its handle up in that map under the
 * same mutex, so a freed or never-issued handle misses the map and gets the call's failure value.
 */
#include "platform/memory/global_memory.h"

#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "platform/memory/allocation_failure.h"
#include "platform/memory/zeroed_bytes.h"

namespace tavrel {
namespace {

// Equal to 2^31 - 1; a larger request gets null before anything is allocated.
constexpr std::size_t kMaxBlockBytes = 0x7FFFFFFF;

struct Block {
    std::vector<std::uint8_t> bytes;
    int locks = 0;
};

// Every live block by handle value. Handle values count up from an odd-looking
// base and are never reused.
struct Blocks {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, Block> byHandle;
    // Each new handle adds 8 to this, so the handles run 0x10000, 0x10008, 0x10010, and none is
    // null.
    std::uintptr_t nextHandle = 0x10000;
};

Blocks& AllBlocks() {
    static Blocks blocks;
    return blocks;
}

std::uintptr_t Key(HGLOBAL block) { return reinterpret_cast<std::uintptr_t>(block); }

}  // namespace

HGLOBAL GlobalAlloc(unsigned flags, std::size_t bytes) {
    // GMEM_MOVEABLE alone or with GMEM_ZEROINIT passes; 0 or GMEM_ZEROINIT alone fails the first
    // test, and any other bit fails the second.
    if ((flags & GMEM_MOVEABLE) == 0 || (flags & ~(GMEM_MOVEABLE | GMEM_ZEROINIT)) != 0) return nullptr;
    if (bytes > kMaxBlockBytes) return nullptr;
    Block block;
    try {
        // While the guard lives, a failed allocation throws bad_alloc, which is caught below,
        // instead of becoming a run-time fault.
        AllocationFailureGivesValue nullWhenMemoryIsShort;
        block.bytes = NewZeroedBytes(bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    Blocks& blocks = AllBlocks();
    // The mutex is taken only after the bytes exist, so a large allocation does not hold up other
    // threads.
    std::lock_guard lock(blocks.mutex);
    std::uintptr_t handle = blocks.nextHandle;
    blocks.nextHandle += 8;
    blocks.byHandle.emplace(handle, std::move(block));
    return reinterpret_cast<HGLOBAL>(handle);
}

void* GlobalLock(HGLOBAL block) {
    Blocks& blocks = AllBlocks();
    std::lock_guard lock(blocks.mutex);
    auto found = blocks.byHandle.find(Key(block));
    // An empty block exists but has no bytes to point at, so it gives null and gains no lock.
    if (found == blocks.byHandle.end() || found->second.bytes.empty()) return nullptr;
    ++found->second.locks;
    return found->second.bytes.data();
}

int GlobalUnlock(HGLOBAL block) {
    Blocks& blocks = AllBlocks();
    std::lock_guard lock(blocks.mutex);
    auto found = blocks.byHandle.find(Key(block));
    // An unknown handle or an unlocked block gives 0, and the count never drops below zero.
    if (found == blocks.byHandle.end() || found->second.locks == 0) return 0;
    return --found->second.locks;
}

HGLOBAL GlobalFree(HGLOBAL block) {
    if (block == nullptr) return nullptr;
    Blocks& blocks = AllBlocks();
    std::lock_guard lock(blocks.mutex);
    // erase gives 1 only for a live block; the lock count is not consulted.
    return blocks.byHandle.erase(Key(block)) == 1 ? nullptr : block;
}

std::size_t GlobalSize(HGLOBAL block) {
    Blocks& blocks = AllBlocks();
    std::lock_guard lock(blocks.mutex);
    auto found = blocks.byHandle.find(Key(block));
    return found != blocks.byHandle.end() ? found->second.bytes.size() : 0;
}

void RtlMoveMemory(void* destination, const void* source, std::size_t length) {
    // A zero length skips memmove, so null pointers paired with no bytes are never passed to it.
    if (length != 0) std::memmove(destination, source, length);
}

bool ReadGlobalMemory(HGLOBAL block, std::uint64_t offset, void* out, std::size_t count, std::size_t* copied) {
    *copied = 0;
    Blocks& blocks = AllBlocks();
    std::lock_guard lock(blocks.mutex);
    auto found = blocks.byHandle.find(Key(block));
    if (found == blocks.byHandle.end()) return false;
    const std::vector<std::uint8_t>& bytes = found->second.bytes;
    // An offset at or past the end is a successful read of nothing, and *copied stays 0.
    if (offset >= bytes.size()) return true;
    // With 10 bytes, offset 4 and count 100, available is 6 and 6 bytes are copied.
    std::size_t available = bytes.size() - static_cast<std::size_t>(offset);
    *copied = count < available ? count : available;
    if (*copied != 0) std::memcpy(out, bytes.data() + offset, *copied);
    return true;
}

}  // namespace tavrel

#pragma once
// Global memory blocks, reached through handles. A block is movable: its bytes are
// reached by locking its handle, which gives a pointer valid until the block is
// freed. Handles are never reused, so a freed or unknown handle is refused
// rather than followed.

#include <cstddef>
#include <cstdint>

namespace tavrel {

using HGLOBAL = void*;

inline constexpr unsigned GMEM_MOVEABLE = 0x0002;
inline constexpr unsigned GMEM_ZEROINIT = 0x0040;

// A new block of bytes bytes (always zero-filled); an empty block is a valid block.
// Null when flags lack GMEM_MOVEABLE or hold anything beside GMEM_ZEROINIT, for
// more than 2^31 - 1 bytes, or when memory runs out.
HGLOBAL GlobalAlloc(unsigned flags, std::size_t bytes);
// A pointer to the block's bytes and one more lock; null for an empty block or an
// unknown handle.
void* GlobalLock(HGLOBAL block);
// One lock less. Non-zero while the block stays locked, 0 once it is not.
int GlobalUnlock(HGLOBAL block);
// Frees the block, locked or not. Null on success (and for a null handle); the
// handle itself when it names no block.
HGLOBAL GlobalFree(HGLOBAL block);
// The block's size in bytes; 0 for an unknown handle.
std::size_t GlobalSize(HGLOBAL block);

// Copies length bytes from source to destination; the two may overlap.
void RtlMoveMemory(void* destination, const void* source, std::size_t length);

// For streams over a block: copies up to count bytes from offset on into out and
// gives how many were copied (0 past the end). False for an unknown handle.
bool ReadGlobalMemory(HGLOBAL block, std::uint64_t offset, void* out, std::size_t count, std::size_t* copied);

}  // namespace tavrel

/*
 * Tests global memory handles and the IStream built over them. A block must be movable. Locking it
 * gives a pointer and raises a lock count that GlobalUnlock counts down, and the block is freed
 * through its handle, after which the handle names nothing. CreateStreamOnHGlobal reads a block
 * from its start. Its ownership flag decides whether the last Release frees the block or leaves it
 * to the caller.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/com/hglobal_stream.h"
#include "platform/memory/global_memory.h"

namespace tavrel {
namespace {

TEST(GlobalMemory, MovableBlocksLockUnlockAndFree) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 4u);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(GlobalLock(block), bytes);  // the same bytes, locked twice
    RtlMoveMemory(bytes, "abcd", 4);
    // GlobalUnlock returns non-zero while locks remain, and 0 once the count reaches zero.
    EXPECT_NE(GlobalUnlock(block), 0);  // still locked once
    EXPECT_EQ(GlobalUnlock(block), 0);
    EXPECT_EQ(GlobalUnlock(block), 0);  // not locked at all
    // A successful free returns null; a failed one returns the handle, as the next lines show.
    EXPECT_EQ(GlobalFree(block), nullptr);
    // A freed handle names nothing any more.
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_EQ(GlobalFree(block), block);
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

TEST(GlobalMemory, AnEmptyBlockIsABlockWithoutAPointer) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(block, nullptr);
    // Zero bytes still give a valid handle, but locking it yields null.
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(GlobalUnlock(block), 0);
    RtlMoveMemory(nullptr, nullptr, 0);  // copying nothing touches nothing
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(GlobalMemory, RefusesFixedBlocksUnknownFlagsAndHugeSizes) {
    // Flags 0 ask for a fixed block, which is refused; only movable blocks are made.
    EXPECT_EQ(GlobalAlloc(0, 4), nullptr);
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE | 0x1000, 4), nullptr);
    // A size of 2^32 bytes is refused.
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, std::size_t{1} << 32), nullptr);
    HGLOBAL zeroed = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 3);
    ASSERT_NE(zeroed, nullptr);
    // GMEM_ZEROINIT fills the new block with zeros.
    EXPECT_EQ(std::memcmp(GlobalLock(zeroed), "\0\0\0", 3), 0);
    GlobalFree(zeroed);
}

// Reads all that is left of the stream.
std::string ReadRest(IStream* stream) {
    std::string all;
    // A 3-byte chunk reads the 7-byte block as 3, 3 and 1 bytes, so a read can stop short of a
    // full chunk. The loop ends on a failed read or on a read of 0 bytes.
    char chunk[3];
    std::uint32_t read = 0;
    while (SUCCEEDED(stream->Read(chunk, sizeof chunk, &read)) && read > 0) all.append(chunk, read);
    return all;
}

TEST(HGlobalStream, ReadsTheBlockFromItsStartAndLeavesTheBlockToItsOwner) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 7);
    RtlMoveMemory(GlobalLock(block), "picture", 7);
    GlobalUnlock(block);
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(block, false, &stream), S_OK);
    std::uint64_t size = 0;
    EXPECT_EQ(stream->GetSize(&size), S_OK);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(ReadRest(stream), "picture");
    std::uint64_t position = 0;
    // Seeking 3 back from the end of 7 bytes gives position 4.
    EXPECT_EQ(stream->Seek(-3, StreamSeekOrigin::End, &position), S_OK);
    EXPECT_EQ(position, 4u);
    EXPECT_EQ(ReadRest(stream), "ure");
    // A position before the start is refused.
    EXPECT_NE(stream->Seek(-1, StreamSeekOrigin::Set, nullptr), S_OK);
    stream->Release();
    // Released with delete-on-release false: the block is still the caller's.
    EXPECT_EQ(GlobalSize(block), 7u);
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(HGlobalStream, AStreamWhoseBlockIsGoneReadsNothing) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(block, false, &stream), S_OK);
    GlobalFree(block);
    char byte = 0;
    std::uint32_t read = 9;
    // Reading after the block has been freed fails and reports 0 bytes read.
    EXPECT_TRUE(FAILED(stream->Read(&byte, 1, &read)));
    EXPECT_EQ(read, 0u);
    stream->Release();
}

TEST(HGlobalStream, DeleteOnReleaseFreesTheBlockWithTheStream) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(block, true, &stream), S_OK);
    // AddRef then Release leaves one reference, so the block survives. The second Release drops
    // the last reference and frees the block.
    stream->AddRef();
    stream->Release();
    EXPECT_EQ(GlobalSize(block), 4u);  // one reference left
    stream->Release();
    EXPECT_EQ(GlobalFree(block), block);  // already gone
}

TEST(HGlobalStream, AnEmptyBlockGivesAnEmptyStreamAndNoBlockNoStream) {
    HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(empty, false, &stream), S_OK);
    char byte = 0;
    std::uint32_t read = 1;
    // An empty block reads 0 bytes with S_FALSE rather than an error.
    EXPECT_EQ(stream->Read(&byte, 1, &read), S_FALSE);
    EXPECT_EQ(read, 0u);
    stream->Release();
    GlobalFree(empty);

    // A non-null sentinel shows that a failed create writes null.
    stream = reinterpret_cast<IStream*>(1);
    EXPECT_TRUE(FAILED(CreateStreamOnHGlobal(nullptr, false, &stream)));
    EXPECT_EQ(stream, nullptr);
    // The handle freed above no longer names a block, so it is refused just like null.
    EXPECT_TRUE(FAILED(CreateStreamOnHGlobal(empty, false, &stream)));  // freed above
}

}  // namespace
}  // namespace tavrel

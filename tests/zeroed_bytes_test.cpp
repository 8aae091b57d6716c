/*
 * Checks that AllocateZeroedBytes gives a buffer of exactly the asked size with every byte zero,
 * and gives no value for a size that cannot be allocated.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "platform/memory/zeroed_bytes.h"

namespace tavrel {
namespace {

TEST(ZeroedBytes, SmallAndLargeBuffersAreZeroAndImpossibleOnesAreRefused) {
    // The sizes are empty, small, and 8 << 20 plus 3, which is 8,388,611 bytes.
    for (std::size_t size : {std::size_t{0}, std::size_t{5}, (std::size_t{8} << 20) + 3}) {
        std::optional<ByteBuffer> buffer = AllocateZeroedBytes(size);
        ASSERT_TRUE(buffer.has_value());
        EXPECT_EQ(buffer->size(), size);
        EXPECT_TRUE(std::all_of(buffer->begin(), buffer->end(), [](std::uint8_t b) { return b == 0; }));
    }
    EXPECT_FALSE(AllocateZeroedBytes(std::numeric_limits<std::size_t>::max()).has_value());
}

}  // namespace
}  // namespace tavrel

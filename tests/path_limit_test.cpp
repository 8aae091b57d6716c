// The existence test's path limit: a text too long to be a path is answered
// without touching the file system, and every text the system would still take as
// a path is tested as before, up to the last byte that fits.

#include <gtest/gtest.h>
#include <limits.h>

#include <string>

#include "platform/files/files.h"
#include "support/temp_dir.h"

namespace tavrel {
namespace {

// A path of exactly `length` bytes to `target` (a folder's absolute path), padded
// with "./" steps and, for an odd remainder, one doubled separator.
Text PaddedPath(const std::string& target, std::size_t length) {
    std::string padding;
    std::size_t room = length - target.size();
    if (room % 2 == 1) {
        padding = "/";
        --room;
    }
    while (room > 0) {
        padding += "./";
        room -= 2;
    }
    const std::size_t slash = target.rfind('/');
    return target.substr(0, slash) + "/" + padding + target.substr(slash + 1);
}

TEST(PathLimit, TheLongestPathStillNamesItsFileAndOneByteMoreNamesNone) {
    TempDir dir;
    const std::string file = dir.Path() + "/present";
    ASSERT_EQ(PathFileExistsA(file), 0);
    ASSERT_TRUE(RtWriteFile(file, ByteBuffer{1}));

    const Text longest = PaddedPath(file, PATH_MAX - 1);
    ASSERT_EQ(longest.size(), std::size_t{PATH_MAX - 1});
    EXPECT_EQ(PathFileExistsA(longest), 1);

    const Text tooLong = PaddedPath(file, PATH_MAX);
    ASSERT_EQ(tooLong.size(), std::size_t{PATH_MAX});
    EXPECT_EQ(PathFileExistsA(tooLong), 0);
}

TEST(PathLimit, OnlyTheBytesBeforeTheFirstZeroCount) {
    TempDir dir;
    const std::string file = dir.Path() + "/present";
    ASSERT_TRUE(RtWriteFile(file, ByteBuffer{1}));
    // A picture's bytes read as text: an existing name, its zero, then far more
    // than a path may hold.
    Text named = file;
    named.push_back('\0');
    named.append(std::size_t{1} << 20, 'x');
    EXPECT_EQ(PathFileExistsA(named), 1);

    EXPECT_EQ(PathFileExistsA(Text(std::size_t{1} << 26, 'x')), 0);
}

}  // namespace
}  // namespace tavrel

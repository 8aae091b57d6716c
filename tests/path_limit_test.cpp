// The existence test's path limit: a text too long to be a path is answered
// without touching the file system, and every text the system would still take as
// a path is tested as before, up to the last byte that fits.

#include <gtest/gtest.h>
#include <limits.h>

#include <string>

#include "platform/files/files.h"
#include "platform/text/codepage.h"
#include "support/temp_dir.h"

namespace tavrel {
namespace {

// A path of exactly `length` bytes to a new file in `folder` (an absolute path),
// padded with "./" steps; the file's name takes one letter more where that keeps
// the padding whole, since a doubled separator would be one byte the system skips.
Text PaddedPathToNewFile(const std::string& folder, std::size_t length) {
    std::string name = "present";
    if ((length - folder.size() - 1 - name.size()) % 2 == 1) name += "s";
    const std::string file = folder + "/" + name;
    EXPECT_TRUE(RtWriteFile(file, ByteBuffer{1}));
    std::string padding;
    for (std::size_t room = length - file.size(); room > 0; room -= 2) padding += "./";
    return folder + "/" + padding + name;
}

TEST(PathLimit, TheLongestPathStillNamesItsFileAndOneByteMoreNamesNone) {
    TempDir dir;
    const Text longest = PaddedPathToNewFile(dir.Path(), PATH_MAX - 1);
    ASSERT_EQ(longest.size(), std::size_t{PATH_MAX - 1});
    EXPECT_EQ(PathFileExistsA(longest), 1);

    const Text tooLong = PaddedPathToNewFile(dir.Path(), PATH_MAX);
    ASSERT_EQ(tooLong.size(), std::size_t{PATH_MAX});
    EXPECT_EQ(PathFileExistsA(tooLong), 0);
}

TEST(PathLimit, ALongNameOfBytesThatAreNotUtf8IsMeasuredByItsNativeLength) {
    // Each such byte is four bytes of program text: the text passes the limit while
    // the path the system gets does not.
    TempDir dir;
    const std::string native(200, '\xE9');
    ASSERT_TRUE(WriteNativeFileAtomically(dir.Path() + "/" + native, "x", LinkPolicy::ReplaceLink));
    std::string padding;
    for (std::size_t room = PATH_MAX - 1 - (dir.Path().size() + 1 + native.size()); room >= 2; room -= 2) {
        padding += "./";
    }
    const Text path = AnsiFromSystemName(dir.Path() + "/" + padding + native);
    ASSERT_GT(path.size(), std::size_t{PATH_MAX});
    EXPECT_EQ(PathFileExistsA(path), 1);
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

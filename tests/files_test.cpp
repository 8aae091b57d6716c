#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/files/files.h"
#include "support/temp_dir.h"

namespace tavrel {
namespace {

TEST(Files, WriteThenReadRoundTripsAndReplacesWhole) {
    TempDir dir;
    Text path = dir.Path() + "\\out.bin";  // "\" separates too
    ASSERT_TRUE(RtWriteFile(path, ByteBuffer{1, 2, 3}));
    EXPECT_EQ(RtReadFile(path), (ByteBuffer{1, 2, 3}));
    ASSERT_TRUE(RtWriteFile(path, ByteBuffer{}));
    EXPECT_TRUE(RtReadFile(path).empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no temporary left";
}

TEST(Files, WrittenFilesGetTheModeOfANewFile) {
    TempDir dir;
    const Text path = dir.Path() + "/out.bin";
    const mode_t previous = ::umask(027);
    const bool created = RtWriteFile(path, ByteBuffer{1});
    ::chmod(path.c_str(), 0600);
    const bool replaced = created && RtWriteFile(path, ByteBuffer{2});
    ::umask(previous);
    ASSERT_TRUE(replaced);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // A replacement is a new file too: it does not keep the old one's mode.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(Files, FailuresGiveEmptyOrFalse) {
    TempDir dir;
    EXPECT_TRUE(RtReadFile("").empty());
    EXPECT_TRUE(RtReadFile(dir.Path()).empty());
    EXPECT_TRUE(RtReadFile(dir.Path() + "/missing").empty());
    EXPECT_FALSE(RtWriteFile("", ByteBuffer{1}));
    EXPECT_FALSE(RtWriteFile(dir.Path() + "/no/such/folder/x", ByteBuffer{1}));
}

TEST(Files, FoldersAndExistence) {
    TempDir dir;
    Text folder = dir.Path() + "/sub";
    EXPECT_EQ(PathIsDirectoryA(folder), 0);
    EXPECT_EQ(PathFileExistsA(folder), 0);
    EXPECT_TRUE(RtCreateFolder(folder));
    EXPECT_FALSE(RtCreateFolder(folder)) << "exists already";
    EXPECT_FALSE(RtCreateFolder(dir.Path() + "/a/b")) << "one level only";
    EXPECT_EQ(PathIsDirectoryA(folder), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(PathFileExistsA(folder), 1);
    ASSERT_TRUE(RtWriteFile(folder + "/f", ByteBuffer{}));
    EXPECT_EQ(PathIsDirectoryA(folder + "/f"), 0);
    EXPECT_EQ(PathFileExistsA(folder + "/f"), 1);
}

TEST(Files, NonAsciiNamesReachTheFileSystemAsUtf8) {
    TempDir dir;
    Text path = dir.Path() + "/\xD6\xD0\xCE\xC4.txt";  // 中文.txt in GBK
    ASSERT_TRUE(RtWriteFile(path, ByteBuffer{7}));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir.Path()) / "\xE4\xB8\xAD\xE6\x96\x87.txt"));
}

struct NameCase {
    const char* path;
    const char* fileName;
    const char* extension;
};

TEST(Files, PathFindFileNameAndExtension) {
    const NameCase cases[] = {
        {"C:\\pics\\cat.jpg", "cat.jpg", ".jpg"},
        {"/home/u/archive.tar.gz", "archive.tar.gz", ".gz"},
        {"C:\\my.pics\\image", "image", ""},
        {"C:\\pics\\", "pics\\", ""},
        {"name.", "name.", "."},
        {"d/\xB0\\x.png", "\xB0\\x.png", ".png"},  // 0xB0 0x5C is one character, not a separator
    };
    for (const NameCase& c : cases) {
        EXPECT_STREQ(PathFindFileNameA(c.path), c.fileName) << c.path;
        EXPECT_STREQ(PathFindExtensionA(PathFindFileNameA(c.path)), c.extension) << c.path;
    }
}

TEST(Files, RunDirectoryAndExecutableName) {
    SetExecutablePathForTesting("/opt/my apps/my.viewer");
    EXPECT_EQ(RtGetRunDirectory(), "/opt/my apps");
    EXPECT_EQ(RtGetExecutableName(), "my.viewer");
    SetExecutablePathForTesting("");
    EXPECT_FALSE(RtGetExecutableName().empty());
}

}  // namespace
}  // namespace tavrel

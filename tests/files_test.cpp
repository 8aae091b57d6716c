/*
 * Tests the file layer: whole-file reads and writes, and WriteNativeFileAtomically against every
 * kind of existing target and link policy. It also covers the name-length limit, failure results,
 * folder creation and existence checks, conversion of names to UTF-8, the PathFind helpers, and
 * the run directory. Most tests use a fresh TempDir, so each starts with an empty folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/files/files.h"
#include "platform/files/files_testing.h"
#include "support/file_contents.h"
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
    // The folder holds only out.bin, so each write left no temporary file next to it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no temporary left";
}

// What a write finds at its target decides what it may do there. Each row builds
// the target in a fresh folder, writes "new" with the row's link policy and checks
// what stands there afterwards; no row leaves a temporary file behind.
TEST(Files, TheWriterReplacesOnlyWhatItShould) {
    namespace fs = std::filesystem;
    // The kinds of thing a write can find at its target. LinkChain is two links in a row;
    // DanglingLink points at a file that does not exist.
    enum class Target { None, File, Fifo, Folder, LinkToFile, DanglingLink, LinkChain };
    struct Row {
        const char* what;
        Target target;
        mode_t mode;  // of the file there (or the one the links lead to)
        LinkPolicy links;
        bool written;
        mode_t modeAfter;  // of the file that holds the contents afterwards
    };
    // With the umask at 027, a newly created file gets 0666 & ~027 = 0640, hence 0640 wherever the
    // write had to create a file. A file that already exists keeps its mode.
    const Row rows[] = {
        {"a new file gets the mode of a new file", Target::None, 0, LinkPolicy::ReplaceLink, true, 0640},
        {"0644 is kept", Target::File, 0644, LinkPolicy::ReplaceLink, true, 0644},
        {"0600 is kept", Target::File, 0600, LinkPolicy::ReplaceLink, true, 0600},
        {"0755 is kept", Target::File, 0755, LinkPolicy::WriteThrough, true, 0755},
        {"no write bit: left alone", Target::File, 0444, LinkPolicy::ReplaceLink, false, 0444},
        {"no write bit, through links too", Target::File, 0444, LinkPolicy::WriteThrough, false, 0444},
        {"a pipe is no file", Target::Fifo, 0666, LinkPolicy::ReplaceLink, false, 0},
        {"a folder is no file", Target::Folder, 0755, LinkPolicy::WriteThrough, false, 0},
        {"an output link is replaced", Target::LinkToFile, 0600, LinkPolicy::ReplaceLink, true, 0640},
        {"a kept link is written through", Target::LinkToFile, 0600, LinkPolicy::WriteThrough, true, 0600},
        {"a link to a read-only file", Target::LinkToFile, 0444, LinkPolicy::WriteThrough, false, 0444},
        {"links followed one by one", Target::LinkChain, 0604, LinkPolicy::WriteThrough, true, 0604},
        {"a dangling output link is replaced", Target::DanglingLink, 0, LinkPolicy::ReplaceLink, true, 0640},
        {"a dangling kept link makes its file", Target::DanglingLink, 0, LinkPolicy::WriteThrough, true, 0640},
    };
    // The umask is fixed so the mode of a new file is the same on every machine; the old mask is
    // put back after the loop.
    const mode_t previousMask = ::umask(027);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        const fs::path folder(dir.Path());
        const fs::path target = folder / "out.bin";
        const fs::path elsewhere = folder / "kept" / "real.bin";  // where links lead
        fs::create_directory(folder / "kept");
        fs::path holder = target;  // the file that holds the contents afterwards
        switch (row.target) {
            case Target::None: break;
            case Target::File: WriteWhole(target, std::string("old")); break;
            case Target::Fifo: ASSERT_EQ(::mkfifo(target.c_str(), row.mode), 0); break;
            case Target::Folder: fs::create_directory(target); break;
            case Target::LinkToFile:
                WriteWhole(elsewhere, std::string("old"));
                fs::create_symlink(elsewhere, target);
                break;
            case Target::LinkChain:
                WriteWhole(elsewhere, std::string("old"));
                // Both links are relative: "kept/middle" resolves from the test folder, and
                // "real.bin" from inside "kept". Following them one by one reaches elsewhere.
                fs::create_symlink("real.bin", folder / "kept" / "middle");
                fs::create_symlink("kept/middle", target);
                break;
            case Target::DanglingLink: fs::create_symlink(elsewhere, target); break;
        }
        // Modes are set after creation, because the file writes and mkfifo are subject to the
        // umask.
        if (row.target == Target::File) ::chmod(target.c_str(), row.mode);
        if (row.target == Target::LinkToFile || row.target == Target::LinkChain) ::chmod(elsewhere.c_str(), row.mode);
        // Only WriteThrough on a link target leaves the link in place, so the contents are checked
        // at elsewhere. In the dangling case this is the file the write creates.
        const bool linksStay = row.links == LinkPolicy::WriteThrough &&
                               (row.target == Target::LinkToFile || row.target == Target::LinkChain ||
                                row.target == Target::DanglingLink);
        if (linksStay) holder = elsewhere;

        EXPECT_EQ(WriteNativeFileAtomically(target.string(), "new", row.links), row.written);

        if (row.target == Target::Fifo) {
            EXPECT_TRUE(fs::is_fifo(fs::symlink_status(target)));
        }
        if (row.target == Target::Folder) {
            EXPECT_TRUE(fs::is_directory(fs::symlink_status(target)));
        }
        if (linksStay) {
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(target))) << "the link stays";
        }
        if (row.written) {
            EXPECT_EQ(ReadWhole(holder), "new");
            if (!linksStay) {
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
            }
            // Replacing an output link puts a new file in its place and leaves the file it used to
            // point to unchanged.
            if (row.target == Target::LinkToFile && !linksStay) {
                EXPECT_EQ(ReadWhole(elsewhere), "old");
            }
        } else if (row.target == Target::File || row.target == Target::LinkToFile) {
            EXPECT_EQ(ReadWhole(holder), "old");
        }
        struct stat info {};
        // A modeAfter of 0 skips the mode check; this is the case for the pipe and the folder,
        // where nothing was written.
        if (row.modeAfter != 0 && ::stat(holder.c_str(), &info) == 0) {
            EXPECT_EQ(info.st_mode & 07777, row.modeAfter);
        }
        for (const fs::path& place : {folder, folder / "kept"}) {
            for (const auto& entry : fs::directory_iterator(place)) {
                // rfind with position 0 matches only at the start, so this flags any entry whose
                // name begins with ".tavrel-".
                EXPECT_NE(entry.path().filename().string().rfind(".tavrel-", 0), 0u) << "temporary left: " << entry.path();
            }
        }
    }
    ::umask(previousMask);
}

TEST(Files, TheWriterLeavesADeviceAlone) {
    EXPECT_FALSE(WriteNativeFileAtomically("/dev/null", "new", LinkPolicy::ReplaceLink));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST(Files, EveryNameTheFileSystemTakesIsWritten) {
    TempDir dir;
    // A 255-byte name is accepted and can be replaced; the test expects a 256-byte name to be
    // refused.
    const std::string longest(255, 'n');
    EXPECT_TRUE(RtWriteFile(dir.Path() + "/" + longest, ByteBuffer{1}));
    EXPECT_TRUE(RtWriteFile(dir.Path() + "/" + longest, ByteBuffer{2})) << "and replaced";
    EXPECT_EQ(ReadWhole(dir.Path() + "/" + longest), "\x02");
    EXPECT_FALSE(RtWriteFile(dir.Path() + "/" + longest + "n", ByteBuffer{1}));
}

// Each failure gives an empty buffer or false: an empty path, a folder read as a file, a missing
// file, or a folder that does not exist.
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
    // PathIsDirectoryA returns FILE_ATTRIBUTE_DIRECTORY for a folder and 0 otherwise, including
    // for a path that does not exist. PathFileExistsA returns 1 or 0.
    EXPECT_EQ(PathIsDirectoryA(folder), 0);
    EXPECT_EQ(PathFileExistsA(folder), 0);
    EXPECT_TRUE(RtCreateFolder(folder));
    EXPECT_FALSE(RtCreateFolder(folder)) << "exists already";
    // RtCreateFolder creates a single level: the write fails when "a" is missing.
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
    // The name is converted from the program's code page before it reaches the file system, so the
    // stored name is the UTF-8 form.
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
    // The run directory is the executable path with its last component removed. The dot in
    // "my.viewer" stays part of the name.
    EXPECT_EQ(RtGetRunDirectory(), "/opt/my apps");
    EXPECT_EQ(RtGetExecutableName(), "my.viewer");
    // With the testing path cleared, the name comes from the real executable and is therefore not
    // empty.
    SetExecutablePathForTesting("");
    EXPECT_FALSE(RtGetExecutableName().empty());
}

}  // namespace
}  // namespace tavrel

/*
 * Table tests for the file-name helpers. GetFileBaseName is checked with and without the
 * extension, GetFileExtension on the full name, and ExtensionAfterLastDot on whole paths. The
 * inputs cover both separators, names with no dot or only a leading dot, trailing separators, and
 * two-byte characters whose second byte equals '\\' or '.', which must not be read as a separator
 * or a dot.
 */
#include <gtest/gtest.h>

#include "batch/file_names.h"

namespace tavrel {
namespace {

TEST(FileNames, BaseNameAndExtension) {
    struct Case {
        Text path;
        Text baseName;
        Text extension;
    } cases[] = {
        {"C:\\pics\\cat.jpg", "cat", ".jpg"},
        {"C:\\pics\\archive.tar.gz", "archive.tar", ".gz"},
        {"C:\\pics\\README", "README", ""},
        {"C:\\pics\\.profile", "", ".profile"},
        {"C:\\pics\\name.", "name", "."},
        {"C:\\my.pics\\image", "image", ""},
        {"C:\\pics\\folder\\", "", ""},
        {"/home/u/my.pics/cat.png", "cat", ".png"},
        {"/home/u/pics/", "", ""},
        {"cat.jpg", "cat", ".jpg"},
        {"", "", ""},
        // 中.jpg, and a name whose last two-byte character has the trail byte 0x5C.
        {"C:\\\xD6\xD0.jpg", "\xD6\xD0", ".jpg"},
        {"C:\\a\x81\\", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetFileBaseName(c.path, false), c.baseName);
        // The extension is taken from the name kept with its extension (true), so ".profile" gives
        // base "" and extension ".profile", and "name." gives ".".
        EXPECT_EQ(GetFileExtension(GetFileBaseName(c.path, true)), c.extension);
    }
    EXPECT_EQ(GetFileBaseName("C:\\pics\\cat.jpg", true), "cat.jpg");
    EXPECT_EQ(GetFileBaseName("C:\\pics\\", true), "");
}

TEST(FileNames, DropHookExtension) {
    struct Case {
        Text path;
        Text extension;
    } cases[] = {
        {"C:\\a.png", "png"},
        {"C:\\b", "C:\\b"},
        {"D:\\x.y\\z", "y\\z"},
        {"name.", ""},
        {"/home/u/a.tar.gz", "gz"},
        {"", ""},
        // 0xB0 0x2E is one two-byte character: its second byte is no dot.
        {"C:\\a\xB0.png", "C:\\a\xB0.png"},
        {"C:\\a.\xB0.b", "\xB0.b"},
    };
    // With no dot, the whole path comes back, as in "C:\\b". The search does not stop at
    // separators, so "D:\\x.y\\z" gives "y\\z".
    for (const Case& c : cases) EXPECT_EQ(ExtensionAfterLastDot(c.path), c.extension) << c.path;
}

}  // namespace
}  // namespace tavrel

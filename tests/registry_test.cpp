/*
 * Checks the emulated registry, which keeps classes-root values in a text hive under the isolated
 * data home, or at TAVREL_REGISTRY_FILE when that is set. The hive starts with a header comment,
 * then [key] sections holding @ for the default value and "name"=... lines with quoted strings or
 * dword: numbers. A write splits its path at the last backslash into key and value name, creates
 * missing parent keys, matches names without regard to case and rewrites the file. Malformed
 * paths, other roots and hives it cannot parse are refused without changing the file. Each test
 * owns an IsolatedHome, so the hive starts absent.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/registry/hive.h"
#include "platform/registry/registry.h"
#include "support/file_contents.h"
#include "support/isolated_home.h"

namespace tavrel {
namespace {

// Like the registration test's helper, but for a named value; an empty name asks for the default
// value.
Text StringValue(const Text& key, const Text& name) {
    auto value = ReadRegistryValue(HKEY_CLASSES_ROOT, key, name);
    if (!value || value->type != REG_SZ) return "<no string>";
    return value->text;
}

class Registry : public ::testing::Test {
protected:
    IsolatedHome home;
    std::string HivePath() const { return home.DataHome() + "/tavrel/registry.hive"; }
};

// The int32 -1 is stored and read back as its 32-bit pattern 0xFFFFFFFF. Creating "viewer" by
// writing under it gives it no default value, so reading "" finds nothing even though the key
// exists.
TEST_F(Registry, StoresNumbersAndTextsUnderCreatedKeysInAReadableHive) {
    ASSERT_TRUE(RtWriteRegistryValue(HKEY_CLASSES_ROOT, "viewer\\BrowserFlags", 8));
    ASSERT_TRUE(RtWriteRegistryValue(HKEY_CLASSES_ROOT, "viewer\\EditFlags", -1));
    ASSERT_TRUE(RtWriteRegistryValue(HKEY_CLASSES_ROOT, "viewer\\DefaultIcon\\", Text("C:\\v.exe,0")));
    EXPECT_EQ(RegistryHivePath(), HivePath());

    auto flags = ReadRegistryValue(HKEY_CLASSES_ROOT, "viewer", "BrowserFlags");
    ASSERT_TRUE(flags);
    EXPECT_EQ(flags->type, REG_DWORD);
    EXPECT_EQ(flags->number, 8u);
    EXPECT_EQ(ReadRegistryValue(HKEY_CLASSES_ROOT, "viewer", "EditFlags")->number, 0xFFFFFFFFu);
    EXPECT_EQ(StringValue("viewer\\DefaultIcon", ""), "C:\\v.exe,0") << "a path ending in \\ names the default value";
    EXPECT_TRUE(RegistryKeyExists(HKEY_CLASSES_ROOT, "viewer"));
    EXPECT_FALSE(ReadRegistryValue(HKEY_CLASSES_ROOT, "viewer", ""));

    std::string hive = ReadWhole(HivePath());
    // The expected hive text shows a number as eight hex digits and a backslash inside a quoted
    // string doubled.
    EXPECT_NE(hive.find("[viewer]\n\"BrowserFlags\"=dword:00000008\n"), std::string::npos) << hive;
    EXPECT_NE(hive.find("[viewer\\DefaultIcon]\n@=\"C:\\\\v.exe,0\"\n"), std::string::npos) << hive;
    // Only classes-root values are written here, with no ".ext" key, so no desktop export folder
    // appears.
    EXPECT_FALSE(std::filesystem::exists(home.DataHome() + "/applications")) << "no association, no export";
}

// "a\\b\\c\\v" is key "a\\b\\c" with value "v", and the missing keys "a" and "a\\b" are created on
// the way.
TEST_F(Registry, MissingParentKeysAreCreatedAndValuesReplaced) {
    ASSERT_TRUE(RtWriteRegistryValue(HKEY_CLASSES_ROOT, "a\\b\\c\\v", Text("one")));
    EXPECT_TRUE(RegistryKeyExists(HKEY_CLASSES_ROOT, "a"));
    EXPECT_TRUE(RegistryKeyExists(HKEY_CLASSES_ROOT, "a\\b"));
    ASSERT_TRUE(RtWriteRegistryValue(HKEY_CLASSES_ROOT, "a\\b\\c\\v", 5));
    EXPECT_EQ(ReadRegistryValue(HKEY_CLASSES_ROOT, "a\\b\\c", "v")->type, REG_DWORD) << "the type follows the write";
    ASSERT_TRUE(RtWriteRegistryValue(HKEY_CLASSES_ROOT, "rootvalue", Text("r")));
    // A path with no backslash names a value of the root itself, read back with the empty key.
    EXPECT_EQ(StringValue("", "rootvalue"), "r") << "no backslash: a value of the root itself";
}

// Later writes in other cases update the same key and value, while the hive keeps the spelling
// used when each key or value first appeared: "My.Viewer\\Shell" and "Open".
TEST_F(Registry, NamesIgnoreCaseAndKeepTheFirstSpelling) {
    ASSERT_TRUE(RtWriteRegistryValue(HKEY_CLASSES_ROOT, "My.Viewer\\Shell\\Open", Text("1")));
    ASSERT_TRUE(RtWriteRegistryValue(HKEY_CLASSES_ROOT, "MY.VIEWER\\shell\\OPEN", Text("2")));
    ASSERT_TRUE(RtWriteRegistryValue(HKEY_CLASSES_ROOT, "my.viewer\\SHELL\\Other\\", Text("3")));
    EXPECT_EQ(StringValue("my.viewer\\shell", "open"), "2");
    std::string hive = ReadWhole(HivePath());
    EXPECT_NE(hive.find("[My.Viewer\\Shell]\n\"Open\"=\"2\""), std::string::npos) << hive;
    EXPECT_NE(hive.find("[My.Viewer\\Shell\\Other]"), std::string::npos) << hive;
    EXPECT_EQ(hive.find("MY.VIEWER"), std::string::npos) << hive;
}

// The split must skip a backslash that is the second byte of a two-byte character. The first write
// therefore splits at the backslash before "v", and the second uses a key whose name ends in such
// a character.
TEST_F(Registry, SplitsAtTheLastBackslashThatIsNotASecondByte) {
    // 0x95 0x5C is one two-byte character whose second byte is a backslash.
    ASSERT_TRUE(RtWriteRegistryValue(HKEY_CLASSES_ROOT, "k\\v\x95\x5C", 1));
    EXPECT_TRUE(ReadRegistryValue(HKEY_CLASSES_ROOT, "k", "v\x95\x5C"));
    ASSERT_TRUE(RtWriteRegistryValue(HKEY_CLASSES_ROOT, "\x95\x5C\\w", 2));
    EXPECT_TRUE(ReadRegistryValue(HKEY_CLASSES_ROOT, "\x95\x5C", "w"));
}

TEST_F(Registry, EveryByteStringSurvivesTheHive) {
    // Value names that hold quotes, control characters, brackets, bytes outside the code page, an
    // embedded NUL, "@" and "=" must come back unchanged. The NUL string is built with an explicit
    // length of 6 because a plain literal would stop at the NUL.
    const Text odd[] = {
        "quote\" mark",  "line\nbreak\ttab\rcr",  "per%cent [x]",
        "\xD6\xD0\xCE\xC4",     // 中文
        "\xFF\xFF\x80",         // not code page 936 at all
        std::string("nul\0in", 6), "@", "=",
    };
    for (std::size_t i = 0; i < std::size(odd); ++i) {
        SCOPED_TRACE(odd[i]);
        // Each odd name gets its own key "k0", "k1" and so on, so names such as "@" cannot clash
        // within one key.
        Text key = "k" + RtToText(static_cast<std::int32_t>(i));
        // Each value ends in a backslash to check that a trailing escape character survives the
        // quoting.
        ASSERT_TRUE(RtWriteRegistryValue(HKEY_CLASSES_ROOT, key + "\\" + odd[i], odd[i] + "\\"));
        EXPECT_EQ(StringValue(key, odd[i]), odd[i] + "\\");
    }
    // Key names hold no backslash, and their last character must be whole.
    const Text oddKeys[] = {"per%cent [x]]", "line\nbreak", "\xD6\xD0\xCE\xC4", "\xFF\x80\xFF\xFF", "@", " ; "};
    for (const Text& key : oddKeys) ASSERT_TRUE(RtWriteRegistryValue(HKEY_CLASSES_ROOT, key + "\\sub\\v", key));
    // Writing the odd keys rewrote the hive, so the earlier values are read again to show nothing
    // was lost in that rewrite.
    for (std::size_t i = 0; i < std::size(odd); ++i) {
        EXPECT_EQ(StringValue("k" + RtToText(static_cast<std::int32_t>(i)), odd[i]), odd[i] + "\\") << "still there";
    }
    for (const Text& key : oddKeys) EXPECT_EQ(StringValue(key + "\\sub", "v"), key);
}

TEST_F(Registry, RefusesWithoutWritingAnything) {
    ASSERT_TRUE(RtWriteRegistryValue(HKEY_CLASSES_ROOT, "keep\\v", 1));
    std::string before = ReadWhole(HivePath());
    // Each bad path has an empty key name: a doubled backslash or a leading one.
    const char* badPaths[] = {"a\\\\v", "\\a\\v", "a\\\\", "\\\\v"};
    for (const char* path : badPaths) EXPECT_FALSE(RtWriteRegistryValue(HKEY_CLASSES_ROOT, path, 1)) << path;
    EXPECT_FALSE(RtWriteRegistryValue(2, "x\\v", 1)) << "only the classes root";
    // The refused writes leave the file exactly as it was before them.
    EXPECT_EQ(ReadWhole(HivePath()), before);
}

TEST_F(Registry, NeverWritesOverAHiveItCannotUnderstand) {
    // Each content is one the reader must reject: no header, a value before any key, a key or a
    // value named twice without regard to case, a bad escape, an unclosed string, a dword too
    // long, an empty key name and a stray line.
    const std::string notHives[] = {
        "",
        "[a]\n@=\"x\"\n",                                            // no header
        "; tavrel registry hive 1\n@=\"value before any key\"\n",
        "; tavrel registry hive 1\n[a]\n@=\"x\"\n[A]\n",             // a key twice
        "; tavrel registry hive 1\n[a]\n\"v\"=dword:1\n\"V\"=dword:2\n",  // a value twice
        "; tavrel registry hive 1\n[a]\n@=\"bad \\q escape\"\n",
        "; tavrel registry hive 1\n[a]\n@=\"unclosed\n",
        "; tavrel registry hive 1\n[a]\n@=dword:123456789\n",
        "; tavrel registry hive 1\n[a\\\\b]\n",
        "; tavrel registry hive 1\nsomething else\n",
    };
    for (const std::string& contents : notHives) {
        SCOPED_TRACE(contents);
        // After each refusal both writes and reads fail, and the file keeps its exact bytes.
        WriteWhole(HivePath(), contents);
        EXPECT_FALSE(RtWriteRegistryValue(HKEY_CLASSES_ROOT, "x\\v", 1));
        EXPECT_FALSE(ReadRegistryValue(HKEY_CLASSES_ROOT, "a", ""));
        EXPECT_EQ(ReadWhole(HivePath()), contents);
    }
    std::filesystem::remove(HivePath());
    std::filesystem::create_directory(HivePath());
    // A folder where the hive file should be also makes the write fail.
    EXPECT_FALSE(RtWriteRegistryValue(HKEY_CLASSES_ROOT, "x\\v", 1)) << "a folder in the hive's place";
}

TEST_F(Registry, AHandWrittenHiveIsRead) {
    WriteWhole(HivePath(),
               "; tavrel registry hive 1\r\n; a comment\r\n\r\n[Cls\\shell]\r\n@=\"open\"\r\n\"N\"=dword:A\r\n");
    EXPECT_EQ(StringValue("cls\\SHELL", ""), "open");
    EXPECT_EQ(ReadRegistryValue(HKEY_CLASSES_ROOT, "cls\\shell", "n")->number, 10u);
    // Writing into a hand-written hive keeps its existing values, and lookups ignore case.
    ASSERT_TRUE(RtWriteRegistryValue(HKEY_CLASSES_ROOT, "cls\\x", 1));
    EXPECT_EQ(StringValue("Cls\\shell", ""), "open") << "earlier values kept";
}

TEST_F(Registry, OverridePathAndUnwritablePlaces) {
    std::string file = home.Home() + "/elsewhere/my.hive";
    // The override's parent folder does not exist yet, so the write creates it, and the default
    // hive is never made.
    home.Set("TAVREL_REGISTRY_FILE", file);
    ASSERT_TRUE(RtWriteRegistryValue(HKEY_CLASSES_ROOT, "k\\v", 1));
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(HivePath()));

    WriteWhole(home.Home() + "/plainfile", "x");
    // The parent of the override path is a regular file, so the folder cannot be made and the
    // write fails.
    home.Set("TAVREL_REGISTRY_FILE", home.Home() + "/plainfile/registry.hive");
    EXPECT_FALSE(RtWriteRegistryValue(HKEY_CLASSES_ROOT, "k\\v", 1)) << "its folder cannot exist";
}

// A hive reached through a symbolic link is updated in the file the link leads to, and the link
// itself is kept.
TEST_F(Registry, AHiveKeptAsALinkIsWrittenThroughAndAReadOnlyOneIsLeftAlone) {
    namespace fs = std::filesystem;
    const fs::path kept = home.Home() + "/dotfiles/registry.hive";
    fs::create_directories(kept.parent_path());
    fs::create_directories(fs::path(HivePath()).parent_path());
    fs::create_symlink(kept, HivePath());
    ASSERT_TRUE(RtWriteRegistryValue(HKEY_CLASSES_ROOT, "k\\v", 1));
    EXPECT_TRUE(fs::is_symlink(HivePath())) << "the link stays";
    EXPECT_NE(ReadWhole(kept).find("[k]"), std::string::npos) << "the file it leads to holds the value";

    const std::string before = ReadWhole(kept);
    // With the write bits removed the write fails, and both the file's content and its permissions
    // stay as they were.
    fs::permissions(kept, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_FALSE(RtWriteRegistryValue(HKEY_CLASSES_ROOT, "k\\w", 2)) << "no write bit: not rewritten";
    EXPECT_EQ(ReadWhole(kept), before);
    EXPECT_EQ(fs::status(kept).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(Registry, ConcurrentWritersLoseNothing) {
    // Two threads each write 20 values into the same key of the same hive; return values are
    // ignored, and the test requires all 40 values to be present afterwards.
    auto writer = [](char name) {
        for (int i = 0; i < 20; ++i) RtWriteRegistryValue(HKEY_CLASSES_ROOT, Text("k\\") + name + RtToText(i), i);
    };
    std::thread first(writer, 'a');
    std::thread second(writer, 'b');
    first.join();
    second.join();
    for (char name : {'a', 'b'}) {
        // Text(1, name) builds the one-character prefix.
        for (int i = 0; i < 20; ++i) EXPECT_TRUE(ReadRegistryValue(HKEY_CLASSES_ROOT, "k", Text(1, name) + RtToText(i)));
    }
}

}  // namespace
}  // namespace tavrel

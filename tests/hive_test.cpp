// The hive's text read back on a scale a long-used desktop reaches: every key and
// value found whatever the case it is asked in, parents made for children,
// duplicates refused however far apart, and the text written back unchanged.

#include <gtest/gtest.h>

#include <string>

#include "platform/registry/hive.h"

namespace tavrel::registry {
namespace {

constexpr int kKeys = 1000;

// kKeys keys "[.ext<i>\shell\open]", each with a default value and a number.
std::string ManyKeys() {
    std::string text = "; tavrel registry hive 1\n";
    for (int i = 0; i < kKeys; ++i) {
        const std::string n = std::to_string(i);
        text += "[.ext" + n + "\\shell\\open]\n@=\"value " + n + "\"\n\"Flags\"=dword:" + std::string(8 - n.size(), '0') +
                n + "\n";
    }
    return text;
}

TEST(Hive, ManyKeysAreFoundInAnyCaseWithTheirParents) {
    const std::string text = ManyKeys();
    const std::optional<Hive> hive = Hive::Parse(text);
    ASSERT_TRUE(hive);
    // The root, then each key after its two parents.
    ASSERT_EQ(hive->Keys().size(), std::size_t{1 + 3 * kKeys});
    for (int i = 0; i < kKeys; i += 7) {
        const std::string n = std::to_string(i);
        const HiveKey* key = hive->FindKey(".EXT" + n + "\\Shell\\OPEN");
        ASSERT_NE(key, nullptr) << n;
        EXPECT_EQ(key->path, ".ext" + n + "\\shell\\open") << "the spelling first written stays";
        const RegistryValue* value = Hive::FindValue(*key, {});
        ASSERT_NE(value, nullptr) << n;
        EXPECT_EQ(value->text, "value " + n);
        const RegistryValue* flags = Hive::FindValue(*key, "FLAGS");
        ASSERT_NE(flags, nullptr) << n;
        EXPECT_EQ(flags->number, static_cast<std::uint32_t>(std::stoul(n, nullptr, 16)));
        EXPECT_NE(hive->FindKey(".Ext" + n), nullptr) << "the parent is made";
    }
    EXPECT_EQ(hive->FindKey(".ext" + std::to_string(kKeys)), nullptr);
    EXPECT_EQ(hive->FindKey(".ext1\\shell\\open\\more"), nullptr);

    // Written back and read again, the text is the same.
    const std::string written = hive->Format();
    const std::optional<Hive> again = Hive::Parse(written);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Format(), written);

    // Keys created after reading are found, and later ones beside them.
    Hive grown = *hive;
    HiveKey& created = grown.CreateKey({".EXT5", "ShellEx"});
    EXPECT_EQ(created.path, ".ext5\\ShellEx") << "under the parent's existing spelling";
    EXPECT_EQ(grown.FindKey(".ext5\\shellex"), &grown.Keys().back());
    EXPECT_EQ(&grown.CreateKey({".ext5", "shellEX"}), grown.FindKey(".ext5\\shellex"));
    EXPECT_EQ(grown.Keys().size(), hive->Keys().size() + 1);
}

TEST(Hive, DuplicatesAreRefusedHoweverFarApart) {
    const std::string text = ManyKeys();
    EXPECT_FALSE(Hive::Parse(text + "[.EXT0\\SHELL\\Open]\n")) << "the first key again, in other case";
    // A key named only as a parent may still be opened later.
    EXPECT_TRUE(Hive::Parse(text + "[.ext0\\shell]\n@=\"x\"\n"));

    std::string values = "; tavrel registry hive 1\n[many]\n";
    for (int i = 0; i < kKeys; ++i) values += "\"v" + std::to_string(i) + "\"=dword:1\n";
    ASSERT_TRUE(Hive::Parse(values));
    EXPECT_FALSE(Hive::Parse(values + "\"V0\"=dword:2\n")) << "the first value again, in other case";
    // The same name under another key is no duplicate.
    EXPECT_TRUE(Hive::Parse(values + "[other]\n\"v0\"=dword:2\n"));
}

}  // namespace
}  // namespace tavrel::registry

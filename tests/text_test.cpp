#include <gtest/gtest.h>

#include "platform/text/codepage.h"
#include "platform/text/text.h"

namespace tavrel {
namespace {

TEST(Text, DecimalAndBufferConversions) {
    EXPECT_EQ(RtToText(0), "0");
    EXPECT_EQ(RtToText(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(RtToText(ByteBuffer{'a', 'b', 0, 'c'}), "ab");
    EXPECT_EQ(RtToText(ByteBuffer{0, 'c'}), "");
    EXPECT_EQ(RtToText(ByteBuffer{}), "");
}

TEST(Text, LeftRightAndBlanks) {
    EXPECT_EQ(RtTextLeft("abc", 2), "ab");
    EXPECT_EQ(RtTextLeft("abc", 0), "");
    EXPECT_EQ(RtTextRight("abc", 2), "bc");
    EXPECT_EQ(RtTextRight("abc", 9), "abc");
    EXPECT_EQ(RtTextRight("abc", -1), "");
    EXPECT_EQ(RtBlankText(3), "   ");
    EXPECT_EQ(RtBlankText(0), "");
    EXPECT_EQ(RtBlankBytes(2), (ByteBuffer{0, 0}));
    EXPECT_TRUE(RtBlankBytes(-1).empty());
}

TEST(Text, FindReverseNeverMatchesATrailByte) {
    EXPECT_EQ(RtFindTextReverse("a.b.c", "."), 4);
    EXPECT_EQ(RtFindTextReverse("abc", "."), -1);
    EXPECT_EQ(RtFindTextReverse("abc.", "."), 4);
    // 0xB0 0x2E is one two-byte character: its second byte is no dot.
    EXPECT_EQ(RtFindTextReverse("a\xB0.b", "."), -1);
    EXPECT_EQ(RtFindTextReverse("a.\xB0.b", "."), 2);
}

TEST(Text, ReplaceStepsOverTwoByteCharacters) {
    EXPECT_EQ(RtReplaceText("*.tavrel", "*"), ".tavrel");
    EXPECT_EQ(RtReplaceText("a.b.c", "."), "abc");
    EXPECT_EQ(RtReplaceText("\xB0.x.", "."), "\xB0.x");
}

TEST(CodePage, BoundaryConversionIsLossless) {
    const std::string utf8 = "/tmp/a b/\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80.png";  // 中文 and an emoji
    Text ansi = AnsiFromUtf8(utf8);
    EXPECT_EQ(ansi.substr(0, 9), "/tmp/a b/");
    EXPECT_EQ(ansi.substr(9, 4), "\xD6\xD0\xCE\xC4");  // 中文 in GBK
    EXPECT_EQ(Utf8FromAnsi(ansi), utf8);
}

TEST(CodePage, WideConversionCountsTheTerminator) {
    const char* text = "\xD6\xD0" "a";  // 中a
    ASSERT_EQ(MultiByteToWideChar(CP_GBK, 0, text, -1, nullptr, 0), 3);
    char16_t wide[3] = {};
    ASSERT_EQ(MultiByteToWideChar(CP_GBK, 0, text, -1, wide, 3), 3);
    EXPECT_EQ(wide[0], u'\u4E2D');
    EXPECT_EQ(wide[1], u'a');
    EXPECT_EQ(wide[2], 0);
    EXPECT_EQ(MultiByteToWideChar(65001, 0, text, -1, nullptr, 0), 0);
}

}  // namespace
}  // namespace tavrel

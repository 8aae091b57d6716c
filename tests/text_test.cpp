#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <random>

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
    EXPECT_EQ(ExactUtf8FromAnsi(ansi), utf8);
}

bool IsValidUtf8(const std::string& text) {
    iconv_t cd = iconv_open("UTF-32LE", "UTF-8");
    std::string out(text.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    char* to = out.data();
    std::size_t inLeft = text.size();
    std::size_t outLeft = out.size();
    const bool valid = iconv(cd, &in, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    return valid;
}

// Any bytes the system hands over come back out as the same bytes, and the program
// text they become walks as whole characters: no escape hides a separator or a dot.
TEST(CodePage, AnyBytesSurviveTheRoundTrip) {
    std::mt19937 random(20261214);
    const char pieces[][5] = {"\\", "/", ".", "\xE9", "\xC3", "\xA9", "\xE9" "A", "\x80", "\xFF", "\xED\xA0\x80",
                              "\xEE\x9E\x8D", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\x84\x32", "a", " ", "\x01"};
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        const int length = static_cast<int>(random() % 24);
        for (int i = 0; i < length; ++i) {
            if (random() % 2 == 0) {
                bytes += static_cast<char>(1 + random() % 255);
            } else {
                bytes += pieces[random() % std::size(pieces)];
            }
        }
        for (const bool name : {false, true}) {
            const Text text = name ? AnsiFromSystemName(bytes) : AnsiFromUtf8(bytes);
            ASSERT_EQ(ExactUtf8FromAnsi(text), bytes) << testing::PrintToString(bytes);
            std::size_t separators = 0;
            for (std::size_t i = 0; i < text.size(); i += IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1) {
                if (text[i] == '\\' || text[i] == '/') ++separators;
            }
            const auto count = [&](char c) { return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), c)); };
            ASSERT_EQ(separators, count('/') + (name ? 0 : count('\\'))) << testing::PrintToString(bytes);
            ASSERT_TRUE(IsValidUtf8(Utf8FromAnsi(text))) << "what a title shows: " << testing::PrintToString(bytes);
        }
    }
}

struct CarriedCase {
    const char* what;
    std::string system;  // the bytes as the system gives them
    std::string shown;   // as a title shows them
    bool escaped;        // whether some byte is carried as an escape
};

TEST(CodePage, NamesFromTheSystemAreCarriedAndShown) {
    const CarriedCase cases[] = {
        {"UTF-8", "\xE4\xB8\xAD.jpg", "\xE4\xB8\xAD.jpg", false},
        {"only GB18030 spells it", "\xF0\xA0\x80\x80.jpg", "\xF0\xA0\x80\x80.jpg", false},
        {"Latin-1", "caf\xE9.jpg", "caf\xEF\xBF\xBD.jpg", true},
        // 0xE9 then "A" would read as the GBK character 锳 if the byte were kept raw.
        {"Latin-1 before ASCII", "\xE9" "A.jpg", "\xEF\xBF\xBD" "A.jpg", true},
        {"backslash", "..\\.ssh\\id_rsa", "..\\.ssh\\id_rsa", true},
        {"a character iconv cannot map", "\xEE\x9E\x8D", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", true},
    };
    for (const CarriedCase& c : cases) {
        const Text text = AnsiFromSystemName(c.system);
        EXPECT_EQ(ExactUtf8FromAnsi(text), c.system) << c.what;
        EXPECT_EQ(Utf8FromAnsi(text), c.shown) << c.what;
        EXPECT_EQ(text.find("\x84\x32") != Text::npos, c.escaped) << c.what;
    }
    EXPECT_NE(AnsiFromSystemName("\xE9" "A.jpg"), AnsiFromSystemName("\xE9\x94\xB3.jpg")) << "锳.jpg is another name";
    EXPECT_EQ(AnsiFromUtf8("a\\b"), "a\\b") << "texts that are no names keep their backslash";
}

TEST(CodePage, TextWithoutAnExactFormIsRefusedOutwardAndShownReplaced) {
    const Text cases[] = {
        "\x80",          // begins no character
        "ab\xD6",        // a lead byte without its second byte
        "\x84\x31\xA5\x30",  // a four-byte code past the last BMP character, no escape
        "\x81\x7F",      // no second byte of a character
        "\x81\x30\x81",  // a four-byte code cut short
    };
    for (const Text& text : cases) {
        EXPECT_EQ(ExactUtf8FromAnsi(text), std::nullopt) << testing::PrintToString(text);
        EXPECT_NE(Utf8FromAnsi(text).find("\xEF\xBF\xBD"), std::string::npos) << testing::PrintToString(text);
    }
    EXPECT_EQ(EscapedByteAt(EscapeForByte(0xE9)), 0xE9);
    EXPECT_EQ(EscapedByteAt("\x84\x31\xA4\x39"), std::nullopt) << "U+FFFF is a character";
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

#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/command_line.h"

namespace tavrel {
namespace {

TEST(CommandLine, SplitCases) {
    struct Case {
        std::string line;
        ArgumentList expected;
    } cases[] = {
        {"", {}},
        {"prog", {}},
        {"prog ", {}},
        {"\"C:\\my programs\\prog.exe\"", {}},
        {"\"C:\\my programs\\prog.exe\" ", {}},
        {"\"prog", {}},  // the path runs to the end of the line
        {"prog a b", {"a", "b"}},
        {"prog  a\t\tb\r\n", {"a", "b"}},
        {"prog a\x01" "b\x1F" "c\x7F" "d", {"a", "b", "c\x7F" "d"}},
        {"\"prog\"x y", {"x", "y"}},  // nothing but one space is skipped after the path
        {"\"prog\"  x", {"x"}},
        // An unquoted path ends only at a space, never at a tab.
        {"prog\targ x", {"x"}},
        // Empty quoted arguments, also as the last byte of the line.
        {"prog \"\"", {""}},
        {"prog \"", {""}},
        {"prog \"\" \"\" x", {"", "", "x"}},
        // Quotes end and open arguments; a quoted one may run to the end of the line.
        {"prog \"a b\"c", {"a b", "c"}},
        {"prog ab\"c d\"e", {"ab", "c d", "e"}},
        {"prog \"abc", {"abc"}},
        // No escape character: a backslash is an ordinary byte.
        {"prog C:\\a\\\" b", {"C:\\a\\", " b"}},
        // A byte of 0x80 or above takes the next byte along, a quote included ...
        {"prog \xB0\"x\"", {"\xB0\"x", ""}},
        {"prog \"a\xB0\" b", {"a\xB0\" b"}},
        {"prog \xD6\xD0 \"\xCE\xC4\"", {"\xD6\xD0", "\xCE\xC4"}},
        {"prog \xB0 x", {"\xB0 x"}},
        // ... and as the last byte of the line it is dropped.
        {"prog abc\xB0", {"abc"}},
        {"prog \"abc\xB0", {"abc"}},
        {"prog x \xB0", {"x"}},
        {"prog \"\xB0", {""}},
        {std::string("prog a\0b", 8), {"a"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitCommandLine(c.line), c.expected) << "line: " << c.line;
    }
}

TEST(CommandLine, JoinThenSplitGivesTheArgumentsBack) {
    const ArgumentList lists[] = {
        {},
        {""},
        {"/home/u/pictures/cat.tavrel"},
        {"/home/u/my pictures/a b.tavrel", "", "second"},
        {"\ttab\t", " lead", "trail ", "a\\b\\", "\x01\x1F"},
        {"/tmp/\xD6\xD0\xCE\xC4.tavrel", "\x81\x30\x81\x30", "\xB0\""},  // GBK, GB18030 four-byte, lead byte + quote
    };
    for (const Text& program : {Text("/usr/bin/tavrel"), Text("/opt/my apps/tavrel"), Text("")}) {
        for (const ArgumentList& arguments : lists) {
            EXPECT_EQ(SplitCommandLine(JoinCommandLine(program, arguments)), arguments)
                << JoinCommandLine(program, arguments);
        }
    }
}

TEST(CommandLine, JoinDropsWhatCannotBeExpressed) {
    const ArgumentList given = {"say \"hi\"", "end\xB0", std::string("nul\0byte", 8), "next"};
    const ArgumentList expected = {"say hi", "end", "nulbyte", "next"};
    EXPECT_EQ(SplitCommandLine(JoinCommandLine("/a \"b\"/tavrel", given)), expected);
}

}  // namespace
}  // namespace tavrel

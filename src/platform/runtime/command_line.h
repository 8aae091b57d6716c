#pragma once
// A Windows-style command line given as one text (the registered open command,
// `path "%1"`, is one), and its split into arguments. The process's own arguments
// arrive split already and never go through this (see RtGetCommandLine).
//
// The split: the program's own path is skipped (quoted: up to the next double
// quote, then one space if there is one; unquoted: up to and including the first
// space). Then bytes 0x01 to 0x20 separate arguments; a double quote opens a quoted
// argument that runs to the next double quote or the end of the line; any other
// byte opens an unquoted argument that runs to the next separator or double quote
// (a double quote that ends it opens a quoted argument at once). Inside both kinds a
// byte of 0x80 or above takes the byte after it along, so a two-byte character is
// never split; such a byte as the last byte of the line is dropped and ends the
// split. There is no escape character. The line ends at its end or at a zero byte.

#include <string_view>
#include <vector>

#include "platform/text/text.h"

namespace tavrel {

// The arguments after the program's own path; an element may be the empty text.
using ArgumentList = std::vector<Text>;

ArgumentList SplitCommandLine(std::string_view line);

// A line that SplitCommandLine turns back into these arguments, for checking the
// split against lines made from known arguments: the path
// and every argument are quoted. The split has no escape, so two things cannot be
// expressed, and are left out of the line rather than allowed to shift or merge
// the arguments: a double quote inside an argument (except as the second byte of a
// two-byte character) is dropped, and so is a byte of 0x80 or above that ends an
// argument without a second byte. Zero bytes, which would end the line, are
// dropped too, and so are double quotes in the program path.
Text JoinCommandLine(const Text& programPath, const std::vector<Text>& arguments);

}  // namespace tavrel

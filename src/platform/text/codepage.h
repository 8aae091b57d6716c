#pragma once
// Code-page conversions.
//
// Texts cross to the operating system in UTF-8. That boundary uses GB18030, the
// superset of code page 936 that gives ASCII and GBK characters their usual bytes
// and covers every other character, so any name the desktop hands us survives the
// round trip. MultiByteToWideChar with code page 936 stays exactly 936.

#include <string>
#include <string_view>

#include "platform/text/text.h"

namespace tavrel {

// Program text (code page 936 / GB18030) to UTF-8 for the operating system.
std::string Utf8FromAnsi(std::string_view text);
// UTF-8 from the operating system to program text. Bytes that are not UTF-8
// are kept as they are.
Text AnsiFromUtf8(std::string_view utf8);

inline constexpr unsigned CP_GBK = 936;

// The Windows contract, for code page 936 only: length -1 takes the text with its
// terminating zero. With capacity 0 it returns the number of UTF-16 units needed;
// otherwise it writes them and returns the count, 0 when they do not fit or the
// code page is not 936. Bytes that do not decode become U+FFFD.
int MultiByteToWideChar(unsigned codePage, unsigned flags, const char* text, int length,
                        char16_t* out, int capacity);

}  // namespace tavrel

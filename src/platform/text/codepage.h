#pragma once
// Code-page conversions.
//
// Texts cross to the operating system in UTF-8. That boundary uses GB18030, the
// superset of code page 936 that gives ASCII and GBK characters their usual bytes
// and covers every other character. MultiByteToWideChar with code page 936 stays
// exactly 936.
//
// Linux names are bytes and need not be UTF-8. A byte that cannot be carried as a
// character (not UTF-8, or a character that would not come back as the same
// bytes) is carried as an escape: a four-byte GB18030 code from the range the
// standard leaves unassigned between the last BMP character and the first
// supplementary one, one code per byte value, which no conversion of valid text
// produces. Walked by the program's text routines, an escape is two two-byte
// characters whose second bytes are digits, so it never holds a separator, a dot
// or a zero byte. Names from the system also carry their "\" this way, so that
// only the program's own "\" separates folders.

#include <optional>
#include <string>
#include <string_view>

#include "platform/text/text.h"

namespace tavrel {

// Bytes from the operating system (UTF-8, or not) to program text, losslessly:
// ExactUtf8FromAnsi gives the same bytes back. Texts that are not names (settings,
// messages, layouts) keep their "\" as the program's own.
Text AnsiFromUtf8(std::string_view bytes);
// The same for a name or path the system hands over: each "\" in it is a
// character of the name and is carried as an escape.
Text AnsiFromSystemName(std::string_view bytes);

// Program text to the exact bytes for the operating system: escapes become their
// bytes again. Nothing when some part of the text has no exact UTF-8 form.
std::optional<std::string> ExactUtf8FromAnsi(std::string_view text);

// Program text to UTF-8 for showing to a person (titles, labels, messages):
// always valid UTF-8. An escaped byte of 0x80 or above and anything that does not
// convert are shown as U+FFFD; an escaped "\" is shown as itself.
std::string Utf8FromAnsi(std::string_view text);

// The escape that carries byte b, and the byte an escape at the start of text
// carries (nothing when text does not start with one).
std::string EscapeForByte(unsigned char b);
std::optional<unsigned char> EscapedByteAt(std::string_view text);

inline constexpr unsigned CP_GBK = 936;

// The Windows contract, for code page 936 only: length -1 takes the text with its
// terminating zero. With capacity 0 it returns the number of UTF-16 units needed;
// otherwise it writes them and returns the count, 0 when they do not fit or the
// code page is not 936. Bytes that do not decode become U+FFFD.
int MultiByteToWideChar(unsigned codePage, unsigned flags, const char* text, int length,
                        char16_t* out, int capacity);

}  // namespace tavrel

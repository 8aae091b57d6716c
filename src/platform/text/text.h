#pragma once
// Texts and byte buffers, and the byte-based text operations the program uses.
//
// A Text holds bytes in the program's ANSI code page, 936 (GBK); a byte of 0x80
// or above begins a two-byte character. An absent text is the empty text, an
// absent buffer the empty buffer.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

using Text = std::string;
using ByteBuffer = std::vector<std::uint8_t>;

// True when byte b begins a two-byte character of code page 936.
constexpr bool IsLeadByte(unsigned char b) { return b >= 0x80; }

// "%d" of the value.
Text RtToText(std::int32_t value);
// The bytes before the first zero byte, or all of them when none is zero.
Text RtToText(const ByteBuffer& bytes);

ByteBuffer ToBytes(std::string_view text);

// Storage of this many bytes and more is worth backing with huge pages: filling it
// then takes a few faults per 2 MiB instead of one per 4 KiB.
inline constexpr std::size_t kLargeStorage = std::size_t{4} << 20;
// Asks the system for huge pages over the whole pages of [data, data + size), storage
// not yet written. Only advice: where it is refused nothing changes but speed.
void AdviseHugePages(const void* data, std::size_t size);

std::int32_t RtTextLength(const Text& text);
std::int32_t RtBytesLength(const ByteBuffer& bytes);
// The first / last min(length, n) bytes; the empty text for n of 0 or less.
Text RtTextLeft(const Text& text, std::int32_t n);
Text RtTextRight(const Text& text, std::int32_t n);

// 1-based byte position of the last occurrence of sought, -1 when there is none.
// The text is walked one character at a time from its start, so the second byte
// of a two-byte character is never a match position. Bytes compare exactly.
std::int32_t RtFindTextReverse(const Text& text, const Text& sought);

// Every occurrence of sought replaced by replacement, scanning from the first byte
// and stepping over two-byte characters. An empty sought text changes nothing.
Text RtReplaceText(const Text& text, const Text& sought, const Text& replacement = {});

// n spaces; the empty text for n below 1.
Text RtBlankText(std::int32_t n);
// n zero bytes; the empty buffer for n of 0 or less.
ByteBuffer RtBlankBytes(std::int32_t n);

}  // namespace tavrel

/*
 * Implements the program's byte-based text operations on code-page 936 text: numbers and byte
 * buffers become texts, and texts are searched, cut and replaced. Search and replace step over
 * two-byte characters with IsLeadByte, so a match never starts on a character's second byte. A
 * large text built from a buffer gets huge-page advice before it is filled. Lengths and positions
 * count bytes, not characters.
 */
#include "platform/text/text.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdio>

namespace tavrel {

Text RtToText(std::int32_t value) {
    char digits[16];
    // The longest value, -2147483648, takes 11 characters, so the 16-byte buffer always holds it.
    int length = std::snprintf(digits, sizeof digits, "%d", value);
    return Text(digits, static_cast<std::size_t>(length));
}

Text RtToText(const ByteBuffer& bytes) {
    auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    const auto size = static_cast<std::size_t>(end - bytes.begin());
    Text text;
    if (size >= kLargeStorage) {
        // A whole file read as text (a picture with no zero byte): fresh storage.
        text.reserve(size);
        // The advice goes to the reserved storage before assign writes to it, while those pages
        // are still untouched.
        AdviseHugePages(text.data(), size);
    }
    text.assign(reinterpret_cast<const char*>(bytes.data()), size);
    return text;
}

void AdviseHugePages(const void* data, std::size_t size) {
    constexpr std::uintptr_t kPage = 4096;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // Rounds the start up and the end down to whole pages. For begin 0x1010 and size 0x3000, first
    // is 0x2000 and last is 0x4000. A span inside a single page advises nothing.
    const std::uintptr_t first = (begin + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t last = (begin + size) & ~(kPage - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

ByteBuffer ToBytes(std::string_view text) { return ByteBuffer(text.begin(), text.end()); }

std::int32_t RtTextLength(const Text& text) {
    // Stops at the first zero byte, so a text holding a zero counts only the bytes before it.
    return static_cast<std::int32_t>(std::find(text.begin(), text.end(), '\0') - text.begin());
}

std::int32_t RtBytesLength(const ByteBuffer& bytes) { return static_cast<std::int32_t>(bytes.size()); }

Text RtTextLeft(const Text& text, std::int32_t n) {
    if (n <= 0) return {};
    return text.substr(0, std::min<std::size_t>(static_cast<std::size_t>(n), text.size()));
}

Text RtTextRight(const Text& text, std::int32_t n) {
    if (n <= 0) return {};
    std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(n), text.size());
    return text.substr(text.size() - count);
}

std::int32_t RtFindTextReverse(const Text& text, const Text& sought) {
    if (sought.empty() || sought.size() > text.size()) return -1;
    std::int32_t found = -1;
    std::size_t i = 0;
    while (i + sought.size() <= text.size()) {
        // Keeps overwriting found, so the last match from the left wins. For "abab" and "ab", the
        // matches are at 1 and then 3, so the result is 3.
        if (text.compare(i, sought.size(), sought) == 0) found = static_cast<std::int32_t>(i + 1);
        // After a lead byte the walk skips the trail byte. With "\xB0\x41A" and "A", index 1 is
        // never tried, and the result is 3.
        i += IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
    }
    return found;
}

Text RtReplaceText(const Text& text, const Text& sought, const Text& replacement) {
    if (sought.empty()) return text;
    Text result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // Matches do not overlap: "aaa" with "aa" replaced by "b" gives "ba".
        if (text.compare(i, sought.size(), sought) == 0) {
            result += replacement;
            i += sought.size();
            continue;
        }
        std::size_t step = IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
        // A lead byte in the last position has no trail byte, so only that one byte is copied.
        step = std::min(step, text.size() - i);
        result.append(text, i, step);
        i += step;
    }
    return result;
}

Text RtBlankText(std::int32_t n) { return n < 1 ? Text{} : Text(static_cast<std::size_t>(n), ' '); }

ByteBuffer RtBlankBytes(std::int32_t n) { return n <= 0 ? ByteBuffer{} : ByteBuffer(static_cast<std::size_t>(n), 0); }

}  // namespace tavrel

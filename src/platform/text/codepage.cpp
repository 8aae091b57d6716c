#include "platform/text/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace tavrel {
namespace {

// One iconv conversion descriptor, closed when its owner goes.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all of input, or nothing when any of it does not convert.
    std::optional<std::string> ConvertStrict(std::string_view input) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // start from the initial state
        std::string output(input.size() * 2 + 8, '\0');
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        std::size_t used = 0;
        while (true) {
            char* out = output.data() + used;
            std::size_t outLeft = output.size() - used;
            std::size_t rc = iconv(cd_, &in, &inLeft, &out, &outLeft);
            used = output.size() - outLeft;
            if (rc != static_cast<std::size_t>(-1)) break;
            if (errno != E2BIG) return std::nullopt;
            output.resize(output.size() * 2);
        }
        output.resize(used);
        return output;
    }

    // Converts all of input; each undecodable byte is handed to onInvalid, which
    // appends its stand-in to the output and consumes the byte.
    template <typename OnInvalid>
    std::string Convert(std::string_view input, OnInvalid onInvalid) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // start from the initial state
        std::string output;
        std::vector<char> chunk(4096);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        while (inLeft > 0) {
            char* out = chunk.data();
            std::size_t outLeft = chunk.size();
            std::size_t rc = iconv(cd_, &in, &inLeft, &out, &outLeft);
            output.append(chunk.data(), chunk.size() - outLeft);
            if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
                // EILSEQ or EINVAL (truncated sequence at the end): skip one byte.
                onInvalid(output, static_cast<unsigned char>(*in));
                ++in;
                --inLeft;
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return output;
    }

private:
    iconv_t cd_;
};

// Opening a descriptor loads conversion tables, so each thread keeps one per
// direction for its lifetime; a descriptor must not be shared between threads.
Converter& Utf8FromAnsiConverter() {
    thread_local Converter converter("UTF-8", "GB18030");
    return converter;
}

Converter& AnsiFromUtf8Converter() {
    thread_local Converter converter("GB18030", "UTF-8");
    return converter;
}

Converter& Utf16FromGbkConverter() {
    thread_local Converter converter("UTF-16LE", "CP936");
    return converter;
}

// The escapes: GB18030's four-byte codes are numbered
// ((b1 - 0x81) * 10 + (b2 - 0x30)) * 1260 + (b3 - 0x81) * 10 + (b4 - 0x30). The BMP
// ends at 0x84 0x31 0xA4 0x39 (39419) and the supplementary planes begin at
// 0x90 0x30 0x81 0x30 (189000); byte v is carried as code 40320 + v, that is
// 0x84 0x32, then 0x81 + v / 10 and 0x30 + v % 10.
constexpr unsigned char kEscapeFirst = 0x84;
constexpr unsigned char kEscapeSecond = 0x32;

bool IsDigit(unsigned char b) { return b >= 0x30 && b <= 0x39; }

// The length of the UTF-8 character at the start of bytes, 0 when none begins
// there (a stray or missing continuation, an overlong form, a surrogate, or a
// value past U+10FFFF).
std::size_t Utf8CharacterLength(std::string_view bytes) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const auto continuation = [&](std::size_t i) { return i < bytes.size() && (at(i) & 0xC0) == 0x80; };
    const unsigned char b = at(0);
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) return continuation(1) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        if (!continuation(1) || !continuation(2)) return 0;
        if (b == 0xE0 && at(1) < 0xA0) return 0;   // overlong
        if (b == 0xED && at(1) >= 0xA0) return 0;  // surrogate
        return 3;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
        if (b == 0xF0 && at(1) < 0x90) return 0;  // overlong
        if (b == 0xF4 && at(1) >= 0x90) return 0;  // past U+10FFFF
        return 4;
    }
    return 0;
}

// The length of the GB18030 unit at the start of text by its shape alone
// (1, 2 or 4 bytes), 0 when no unit begins there.
std::size_t Gb18030UnitLength(std::string_view text) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char b = at(0);
    if (b < 0x80) return 1;
    if (b == 0x80 || b == 0xFF || text.size() < 2) return 0;
    const unsigned char second = at(1);
    if (IsDigit(second)) {
        if (text.size() < 4 || at(2) < 0x81 || at(2) == 0xFF || !IsDigit(at(3))) return 0;
        return 4;
    }
    return (second >= 0x40 && second != 0x7F && second != 0xFF) ? 2 : 0;
}

bool IsAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// Characters converted from one encoding to the other, or nothing when they do
// not convert or would not come back as the same bytes.
std::optional<std::string> ConvertRoundTrip(Converter& there, Converter& back, std::string_view text) {
    if (IsAscii(text)) return std::string(text);
    std::optional<std::string> converted = there.ConvertStrict(text);
    if (!converted) return std::nullopt;
    std::optional<std::string> returned = back.ConvertStrict(*converted);
    if (!returned || *returned != text) return std::nullopt;
    return converted;
}

// Bytes from the system to program text; with escapeBackslash, "\" is carried as
// an escape too.
Text CarryIn(std::string_view bytes, bool escapeBackslash) {
    Converter& there = AnsiFromUtf8Converter();
    Converter& back = Utf8FromAnsiConverter();
    Text out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        // The longest run of whole characters, converted at once when it can be.
        std::size_t end = i;
        while (end < bytes.size() && !(escapeBackslash && bytes[end] == '\\')) {
            const std::size_t length = Utf8CharacterLength(bytes.substr(end));
            if (length == 0) break;
            end += length;
        }
        if (end == i) {
            out += EscapeForByte(static_cast<unsigned char>(bytes[i++]));
            continue;
        }
        const std::string_view run = bytes.substr(i, end - i);
        if (std::optional<std::string> converted = ConvertRoundTrip(there, back, run)) {
            out += *converted;
        } else {
            // Some character in it does not survive the round trip: that one goes
            // as escapes of its bytes, the others as characters.
            for (std::size_t at = 0; at < run.size();) {
                const std::string_view character = run.substr(at, Utf8CharacterLength(run.substr(at)));
                if (std::optional<std::string> one = ConvertRoundTrip(there, back, character)) {
                    out += *one;
                } else {
                    for (char b : character) out += EscapeForByte(static_cast<unsigned char>(b));
                }
                at += character.size();
            }
        }
        i = end;
    }
    return out;
}

// Program text to UTF-8. Escapes go to onEscape(out, byte); a part that has no
// exact UTF-8 form goes to onUnconvertible(out), which either appends a stand-in
// and gives true or gives false to end the conversion without a result.
template <typename OnEscape, typename OnUnconvertible>
std::optional<std::string> CarryOut(std::string_view text, OnEscape onEscape, OnUnconvertible onUnconvertible) {
    Converter& there = Utf8FromAnsiConverter();
    Converter& back = AnsiFromUtf8Converter();
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (std::optional<unsigned char> escaped = EscapedByteAt(text.substr(i))) {
            onEscape(out, *escaped);
            i += 4;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !EscapedByteAt(text.substr(end))) {
            const std::size_t length = Gb18030UnitLength(text.substr(end));
            if (length == 0) break;
            end += length;
        }
        if (end == i) {  // a byte that begins no character
            if (!onUnconvertible(out)) return std::nullopt;
            ++i;
            continue;
        }
        const std::string_view run = text.substr(i, end - i);
        if (std::optional<std::string> converted = ConvertRoundTrip(there, back, run)) {
            out += *converted;
        } else {
            for (std::size_t at = 0; at < run.size();) {
                const std::string_view unit = run.substr(at, Gb18030UnitLength(run.substr(at)));
                if (std::optional<std::string> one = ConvertRoundTrip(there, back, unit)) {
                    out += *one;
                } else if (!onUnconvertible(out)) {
                    return std::nullopt;
                }
                at += unit.size();
            }
        }
        i = end;
    }
    return out;
}

constexpr char kReplacementCharacter[] = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

std::string EscapeForByte(unsigned char b) {
    const char code[4] = {static_cast<char>(kEscapeFirst), static_cast<char>(kEscapeSecond),
                          static_cast<char>(0x81 + b / 10), static_cast<char>(0x30 + b % 10)};
    return std::string(code, 4);
}

std::optional<unsigned char> EscapedByteAt(std::string_view text) {
    if (text.size() < 4 || static_cast<unsigned char>(text[0]) != kEscapeFirst ||
        static_cast<unsigned char>(text[1]) != kEscapeSecond) {
        return std::nullopt;
    }
    const auto third = static_cast<unsigned char>(text[2]);
    const auto fourth = static_cast<unsigned char>(text[3]);
    if (third < 0x81 || !IsDigit(fourth)) return std::nullopt;
    const unsigned value = (third - 0x81u) * 10u + (fourth - 0x30u);
    if (value > 0xFF) return std::nullopt;
    return static_cast<unsigned char>(value);
}

Text AnsiFromUtf8(std::string_view bytes) { return CarryIn(bytes, false); }

Text AnsiFromSystemName(std::string_view bytes) { return CarryIn(bytes, true); }

std::optional<std::string> ExactUtf8FromAnsi(std::string_view text) {
    return CarryOut(
        text, [](std::string& out, unsigned char b) { out += static_cast<char>(b); },
        [](std::string&) { return false; });
}

std::string Utf8FromAnsi(std::string_view text) {
    return *CarryOut(
        text,
        [](std::string& out, unsigned char b) {
            if (b < 0x80) {
                out += static_cast<char>(b);
            } else {
                out += kReplacementCharacter;
            }
        },
        [](std::string& out) {
            out += kReplacementCharacter;
            return true;
        });
}

int MultiByteToWideChar(unsigned codePage, unsigned /*flags*/, const char* text, int length,
                        char16_t* out, int capacity) {
    if (codePage != CP_GBK || text == nullptr || capacity < 0) return 0;
    std::size_t size = length < 0 ? std::strlen(text) + 1 : static_cast<std::size_t>(length);
    Converter& converter = Utf16FromGbkConverter();
    if (!converter.ok()) return 0;
    std::string utf16 = converter.Convert(std::string_view(text, size), [](std::string& o, unsigned char) {
        o += "\xFD\xFF";  // U+FFFD, little-endian
    });
    int units = static_cast<int>(utf16.size() / 2);
    if (capacity == 0) return units;
    if (out == nullptr || units > capacity) return 0;
    for (int i = 0; i < units; ++i) {
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(utf16[2 * i]) |
                                       (static_cast<unsigned char>(utf16[2 * i + 1]) << 8));
    }
    return units;
}

}  // namespace tavrel

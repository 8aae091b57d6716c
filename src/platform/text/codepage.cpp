#include "platform/text/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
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

}  // namespace

std::string Utf8FromAnsi(std::string_view text) {
    Converter& converter = Utf8FromAnsiConverter();
    if (!converter.ok()) return std::string(text);
    return converter.Convert(text, [](std::string& out, unsigned char) { out += "\xEF\xBF\xBD"; });
}

Text AnsiFromUtf8(std::string_view utf8) {
    Converter& converter = AnsiFromUtf8Converter();
    if (!converter.ok()) return Text(utf8);
    return converter.Convert(utf8, [](std::string& out, unsigned char b) { out += static_cast<char>(b); });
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

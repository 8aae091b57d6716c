/*
 * Answers the GDI+ image calls by reading headers only. A load opens a byte source on the file or
 * stream, MeasureImage reads its size, and a GpImage holding just that size is stored in a
 * process-wide map that owns it. The raw pointer handed to the caller is the map key, so size
 * queries and disposal look it up under the mutex and answer InvalidParameter for a pointer that
 * is not in the map. Startup hands out tokens kept in a set, and loading needs at least one of
 * them outstanding; shutdown does not free images already loaded.
 */
#include "platform/gdiplus/gdiplus.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/gdiplus/byte_source.h"
#include "platform/gdiplus/image_headers.h"

namespace tavrel {

struct GpImage {
    gdiplus::ImageSize size;
};

namespace {

// tokens holds the startup tokens not yet shut down; images owns every loaded picture, keyed by
// the address given to the caller.
struct State {
    std::mutex mutex;
    std::set<ULONG_PTR> tokens;
    ULONG_PTR nextToken = 1;
    std::map<GpImage*, std::unique_ptr<GpImage>> images;
};

// A function-local static, built on first use; every caller locks its mutex before touching the
// members.
State& Gdiplus() {
    static State state;
    return state;
}

// Started while at least one token is outstanding.
bool Started() {
    State& state = Gdiplus();
    std::lock_guard lock(state.mutex);
    return !state.tokens.empty();
}

// The path as the operating system takes it: UTF-8 with "/" for "\". False for
// UTF-16 that does not decode (a lone surrogate). The code units are read byte
// by byte, so the caller's buffer may be any bytes holding them.
bool NativePathFromUtf16(const char16_t* path, std::string* native) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(path);
    auto unitAt = [bytes](std::size_t i) {
        char16_t unit = 0;
        std::memcpy(&unit, bytes + 2 * i, 2);
        return unit;
    };
    for (std::size_t i = 0;; ++i) {
        char32_t c = unitAt(i);
        if (c == 0) return true;
        // A high surrogate must be followed by a low one. Example: D83D DE00 gives 0x10000 + (0x3D
        // << 10) + 0x200 = 0x1F600. A high surrogate just before the terminator meets 0 there and
        // fails, so reading stops at the terminator.
        if (c >= 0xD800 && c <= 0xDBFF) {
            char32_t low = unitAt(i + 1);
            if (low < 0xDC00 || low > 0xDFFF) return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        // The backslash is swapped before encoding, so it is written as the single byte "/".
        if (c == U'\\') c = U'/';
        // Encodes UTF-8 by range: U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
        if (c < 0x80) {
            *native += static_cast<char>(c);
        } else if (c < 0x800) {
            *native += static_cast<char>(0xC0 | (c >> 6));
            *native += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *native += static_cast<char>(0xE0 | (c >> 12));
            *native += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *native += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *native += static_cast<char>(0xF0 | (c >> 18));
            *native += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *native += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *native += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
}

// Measuring runs outside the lock; only storing the new image takes it, and *image is set before
// ownership moves into the map.
GpStatus LoadFrom(gdiplus::ByteSource& source, GpImage** image) {
    std::optional<gdiplus::ImageSize> size = gdiplus::MeasureImage(source);
    if (!size) return UnknownImageFormat;
    auto made = std::make_unique<GpImage>(GpImage{*size});
    State& state = Gdiplus();
    std::lock_guard lock(state.mutex);
    *image = made.get();
    state.images.emplace(made.get(), std::move(made));
    return Ok;
}

// The live image the pointer names, or null.
const GpImage* Live(GpImage* image) {
    State& state = Gdiplus();
    std::lock_guard lock(state.mutex);
    return state.images.contains(image) ? image : nullptr;
}

}  // namespace

// Tokens count up from 1 and each is added to the set until GdiplusShutdown erases it.
GpStatus GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void* output) {
    if (token == nullptr || input == nullptr) return InvalidParameter;
    if (input->GdiplusVersion != 1) return UnsupportedGdiplusVersion;
    if (output != nullptr) return NotImplemented;
    State& state = Gdiplus();
    std::lock_guard lock(state.mutex);
    *token = state.nextToken++;
    state.tokens.insert(*token);
    return Ok;
}

void GdiplusShutdown(ULONG_PTR token) {
    State& state = Gdiplus();
    std::lock_guard lock(state.mutex);
    state.tokens.erase(token);
}

// *image is cleared first so every later failure leaves it null. An empty converted path is
// InvalidParameter, and any path OpenFileSource rejects, a folder included, is FileNotFound.
GpStatus GdipLoadImageFromFile(const char16_t* path, GpImage** image) {
    if (image == nullptr) return InvalidParameter;
    *image = nullptr;
    if (path == nullptr) return InvalidParameter;
    if (!Started()) return GdiplusNotInitialized;
    std::string native;
    if (!NativePathFromUtf16(path, &native) || native.empty()) return InvalidParameter;
    std::unique_ptr<gdiplus::ByteSource> source = gdiplus::OpenFileSource(native);
    if (!source) return FileNotFound;
    return LoadFrom(*source, image);
}

GpStatus GdipLoadImageFromStream(IStream* stream, GpImage** image) {
    if (image == nullptr) return InvalidParameter;
    *image = nullptr;
    if (stream == nullptr) return InvalidParameter;
    if (!Started()) return GdiplusNotInitialized;
    std::unique_ptr<gdiplus::ByteSource> source = gdiplus::OpenStreamSource(stream);
    // A stream that cannot report its position or size is Win32Error.
    if (!source) return Win32Error;
    return LoadFrom(*source, image);
}

GpStatus GdipGetImageWidth(GpImage* image, std::uint32_t* width) {
    const GpImage* live = Live(image);
    if (live == nullptr || width == nullptr) return InvalidParameter;
    *width = live->size.width;
    return Ok;
}

GpStatus GdipGetImageHeight(GpImage* image, std::uint32_t* height) {
    const GpImage* live = Live(image);
    if (live == nullptr || height == nullptr) return InvalidParameter;
    *height = live->size.height;
    return Ok;
}

GpStatus GdipDisposeImage(GpImage* image) {
    if (image == nullptr) return InvalidParameter;
    State& state = Gdiplus();
    std::lock_guard lock(state.mutex);
    // Erasing frees the GpImage. A second dispose of the same pointer finds nothing to erase and
    // gives InvalidParameter.
    return state.images.erase(image) == 1 ? Ok : InvalidParameter;
}

}  // namespace tavrel

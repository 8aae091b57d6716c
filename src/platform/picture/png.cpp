// PNG through libpng's simplified reading interface, into BGRA (our pixel layout in
// memory) with straight alpha.

#include <png.h>

#include <algorithm>

#include "platform/picture/byte_reader.h"
#include "platform/picture/loaders.h"

namespace tavrel::picture {
namespace {

// png_image_free is safe to call again after libpng has freed it on an error.
struct PngImage {
    png_image image{};
    PngImage() { image.version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(&image); }
};

// Whether every chunk before the image data states a length that fits in the
// bytes after it. libpng allocates such a chunk's stated length before it reads
// the data, so a few bytes that claim a chunk of gigabytes would cost that much
// memory before the read fails anyway. The image data is read as it streams, and
// what follows it is never read, so a file cut there still shows.
bool ChunkLengthsFit(Bytes bytes) {
    constexpr std::size_t kSignature = 8, kHeader = 8, kCrc = 4;
    std::size_t position = kSignature;
    while (bytes.size() - position >= kHeader) {
        const std::uint8_t* at = bytes.data() + position;
        const std::size_t length = ByteReader(bytes, position).U32BigEndian();
        const std::size_t left = bytes.size() - position - kHeader;
        if (std::equal(at + 4, at + 8, "IDAT") || std::equal(at + 4, at + 8, "IEND")) return true;
        if (length > left) return false;
        position += kHeader + length + std::min(kCrc, left - length);
    }
    return true;
}

}  // namespace

Decoded DecodePng(Bytes bytes, const DecodeOptions& options) {
    if (bytes.size() < 8 || !ChunkLengthsFit(bytes)) return Decoded::Fail("truncated PNG chunk");
    PngImage png;
    if (!png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size()))
        return Decoded::Fail("bad PNG header");
    if (!PixelCount(png.image.width, png.image.height, options.maxFramePixels))
        return Decoded::Fail("PNG size out of bounds");
    // The format libpng reports describes the file: alpha or a transparent colour.
    const bool transparent = (png.image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png.image.format = PNG_FORMAT_BGRA;
    gfx::Image image(static_cast<int>(png.image.width), static_cast<int>(png.image.height));
    if (!png_image_finish_read(&png.image, nullptr, image.pixels.data(), 0, nullptr))
        return Decoded::Fail("bad PNG data");
    return StillPicture(std::move(image), transparent);
}

}  // namespace tavrel::picture

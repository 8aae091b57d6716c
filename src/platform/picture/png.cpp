// PNG through libpng's simplified reading interface, into BGRA (our pixel layout in
// memory), then blended with the background.

#include <png.h>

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

}  // namespace

Decoded DecodePng(Bytes bytes, const DecodeOptions& options) {
    PngImage png;
    if (!png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size()))
        return Decoded::Fail("bad PNG header");
    if (!PixelCount(png.image.width, png.image.height, options.maxFramePixels))
        return Decoded::Fail("PNG size out of bounds");
    png.image.format = PNG_FORMAT_BGRA;
    gfx::Image image(static_cast<int>(png.image.width), static_cast<int>(png.image.height));
    if (!png_image_finish_read(&png.image, nullptr, image.pixels.data(), 0, nullptr))
        return Decoded::Fail("bad PNG data");
    for (gfx::Pixel& p : image.pixels) p = BlendWithBackground(p, options.background);
    return StillPicture(std::move(image));
}

}  // namespace tavrel::picture

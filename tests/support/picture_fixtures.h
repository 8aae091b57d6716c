#pragma once
// Small encoded pictures made on the spot for the decoder tests.

#include <cstdint>
#include <vector>

#include "platform/gfx/image.h"

namespace tavrel::picture::fixtures {

using Buffer = std::vector<std::uint8_t>;

struct GifFrame {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> indexes;  // width * height, rows top to bottom
    int delayCs = 0;
    int disposal = 0;
    int transparent = -1;
    bool interlaced = false;
};

// An uncompressed BMP of the image at 1, 4, 8, 24 or 32 bits per pixel; for 8 bits
// and fewer the image's colours must all be in palette.
Buffer MakeBmp(const gfx::Image& image, int bitsPerPixel, bool topDown, const std::vector<gfx::Pixel>& palette = {});
// The BITMAPINFOHEADER-based bitmap of an icon (doubled height, mask after the colours).
Buffer MakeIconDib(const gfx::Image& image, int bitsPerPixel, const std::vector<bool>& transparent,
                   const std::vector<gfx::Pixel>& palette = {});
// An icon or cursor file (type 1 or 2) holding the given images, each a PNG or a DIB.
struct IconImage {
    int width, height, bitsPerPixel;
    Buffer data;
};
Buffer MakeIconFile(int type, const std::vector<IconImage>& images);
// A PNG of the image's straight alpha (RGBA), or of grey levels.
Buffer MakePng(const gfx::Image& image);
Buffer MakeGreyPng(int width, int height, std::uint8_t level);
// A JPEG of the image, colour or grey, baseline or progressive.
Buffer MakeJpeg(const gfx::Image& image, bool grey, int quality = 95, bool progressive = false);
// A GIF89a (GIF87a when gif87) of the frames over a screen of width × height.
Buffer MakeGif(int width, int height, const std::vector<gfx::Pixel>& colours, const std::vector<GifFrame>& frames,
               bool gif87 = false);
// A run-length PCX: 8 bits per pixel with a palette, or monochrome (indexes 0/1).
Buffer MakePcx(int width, int height, const std::vector<std::uint8_t>& indexes, int bitsPerPixel,
               const std::vector<gfx::Pixel>& palette = {});

}  // namespace tavrel::picture::fixtures

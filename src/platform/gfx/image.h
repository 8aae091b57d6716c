#pragma once
// Images and the drawing operations of our software renderer.

#include <cstdint>
#include <vector>

#include "platform/gfx/pixel_storage.h"

namespace tavrel::gfx {

// One pixel, 0xAARRGGBB (bytes B, G, R, A in memory): SDL's ARGB8888.
using Pixel = std::uint32_t;

constexpr Pixel Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 0xFF) {
    return (Pixel{a} << 24) | (Pixel{r} << 16) | (Pixel{g} << 8) | Pixel{b};
}

// The desktop's button-face grey, the background of both windows and the picture box.
inline constexpr Pixel kButtonFace = Rgb(0xF0, 0xF0, 0xF0);

struct Point {
    int x = 0;
    int y = 0;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool Contains(Point p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    bool Empty() const { return width <= 0 || height <= 0; }
    bool operator==(const Rect&) const = default;
};

// The area both rectangles cover; empty (at the larger corner) when they do not meet.
Rect Intersect(Rect a, Rect b);

struct Image {
    int width = 0;
    int height = 0;
    PixelVector<Pixel> pixels;  // width * height, rows top to bottom

    Image() = default;
    Image(int w, int h, Pixel fill = 0) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}

    bool Empty() const { return width <= 0 || height <= 0; }
    Pixel* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width; }
    const Pixel* Row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * width; }
    Pixel& At(int x, int y) { return Row(y)[x]; }
    Pixel At(int x, int y) const { return Row(y)[x]; }
};

// How a stretch picks its pixels: nearest neighbour, or the average of the source
// area each target pixel covers (what a halftone stretch gives).
enum class StretchQuality { Nearest, AreaAverage };

// All operations clip to the target.
void Fill(Image& target, Rect area, Pixel color);
// Draws a one-pixel outline just inside area.
void Outline(Image& target, Rect area, Pixel color);
// Copies source with its top-left corner at (x, y), ignoring alpha.
void Blit(Image& target, const Image& source, int x, int y);
// Draws source over the target at (x, y), blending by its alpha.
void BlendBlit(Image& target, const Image& source, int x, int y);
// Draws source scaled to the destination rectangle.
void Stretch(Image& target, const Image& source, Rect destination, StretchQuality quality);

}  // namespace tavrel::gfx

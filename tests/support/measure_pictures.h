#pragma once
// Small pictures of a chosen size, made the way their libraries write them (or
// byte by byte where no library writes the kind), for measurement tests.

#include <cstdint>

#include "platform/text/text.h"

namespace tavrel::testpics {

ByteBuffer Png(std::uint32_t width, std::uint32_t height);
ByteBuffer Jpeg(std::uint32_t width, std::uint32_t height, bool progressive);
// A GIF whose logical screen is width x height, holding one 1 x 1 frame.
ByteBuffer Gif(std::uint32_t width, std::uint32_t height);
ByteBuffer Tiff(std::uint32_t width, std::uint32_t height, bool bigEndian);

enum class BmpHeader { Core, Info };
ByteBuffer Bmp(std::uint32_t width, std::uint32_t height, BmpHeader header, bool topDown);

// An icon file with one icon of the size, stored as PNG or as a bitmap.
ByteBuffer Ico(std::uint32_t width, std::uint32_t height, bool png);

}  // namespace tavrel::testpics

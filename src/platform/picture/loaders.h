#pragma once
// One loader per picture kind; DecodePicture picks the loader by the sniffed kind.

#include <cstddef>
#include <optional>

#include "platform/picture/picture.h"

namespace tavrel::picture {

Decoded DecodeBmp(Bytes bytes, const DecodeOptions& options);
Decoded DecodeJpeg(Bytes bytes, const DecodeOptions& options);
Decoded DecodePng(Bytes bytes, const DecodeOptions& options);
Decoded DecodeIcon(Bytes bytes, const DecodeOptions& options);  // icons and cursors
Decoded DecodeGif(Bytes bytes, const DecodeOptions& options);
Decoded DecodePcx(Bytes bytes, const DecodeOptions& options);

// A device-independent bitmap starting with its info header. pixelOffset is where
// the pixels start within dib; without it they follow the palette. An icon's bitmap
// holds twice its height: the colour rows, then a one-bit transparency mask.
Decoded DecodeDib(Bytes dib, std::optional<std::size_t> pixelOffset, bool isIcon, const DecodeOptions& options);

// One still frame of natural size; transparent when its pixels may carry alpha.
Decoded StillPicture(gfx::Image image, bool transparent = false);

}  // namespace tavrel::picture

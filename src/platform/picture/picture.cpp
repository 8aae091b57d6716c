/*
 * Tells a picture's kind from its leading bytes, using a table of signatures, and hands the bytes
 * to that kind's loader. It also holds the straight-alpha blend and the still-picture wrapper that
 * loaders share.
 */
#include "platform/picture/picture.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/picture/loaders.h"

namespace tavrel::picture {
namespace {

// length is how many leading entries of bytes are compared; the rest of the array is zero.
struct Signature {
    std::array<std::uint8_t, 8> bytes;
    std::size_t length;
    PictureKind kind;
};

// Tried in order, and the first match wins; no signature is longer than the 8 bytes
// SniffPictureKind requires.
constexpr Signature kSignatures[] = {
    {{0x42, 0x4D}, 2, PictureKind::Bmp},
    {{0xFF, 0xD8, 0xFF}, 3, PictureKind::Jpeg},  // the start-of-image marker, then the next marker
    {{0x89, 0x50, 0x4E, 0x47}, 4, PictureKind::Png},
    {{0x00, 0x00, 0x01, 0x00}, 4, PictureKind::Icon},
    {{0x00, 0x00, 0x02, 0x00}, 4, PictureKind::Cursor},
    {{'G', 'I', 'F', '8', '7', 'a'}, 6, PictureKind::Gif},
    {{'G', 'I', 'F', '8', '9', 'a'}, 6, PictureKind::Gif},
    {{0x0A}, 1, PictureKind::Pcx},
    {{'I', 'I', '*', 0x00}, 4, PictureKind::Tiff},
    {{'M', 'M', 0x00, '*'}, 4, PictureKind::Tiff},
};

}  // namespace

PictureKind SniffPictureKind(Bytes bytes) {
    if (bytes.size() < 8) return PictureKind::None;
    for (const Signature& signature : kSignatures) {
        if (std::equal(signature.bytes.begin(), signature.bytes.begin() + signature.length, bytes.begin()))
            return signature.kind;
    }
    return PictureKind::None;
}

Decoded DecodePicture(Bytes bytes, const DecodeOptions& options) {
    switch (SniffPictureKind(bytes)) {
        case PictureKind::None: return Decoded::Fail("unknown kind of picture");
        case PictureKind::Bmp: return DecodeBmp(bytes, options);
        case PictureKind::Jpeg: return DecodeJpeg(bytes, options);
        case PictureKind::Png: return DecodePng(bytes, options);
        // Icons and cursors share one directory layout, so one loader takes both.
        case PictureKind::Icon:
        case PictureKind::Cursor: return DecodeIcon(bytes, options);
        case PictureKind::Gif: return DecodeGif(bytes, options);
        case PictureKind::Pcx: return DecodePcx(bytes, options);
        case PictureKind::Tiff: return Decoded::Fail("TIFF is not shown");
    }
    // Reached only for a value outside the enumeration.
    return Decoded::Fail("unknown kind of picture");
}

// Each channel becomes (p·a + b·(255 − a) + 127) / 255, always opaque; p = 200, a = 128, b = 0
// gives 25727 / 255 = 100.
gfx::Pixel BlendWithBackground(gfx::Pixel pixel, gfx::Pixel background) {
    const std::uint32_t a = pixel >> 24;
    if (a == 0xFF) return pixel;
    gfx::Pixel out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t p = (pixel >> shift) & 0xFF, b = (background >> shift) & 0xFF;
        out |= ((p * a + b * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

Decoded StillPicture(gfx::Image image, bool transparent) {
    Decoded decoded;
    decoded.picture.transparent = transparent;
    decoded.picture.width = image.width;
    decoded.picture.height = image.height;
    // A delay of 0 marks a still frame.
    decoded.picture.frames.push_back({std::move(image), 0});
    return decoded;
}

}  // namespace tavrel::picture

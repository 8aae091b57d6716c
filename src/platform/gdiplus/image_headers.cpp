/*
 * Holds the size check and the dispatch shared by the header readers: MeasureImage sniffs the
 * first bytes and hands the whole source to the matching format reader, and the readers pass the
 * raw width and height they find through CheckedSize.
 */
#include "platform/gdiplus/image_headers.h"

#include <limits>

#include "platform/picture/picture.h"

namespace tavrel::gdiplus {

std::optional<ImageSize> CheckedSize(std::uint64_t width, std::uint64_t height) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::int32_t>::max();
    // Zero or anything above INT32_MAX is refused: a width of 3000000000 gives nothing.
    if (width == 0 || height == 0 || width > kMax || height > kMax) return std::nullopt;
    return ImageSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

// Told apart by the same first bytes as the picture box's decoders; cursors and PCX
// are not measured.
std::optional<ImageSize> MeasureImage(ByteSource& source) {
    std::uint8_t start[8] = {};
    // A source shorter than 8 bytes is sniffed on the bytes it has, which may be none.
    const std::size_t have = source.ReadAt(0, start, sizeof start);
    switch (picture::SniffPictureKind(picture::Bytes(start, have))) {
        case picture::PictureKind::Png: return MeasurePng(source);
        case picture::PictureKind::Jpeg: return MeasureJpeg(source);
        case picture::PictureKind::Gif: return MeasureGif(source);
        case picture::PictureKind::Bmp: return MeasureBmp(source);
        case picture::PictureKind::Tiff: return MeasureTiff(source);
        case picture::PictureKind::Icon: return MeasureIco(source);
        case picture::PictureKind::Cursor:
        case picture::PictureKind::Pcx:
        case picture::PictureKind::None: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace tavrel::gdiplus

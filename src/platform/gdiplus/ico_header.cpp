// ICO: a directory of icons; the picture is the first one, whose bytes are either
// a PNG file or a bitmap info header over a colour and a mask bitmap (so the
// header's height counts both).

#include "platform/gdiplus/image_headers.h"
#include "platform/picture/byte_reader.h"

namespace tavrel::gdiplus {

std::optional<ImageSize> MeasureIco(ByteSource& source) {
    constexpr std::size_t kDirectoryBytes = 6;
    constexpr std::size_t kEntryBytes = 16;
    std::uint8_t head[kDirectoryBytes + kEntryBytes] = {};
    if (!source.ReadExactly(0, head, sizeof head)) return std::nullopt;
    picture::ByteReader directory(head);
    const std::uint16_t reserved = directory.U16();
    const std::uint16_t type = directory.U16();
    const std::uint16_t count = directory.U16();
    if (reserved != 0 || type != 1 || count == 0) return std::nullopt;

    directory.Skip(8);  // the first entry's size, colours, planes and depth
    const std::uint32_t bytes = directory.U32();
    const std::uint32_t offset = directory.U32();
    std::uint64_t directoryEnd = kDirectoryBytes + static_cast<std::uint64_t>(count) * kEntryBytes;
    if (bytes == 0 || offset < directoryEnd || static_cast<std::uint64_t>(offset) + bytes > source.Size()) {
        return std::nullopt;
    }
    SliceSource image(source, offset, bytes);

    std::uint8_t start[16] = {};
    if (!image.ReadExactly(0, start, 8)) return std::nullopt;
    if (picture::SniffPictureKind(start) == picture::PictureKind::Png) return MeasurePng(image);

    if (!image.ReadExactly(0, start, sizeof start)) return std::nullopt;
    picture::ByteReader header(start);
    if (header.U32() < 40) return std::nullopt;
    const std::int32_t width = header.I32();
    const std::int32_t doubledHeight = header.I32();
    if (width <= 0 || doubledHeight <= 0) return std::nullopt;
    return CheckedSize(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(doubledHeight / 2));
}

}  // namespace tavrel::gdiplus

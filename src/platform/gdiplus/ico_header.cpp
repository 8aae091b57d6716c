// ICO: a directory of icons; the picture is the first one, whose bytes are either
// a PNG file or a bitmap info header over a colour and a mask bitmap (so the
// header's height counts both).

#include <cstring>

#include "platform/gdiplus/image_headers.h"

namespace tavrel::gdiplus {

std::optional<ImageSize> MeasureIco(ByteSource& source) {
    constexpr std::size_t kDirectoryBytes = 6;
    constexpr std::size_t kEntryBytes = 16;
    std::uint8_t head[kDirectoryBytes + kEntryBytes] = {};
    if (!source.ReadExactly(0, head, sizeof head)) return std::nullopt;
    std::uint16_t reserved = Le16(head);
    std::uint16_t type = Le16(head + 2);
    std::uint16_t count = Le16(head + 4);
    if (reserved != 0 || type != 1 || count == 0) return std::nullopt;

    const std::uint8_t* entry = head + kDirectoryBytes;
    std::uint32_t bytes = Le32(entry + 8);
    std::uint32_t offset = Le32(entry + 12);
    std::uint64_t directoryEnd = kDirectoryBytes + static_cast<std::uint64_t>(count) * kEntryBytes;
    if (bytes == 0 || offset < directoryEnd || static_cast<std::uint64_t>(offset) + bytes > source.Size()) {
        return std::nullopt;
    }
    SliceSource image(source, offset, bytes);

    std::uint8_t start[16] = {};
    if (!image.ReadExactly(0, start, 8)) return std::nullopt;
    if (std::memcmp(start, "\x89PNG\r\n\x1A\n", 8) == 0) return MeasurePng(image);

    if (!image.ReadExactly(0, start, sizeof start) || Le32(start) < 40) return std::nullopt;
    auto width = static_cast<std::int32_t>(Le32(start + 4));
    auto doubledHeight = static_cast<std::int32_t>(Le32(start + 8));
    if (width <= 0 || doubledHeight <= 0) return std::nullopt;
    return CheckedSize(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(doubledHeight / 2));
}

}  // namespace tavrel::gdiplus

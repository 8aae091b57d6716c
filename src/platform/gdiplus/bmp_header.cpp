// BMP: the file header, then a core header (12 bytes, 16-bit sizes) or an info
// header (40 bytes or one of its longer versions, 32-bit sizes, a negative height
// meaning rows stored top-down).

#include "platform/gdiplus/image_headers.h"

namespace tavrel::gdiplus {
namespace {

constexpr std::size_t kFileHeaderBytes = 14;

bool IsInfoHeaderSize(std::uint32_t size) {
    return size == 40 || size == 52 || size == 56 || size == 64 || size == 108 || size == 124;
}

}  // namespace

std::optional<ImageSize> MeasureBmp(ByteSource& source) {
    std::uint8_t header[kFileHeaderBytes + 16] = {};
    if (!source.ReadExactly(0, header, sizeof header)) return std::nullopt;
    if (header[0] != 'B' || header[1] != 'M') return std::nullopt;
    const std::uint8_t* dib = header + kFileHeaderBytes;
    std::uint32_t dibSize = Le32(dib);

    if (dibSize == 12) {
        std::uint16_t planes = Le16(dib + 8);
        std::uint16_t bits = Le16(dib + 10);
        if (planes != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 24)) return std::nullopt;
        return CheckedSize(Le16(dib + 4), Le16(dib + 6));
    }
    if (!IsInfoHeaderSize(dibSize)) return std::nullopt;
    auto width = static_cast<std::int32_t>(Le32(dib + 4));
    auto height = static_cast<std::int32_t>(Le32(dib + 8));
    std::uint16_t planes = Le16(dib + 12);
    std::uint16_t bits = Le16(dib + 14);
    if (planes != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        return std::nullopt;
    }
    if (width <= 0) return std::nullopt;
    std::int64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;  // top-down when negative
    return CheckedSize(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(rows));
}

}  // namespace tavrel::gdiplus

// BMP: the file header, then a core header (12 bytes, 16-bit sizes) or an info
// header (40 bytes or one of its longer versions, 32-bit sizes, a negative height
// meaning rows stored top-down).

#include "platform/gdiplus/image_headers.h"
#include "platform/picture/byte_reader.h"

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
    picture::ByteReader dib(header, kFileHeaderBytes);
    const std::uint32_t dibSize = dib.U32();

    if (dibSize == 12) {
        const std::uint16_t width = dib.U16();
        const std::uint16_t height = dib.U16();
        const std::uint16_t planes = dib.U16();
        const std::uint16_t bits = dib.U16();
        if (planes != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 24)) return std::nullopt;
        return CheckedSize(width, height);
    }
    if (!IsInfoHeaderSize(dibSize)) return std::nullopt;
    const std::int32_t width = dib.I32();
    const std::int32_t height = dib.I32();
    const std::uint16_t planes = dib.U16();
    const std::uint16_t bits = dib.U16();
    if (planes != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        return std::nullopt;
    }
    if (width <= 0) return std::nullopt;
    std::int64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;  // top-down when negative
    return CheckedSize(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(rows));
}

}  // namespace tavrel::gdiplus

#pragma once
// Picture-size readers, one per kind of picture, behind one sniffing entry point.
// Each reads only the picture's header and refuses (nullopt) anything it cannot
// make sense of, a width or height of 0 or above 2^31 - 1 included.

#include <cstdint>
#include <optional>

#include "platform/gdiplus/byte_source.h"

namespace tavrel::gdiplus {

struct ImageSize {
    std::uint32_t width;
    std::uint32_t height;
    bool operator==(const ImageSize&) const = default;
};

// The size of the picture the source holds, told by its first bytes.
std::optional<ImageSize> MeasureImage(ByteSource& source);

std::optional<ImageSize> MeasurePng(ByteSource& source);
std::optional<ImageSize> MeasureJpeg(ByteSource& source);
std::optional<ImageSize> MeasureGif(ByteSource& source);
std::optional<ImageSize> MeasureBmp(ByteSource& source);
std::optional<ImageSize> MeasureTiff(ByteSource& source);
std::optional<ImageSize> MeasureIco(ByteSource& source);

// The size when both sides lie in 1 .. 2^31 - 1.
std::optional<ImageSize> CheckedSize(std::uint64_t width, std::uint64_t height);

// Little- and big-endian fields of a header.
inline std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace tavrel::gdiplus

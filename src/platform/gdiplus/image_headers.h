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

}  // namespace tavrel::gdiplus

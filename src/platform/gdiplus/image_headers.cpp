#include "platform/gdiplus/image_headers.h"

#include <cstring>
#include <limits>

namespace tavrel::gdiplus {
namespace {

struct Kind {
    const char* signature;
    std::size_t length;
    std::optional<ImageSize> (*measure)(ByteSource&);
};

const Kind kKinds[] = {
    {"\x89PNG\r\n\x1A\n", 8, MeasurePng},
    {"\xFF\xD8\xFF", 3, MeasureJpeg},
    {"GIF87a", 6, MeasureGif},
    {"GIF89a", 6, MeasureGif},
    {"BM", 2, MeasureBmp},
    {"II*\0", 4, MeasureTiff},
    {"MM\0*", 4, MeasureTiff},
    {"\0\0\1\0", 4, MeasureIco},
};

}  // namespace

std::optional<ImageSize> CheckedSize(std::uint64_t width, std::uint64_t height) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::int32_t>::max();
    if (width == 0 || height == 0 || width > kMax || height > kMax) return std::nullopt;
    return ImageSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

std::optional<ImageSize> MeasureImage(ByteSource& source) {
    std::uint8_t start[8] = {};
    std::size_t have = source.ReadAt(0, start, sizeof start);
    for (const Kind& kind : kKinds) {
        if (have >= kind.length && std::memcmp(start, kind.signature, kind.length) == 0) return kind.measure(source);
    }
    return std::nullopt;
}

}  // namespace tavrel::gdiplus

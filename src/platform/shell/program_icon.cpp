#include "platform/shell/program_icon.h"

#include <png.h>

#include "platform/picture/picture.h"
#include "platform/resources/resources.h"

namespace tavrel {
namespace {

// A square straight-ARGB image as a PNG with its alpha.
std::optional<std::string> EncodePng(const gfx::Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_BGRA;  // a pixel's bytes in memory, 0xAARRGGBB little-endian
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr)) return std::nullopt;
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels.data(), 0, nullptr)) return std::nullopt;
    bytes.resize(size);
    return bytes;
}

}  // namespace

std::optional<IconPng> IconPngFromIco(std::span<const std::uint8_t> ico) {
    if (picture::SniffPictureKind(ico) != picture::PictureKind::Icon) return std::nullopt;
    // The icon loader's own choice of image: the largest, then the deepest.
    picture::Decoded decoded = picture::DecodePicture(ico);
    if (!decoded.Ok() || decoded.picture.Empty()) return std::nullopt;
    const gfx::Image& image = decoded.picture.frames.front().image;
    if (image.width <= 0 || image.width != image.height) return std::nullopt;
    auto png = EncodePng(image);
    if (!png) return std::nullopt;
    return IconPng{image.width, std::move(*png)};
}

std::optional<IconPng> ProgramIconPng() {
    auto ico = FindEmbeddedResource("default_icon.ico");
    if (!ico) return std::nullopt;
    return IconPngFromIco(std::span<const std::uint8_t>(ico->data(), ico->size()));
}

}  // namespace tavrel

#include "platform/shell/program_icon.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/picture/picture.h"
#include "platform/resources/resources.h"

namespace tavrel {
namespace {

constexpr gfx::Pixel kBlack = gfx::Rgb(0, 0, 0);
constexpr gfx::Pixel kWhite = gfx::Rgb(0xFF, 0xFF, 0xFF);

std::uint8_t Channel(gfx::Pixel pixel, int shift) { return static_cast<std::uint8_t>((pixel >> shift) & 0xFF); }

// The decoder blends transparency into a background. Decoded once over black
// and once over white, a pixel of opacity a shows a*c and a*c + (1-a)*255, so
// the difference gives a back, and the black one the colour.
std::optional<std::string> EncodeWithAlpha(const gfx::Image& overBlack, const gfx::Image& overWhite) {
    std::string rgba(overBlack.pixels.size() * 4, '\0');
    for (std::size_t i = 0; i < overBlack.pixels.size(); ++i) {
        int alpha = 255;
        for (int shift : {16, 8, 0}) {
            alpha = std::min(alpha, 255 - (Channel(overWhite.pixels[i], shift) - Channel(overBlack.pixels[i], shift)));
        }
        alpha = std::clamp(alpha, 0, 255);
        for (int c = 0; c < 3; ++c) {
            int shift = 16 - 8 * c;
            int colour = alpha == 0 ? 0 : std::min(255, Channel(overBlack.pixels[i], shift) * 255 / alpha);
            rgba[i * 4 + c] = static_cast<char>(colour);
        }
        rgba[i * 4 + 3] = static_cast<char>(alpha);
    }

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(overBlack.width);
    image.height = static_cast<png_uint_32>(overBlack.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) return std::nullopt;
    std::string png(size, '\0');
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr)) return std::nullopt;
    png.resize(size);
    return png;
}

}  // namespace

std::optional<IconPng> IconPngFromIco(std::span<const std::uint8_t> ico) {
    if (picture::SniffPictureKind(ico) != picture::PictureKind::Icon) return std::nullopt;
    picture::DecodeOptions options;
    options.background = kBlack;
    picture::Decoded overBlack = picture::DecodePicture(ico, options);
    options.background = kWhite;
    picture::Decoded overWhite = picture::DecodePicture(ico, options);
    if (!overBlack.Ok() || !overWhite.Ok() || overBlack.picture.Empty() || overWhite.picture.Empty()) {
        return std::nullopt;
    }
    const gfx::Image& black = overBlack.picture.frames[0].image;
    const gfx::Image& white = overWhite.picture.frames[0].image;
    if (black.width <= 0 || black.width != black.height || black.width != white.width || black.height != white.height) {
        return std::nullopt;
    }
    auto png = EncodeWithAlpha(black, white);
    if (!png) return std::nullopt;
    return IconPng{black.width, std::move(*png)};
}

std::optional<IconPng> ProgramIconPng() {
    auto ico = FindEmbeddedResource("default_icon.ico");
    if (!ico) return std::nullopt;
    return IconPngFromIco(std::span<const std::uint8_t>(ico->data(), ico->size()));
}

}  // namespace tavrel

#include "platform/win/icon.h"

#include <cstring>

#include "platform/resources/resources.h"

namespace tavrel {
namespace {

struct Reader {
    std::span<const std::uint8_t> bytes;

    bool Has(std::size_t offset, std::size_t count) const {
        return offset <= bytes.size() && count <= bytes.size() - offset;
    }
    std::uint32_t U16(std::size_t at) const { return bytes[at] | (bytes[at + 1] << 8); }
    std::uint32_t U32(std::size_t at) const { return U16(at) | (U16(at + 2) << 16); }
};

// One bitmap image of an icon: header, palette, colour rows, then the mask rows.
bool DecodeBitmapImage(const Reader& file, std::size_t offset, std::size_t size, gfx::Image& out) {
    if (!file.Has(offset, size) || size < 40) return false;
    Reader image{file.bytes.subspan(offset, size)};
    std::uint32_t headerSize = image.U32(0);
    auto width = static_cast<std::int32_t>(image.U32(4));
    auto doubledHeight = static_cast<std::int32_t>(image.U32(8));
    std::uint32_t bitCount = image.U16(14);
    std::uint32_t compression = image.U32(16);
    std::uint32_t colorsUsed = image.U32(32);
    if (headerSize < 40 || compression != 0 || width <= 0 || width > 256 || doubledHeight <= 0 ||
        doubledHeight > 512) {
        return false;
    }
    int height = doubledHeight / 2;
    if (height == 0) return false;
    std::size_t paletteCount = 0;
    if (bitCount == 1 || bitCount == 4 || bitCount == 8) {
        paletteCount = colorsUsed != 0 ? colorsUsed : (std::size_t{1} << bitCount);
        if (paletteCount > 256) return false;
    } else if (bitCount != 24 && bitCount != 32) {
        return false;
    }
    std::size_t paletteAt = headerSize;
    std::size_t colorAt = paletteAt + paletteCount * 4;
    std::size_t colorStride = ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
    std::size_t maskAt = colorAt + colorStride * height;
    std::size_t maskStride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    if (!image.Has(colorAt, colorStride * height)) return false;
    bool hasMask = image.Has(maskAt, maskStride * height);

    out = gfx::Image(width, height);
    for (int row = 0; row < height; ++row) {
        std::size_t source = colorAt + colorStride * (height - 1 - row);
        std::size_t mask = maskAt + maskStride * (height - 1 - row);
        for (int x = 0; x < width; ++x) {
            std::uint8_t r = 0, g = 0, b = 0, a = 0xFF;
            if (bitCount <= 8) {
                std::size_t bitOffset = static_cast<std::size_t>(x) * bitCount;
                std::uint8_t byte = image.bytes[source + bitOffset / 8];
                unsigned shift = 8 - bitCount - (bitOffset % 8);
                std::size_t index = (byte >> shift) & ((1u << bitCount) - 1);
                if (index < paletteCount) {
                    std::size_t entry = paletteAt + index * 4;
                    b = image.bytes[entry];
                    g = image.bytes[entry + 1];
                    r = image.bytes[entry + 2];
                }
            } else {
                std::size_t at = source + static_cast<std::size_t>(x) * (bitCount / 8);
                b = image.bytes[at];
                g = image.bytes[at + 1];
                r = image.bytes[at + 2];
                if (bitCount == 32) a = image.bytes[at + 3];
            }
            if (bitCount != 32 && hasMask) {
                bool transparent = (image.bytes[mask + x / 8] >> (7 - x % 8)) & 1;
                if (transparent) a = 0;
            }
            out.At(x, row) = gfx::Rgb(r, g, b, a);
        }
    }
    return true;
}

}  // namespace

std::vector<gfx::Image> DecodeIconFile(std::span<const std::uint8_t> bytes) {
    std::vector<gfx::Image> images;
    Reader file{bytes};
    if (!file.Has(0, 6) || file.U16(0) != 0 || file.U16(2) != 1) return images;
    std::uint32_t count = file.U16(4);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::size_t entry = 6 + static_cast<std::size_t>(i) * 16;
        if (!file.Has(entry, 16)) break;
        gfx::Image image;
        if (DecodeBitmapImage(file, file.U32(entry + 12), file.U32(entry + 8), image)) {
            images.push_back(std::move(image));
        }
    }
    return images;
}

const std::vector<gfx::Image>& ProgramIconImages() {
    static const std::vector<gfx::Image> images = [] {
        auto bytes = FindEmbeddedResource("default_icon.ico");
        return bytes ? DecodeIconFile(*bytes) : std::vector<gfx::Image>{};
    }();
    return images;
}

}  // namespace tavrel

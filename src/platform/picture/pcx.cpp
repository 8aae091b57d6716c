// PCX, run-length encoded: 8 bits per pixel with the 256-colour palette at the end
// of the file, or monochrome.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/picture/byte_reader.h"
#include "platform/picture/loaders.h"

namespace tavrel::picture {
namespace {

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kPaletteSize = 768;
constexpr std::uint8_t kPaletteMarker = 0x0C;

}  // namespace

Decoded DecodePcx(Bytes bytes, const DecodeOptions& options) {
    ByteReader header(bytes);
    const std::uint8_t manufacturer = header.U8();
    header.U8();  // version
    const std::uint8_t encoding = header.U8();
    const std::uint8_t bitsPerPixel = header.U8();
    const int xMin = header.U16(), yMin = header.U16(), xMax = header.U16(), yMax = header.U16();
    header.Skip(4 + 48 + 1);  // resolution, 16-colour palette, reserved
    const std::uint8_t planes = header.U8();
    const std::uint16_t bytesPerLine = header.U16();
    if (header.Failed() || bytes.size() < kHeaderSize) return Decoded::Fail("truncated PCX header");
    if (manufacturer != 0x0A || encoding != 1) return Decoded::Fail("not a run-length PCX");
    if (planes != 1 || (bitsPerPixel != 8 && bitsPerPixel != 1)) return Decoded::Fail("unsupported PCX depth");
    const int width = xMax - xMin + 1, height = yMax - yMin + 1;
    if (!PixelCount(width, height, options.maxFramePixels)) return Decoded::Fail("PCX size out of bounds");
    const std::size_t usedBytes = (static_cast<std::size_t>(width) * bitsPerPixel + 7) / 8;
    if (bytesPerLine < usedBytes) return Decoded::Fail("bad PCX line length");

    std::array<gfx::Pixel, 256> palette{};
    Bytes data = bytes.subspan(kHeaderSize);
    if (bitsPerPixel == 8) {
        // The palette: 768 bytes after a marker at the end. Without it, grey levels.
        const bool hasPalette =
            data.size() >= kPaletteSize + 1 && data[data.size() - kPaletteSize - 1] == kPaletteMarker;
        for (std::size_t i = 0; i < palette.size(); ++i) {
            const auto level = static_cast<std::uint8_t>(i);
            palette[i] = hasPalette ? gfx::Rgb(data[data.size() - kPaletteSize + 3 * i],
                                               data[data.size() - kPaletteSize + 3 * i + 1],
                                               data[data.size() - kPaletteSize + 3 * i + 2])
                                    : gfx::Rgb(level, level, level);
        }
        if (hasPalette) data = data.first(data.size() - kPaletteSize - 1);
    } else {
        palette[0] = gfx::Rgb(0, 0, 0);
        palette[1] = gfx::Rgb(255, 255, 255);
    }

    // A run gives at most 63 bytes for its 2: a file too short for its size is refused
    // before its pixels are allocated.
    constexpr std::size_t kLongestRun = 63;
    const std::size_t lineBytes = static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(height);
    if (data.size() < lineBytes / kLongestRun * 2) return Decoded::Fail("truncated PCX data");

    // Runs may carry on from one line into the next.
    ByteReader reader(data);
    std::vector<std::uint8_t> line(bytesPerLine);
    std::uint8_t runValue = 0;
    std::size_t runLeft = 0;
    gfx::Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (std::size_t i = 0; i < line.size();) {
            if (runLeft == 0) {
                const std::uint8_t byte = reader.U8();
                if ((byte & 0xC0) == 0xC0) {
                    runLeft = byte & 0x3F;  // may be 0: an empty run
                    runValue = reader.U8();
                } else {
                    runLeft = 1;
                    runValue = byte;
                }
                if (reader.Failed()) return Decoded::Fail("truncated PCX data");
                continue;
            }
            line[i++] = runValue;
            --runLeft;
        }
        gfx::Pixel* out = image.Row(y);
        for (int x = 0; x < width; ++x)
            out[x] = bitsPerPixel == 8 ? palette[line[static_cast<std::size_t>(x)]]
                                       : palette[(line[static_cast<std::size_t>(x) >> 3] >> (7 - (x & 7))) & 1];
    }
    return StillPicture(std::move(image));
}

}  // namespace tavrel::picture

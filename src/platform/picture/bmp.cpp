// BMP files and the device-independent bitmaps inside icons: uncompressed, 1, 4, 8,
// 24 or 32 bits per pixel, rows bottom-up or top-down.

#include <array>
#include <cstdint>

#include "platform/picture/byte_reader.h"
#include "platform/picture/loaders.h"

namespace tavrel::picture {
namespace {

// Any compression other than this and kBitFields is refused once the header is read.
constexpr std::uint32_t kUncompressed = 0;  // BI_RGB
constexpr std::uint32_t kBitFields = 3;     // BI_BITFIELDS: accepted with the usual 32-bit masks only
// A BITMAPCOREHEADER has unsigned 16-bit width and height and 3-byte palette entries, so its rows
// can never be marked top-down.
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;

// BITMAPINFOHEADER and its V2, V3, V4 and V5 extensions.
bool KnownInfoHeader(std::uint32_t size) { return size == 40 || size == 52 || size == 56 || size == 108 || size == 124; }

// These are the depths the pixel loop below can unpack.
bool Supported(unsigned bitsPerPixel) {
    return bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 24 || bitsPerPixel == 32;
}

}  // namespace

// Decodes a DIB whose header starts at dib[0]. When pixelOffset is given, it locates the pixel
// rows within dib; otherwise the rows follow the palette. For an icon the stored height covers the
// colour rows plus the AND mask, which is read after them.
Decoded DecodeDib(Bytes dib, std::optional<std::size_t> pixelOffset, bool isIcon, const DecodeOptions& options) {
    ByteReader reader(dib);
    const std::uint32_t headerSize = reader.U32();
    std::int64_t width = 0, height = 0;
    unsigned bitsPerPixel = 0;
    std::uint32_t compression = kUncompressed;
    std::uint32_t colorsUsed = 0;
    std::size_t paletteEntrySize = 4;
    if (headerSize == kCoreHeaderSize) {
        width = reader.U16();
        height = reader.U16();
        reader.U16();  // planes
        bitsPerPixel = reader.U16();
        paletteEntrySize = 3;
    } else if (KnownInfoHeader(headerSize)) {
        width = reader.I32();
        height = reader.I32();
        reader.U16();  // planes
        bitsPerPixel = reader.U16();
        compression = reader.U32();
        reader.Skip(12);  // image size, resolution
        colorsUsed = reader.U32();
        reader.U32();  // important colours
        if (compression == kBitFields) {
            // The masks follow a 40-byte header and are part of every larger one.
            const std::uint32_t red = reader.U32(), green = reader.U32(), blue = reader.U32();
            if (bitsPerPixel != 32 || red != 0x00FF0000u || green != 0x0000FF00u || blue != 0x000000FFu)
                return Decoded::Fail("unsupported bit fields");
            // After a 40-byte header the reader already stands past the masks, where the palette
            // starts; a larger header holds them, so reading jumps to the header's end.
            if (headerSize > kInfoHeaderSize) reader = ByteReader(dib, headerSize);
        } else {
            // Header fields past the ones read above are skipped, and the palette starts right
            // after the whole header.
            reader = ByteReader(dib, headerSize);
        }
    } else {
        return Decoded::Fail("unsupported bitmap header");
    }
    // ByteReader gives zeros past the end, so one check after every header read catches any
    // truncation.
    if (reader.Failed()) return Decoded::Fail("truncated bitmap header");
    if (compression != kUncompressed && compression != kBitFields) return Decoded::Fail("compressed bitmap");
    if (!Supported(bitsPerPixel)) return Decoded::Fail("unsupported bits per pixel");

    bool topDown = false;
    if (height < 0) {
        // The mask loop below always takes rows as bottom-up, so a top-down icon is refused.
        if (isIcon) return Decoded::Fail("top-down icon bitmap");
        topDown = true;
        height = -height;
    }
    // A 32x32 icon stores height 64 and decodes to 32 rows.
    if (isIcon) height /= 2;
    // Rejects a zero or negative dimension, or a product above options.maxFramePixels.
    const auto pixelCount = PixelCount(width, height, options.maxFramePixels);
    if (!pixelCount) return Decoded::Fail("bitmap size out of bounds");
    const int w = static_cast<int>(width), h = static_cast<int>(height);

    // The palette: as many entries as the header says, else all that the depth allows.
    std::size_t paletteSize = colorsUsed;
    // At 4 bits with colorsUsed 0 there are 16 entries; 24 and 32 bits with colorsUsed 0 have no
    // palette.
    if (paletteSize == 0 && bitsPerPixel <= 8) paletteSize = std::size_t{1} << bitsPerPixel;
    const auto paletteBytes = CheckedMultiply(paletteSize, paletteEntrySize);
    // The whole palette must lie within dib, even when pixelOffset points elsewhere.
    if (!paletteBytes || *paletteBytes > reader.Remaining()) return Decoded::Fail("truncated palette");
    std::array<gfx::Pixel, 256> palette{};
    palette.fill(gfx::Rgb(0, 0, 0));
    for (std::size_t i = 0; i < paletteSize; ++i) {
        const std::uint8_t b = reader.U8(), g = reader.U8(), r = reader.U8();
        if (paletteEntrySize == 4) reader.U8();
        // Entries past 256 are read and dropped, and indices that name no entry stay black.
        if (i < palette.size()) palette[i] = gfx::Rgb(r, g, b);
    }

    // Rows are padded to whole 32-bit words: 3 pixels at 24 bits take 9 bytes and are stored in
    // 12.
    const std::size_t stride = (static_cast<std::size_t>(w) * bitsPerPixel + 31) / 32 * 4;
    // For a BMP file the offset comes from the file header; for an icon, the rows follow the
    // palette.
    const std::size_t start = pixelOffset.value_or(reader.Position());
    ByteReader pixels(dib, start);
    const Bytes colourRows = pixels.Take(stride * static_cast<std::size_t>(h));
    if (pixels.Failed()) return Decoded::Fail("truncated pixels");

    gfx::Image image(w, h);
    bool anyAlpha = false;
    for (int fileRow = 0; fileRow < h; ++fileRow) {
        const std::uint8_t* in = colourRows.data() + stride * static_cast<std::size_t>(fileRow);
        // A bottom-up file stores the image's last row first.
        gfx::Pixel* out = image.Row(topDown ? fileRow : h - 1 - fileRow);
        for (int x = 0; x < w; ++x) {
            switch (bitsPerPixel) {
                // The most significant bit is the leftmost pixel, so x = 9 reads byte 1, bit 6.
                case 1: out[x] = palette[(in[x >> 3] >> (7 - (x & 7))) & 1]; break;
                // The high nibble holds the even pixel.
                case 4: out[x] = palette[(in[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F]; break;
                case 8: out[x] = palette[in[x]]; break;
                case 24: out[x] = gfx::Rgb(in[3 * x + 2], in[3 * x + 1], in[3 * x]); break;
                case 32:
                    // A plain bitmap ignores the fourth byte and comes out opaque; an icon keeps
                    // that byte as alpha.
                    out[x] = gfx::Rgb(in[4 * x + 2], in[4 * x + 1], in[4 * x], isIcon ? in[4 * x + 3] : 0xFF);
                    // If every fourth byte is 0, the icon falls back to its mask below.
                    anyAlpha = anyAlpha || in[4 * x + 3] != 0;
                    break;
            }
        }
    }

    if (isIcon) {
        // A 32-bit icon with any alpha uses it; every other icon uses its mask, whose
        // set bits are transparent. An icon without its mask shows opaque.
        const bool useAlpha = bitsPerPixel == 32 && anyAlpha;
        // The mask uses 1 bit per pixel, padded to 32 bits: 32 pixels take 4 bytes and 48 take 8.
        const std::size_t maskStride = (static_cast<std::size_t>(w) + 31) / 32 * 4;
        // When the mask is cut short, Take gives an empty span, which is the maskless case.
        const Bytes maskRows = pixels.Take(maskStride * static_cast<std::size_t>(h));
        for (int fileRow = 0; fileRow < h; ++fileRow) {
            gfx::Pixel* out = image.Row(h - 1 - fileRow);
            const std::uint8_t* mask = maskRows.empty() ? nullptr : maskRows.data() + maskStride * fileRow;
            for (int x = 0; x < w; ++x) {
                gfx::Pixel p = out[x];
                if (!useAlpha) {
                    const bool transparent = mask && ((mask[x >> 3] >> (7 - (x & 7))) & 1);
                    // Keeps the colour and sets the top byte, alpha, to 0 or 0xFF.
                    p = (p & 0x00FFFFFFu) | (transparent ? 0u : 0xFF000000u);
                }
                out[x] = p;
            }
        }
    }
    return StillPicture(std::move(image), isIcon);
}

Decoded DecodeBmp(Bytes bytes, const DecodeOptions& options) {
    ByteReader reader(bytes);
    // An empty or short input reads as zeros and fails this test.
    if (reader.U8() != 'B' || reader.U8() != 'M') return Decoded::Fail("not a bitmap");
    reader.Skip(8);  // file size, reserved
    const std::uint32_t pixelOffset = reader.U32();
    if (reader.Failed()) return Decoded::Fail("truncated file header");
    constexpr std::size_t kFileHeaderSize = 14;
    // The offset counts from the start of the file, and the DIB begins after the 14-byte file
    // header: an offset of 54 becomes 40, just past a 40-byte info header.
    if (pixelOffset < kFileHeaderSize) return Decoded::Fail("bad pixel offset");
    return DecodeDib(bytes.subspan(kFileHeaderSize), pixelOffset - kFileHeaderSize, false, options);
}

}  // namespace tavrel::picture

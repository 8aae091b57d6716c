/*
 * Builds test picture files in memory. BMP, icon DIBs and icon containers are written byte by
 * byte; PNG, JPEG and GIF go through libpng, libjpeg and giflib; PCX is written by hand with its
 * run-length coding. Pixels are 32-bit values split by the R, G, B and A helpers. Palette formats
 * look each pixel up in the given palette and throw when it is missing. MakeIconDib gives an image
 * without a file header, and MakeIconFile places such data after a directory of entries, keeping
 * their order.
 */
#include "support/picture_fixtures.h"

#include <cstdio>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace tavrel::picture::fixtures {
namespace {

// Little-endian, low byte first.
void Put16(Buffer& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Buffer& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// Alpha, red, green and blue run from the high byte down: 0x80FF2010 gives A 0x80, R 0xFF, G 0x20,
// B 0x10.
std::uint8_t R(gfx::Pixel p) { return static_cast<std::uint8_t>(p >> 16); }
std::uint8_t G(gfx::Pixel p) { return static_cast<std::uint8_t>(p >> 8); }
std::uint8_t B(gfx::Pixel p) { return static_cast<std::uint8_t>(p); }
std::uint8_t A(gfx::Pixel p) { return static_cast<std::uint8_t>(p >> 24); }

int IndexOf(const std::vector<gfx::Pixel>& palette, gfx::Pixel p) {
    // The pixel's alpha is forced to 0xFF before the search. A palette entry matches only if it is
    // opaque, whatever the pixel's own alpha.
    const auto found = std::find(palette.begin(), palette.end(), p | 0xFF000000u);
    if (found == palette.end()) throw std::logic_error("colour not in palette");
    return static_cast<int>(found - palette.begin());
}

// The colour rows of a bitmap, bottom-up unless topDown.
Buffer PixelRows(const gfx::Image& image, int bpp, bool topDown, const std::vector<gfx::Pixel>& palette) {
    // Rows are padded to 4 bytes. Width 5 at 4 bpp gives (20 + 31) / 32 * 4 = 4; at 24 bpp it
    // gives (120 + 31) / 32 * 4 = 16.
    const std::size_t stride = (static_cast<std::size_t>(image.width) * bpp + 31) / 32 * 4;
    Buffer rows;
    for (int r = 0; r < image.height; ++r) {
        // Bottom-up: the first row written is the image's last row.
        const int y = topDown ? r : image.height - 1 - r;
        Buffer row(stride, 0);
        for (int x = 0; x < image.width; ++x) {
            const gfx::Pixel p = image.At(x, y);
            switch (bpp) {
                // At 1 bpp, x = 0 lands in the top bit. At 4 bpp, even x take the high nibble and
                // odd x the low one.
                case 1: row[x / 8] |= static_cast<std::uint8_t>(IndexOf(palette, p) << (7 - x % 8)); break;
                case 4: row[x / 2] |= static_cast<std::uint8_t>(IndexOf(palette, p) << (x % 2 ? 0 : 4)); break;
                case 8: row[x] = static_cast<std::uint8_t>(IndexOf(palette, p)); break;
                // Colours are stored blue, green, red (then alpha at 32). Any other bpp leaves the
                // row zeroed.
                case 24: row[3 * x] = B(p), row[3 * x + 1] = G(p), row[3 * x + 2] = R(p); break;
                case 32: row[4 * x] = B(p), row[4 * x + 1] = G(p), row[4 * x + 2] = R(p), row[4 * x + 3] = A(p); break;
            }
        }
        rows.insert(rows.end(), row.begin(), row.end());
    }
    return rows;
}

// The caller passes a negative height for top-down rows, or a doubled height for icons.
Buffer InfoHeader(int width, int height, int bpp, std::size_t paletteSize) {
    Buffer b;
    Put32(b, 40);
    Put32(b, static_cast<std::uint32_t>(width));
    Put32(b, static_cast<std::uint32_t>(height));
    Put16(b, 1);
    Put16(b, static_cast<unsigned>(bpp));
    Put32(b, 0);  // uncompressed
    Put32(b, 0);
    // Horizontal and vertical resolution in pixels per metre.
    Put32(b, 2835);
    Put32(b, 2835);
    // Colours used is the palette size; important colours is 0.
    Put32(b, static_cast<std::uint32_t>(paletteSize));
    Put32(b, 0);
    return b;
}

void PutPalette(Buffer& b, const std::vector<gfx::Pixel>& palette) {
    for (gfx::Pixel p : palette) {
        b.push_back(B(p));
        b.push_back(G(p));
        b.push_back(R(p));
        // Each palette entry is blue, green, red and a reserved zero byte.
        b.push_back(0);
    }
}

}  // namespace

Buffer MakeBmp(const gfx::Image& image, int bpp, bool topDown, const std::vector<gfx::Pixel>& palette) {
    // A palette is written only at 8 bpp and below; at 24 or 32 bpp the colours-used field is 0.
    Buffer dib = InfoHeader(image.width, topDown ? -image.height : image.height, bpp, bpp <= 8 ? palette.size() : 0);
    if (bpp <= 8) PutPalette(dib, palette);
    // 14 bytes of file header plus the DIB header and palette. For example, 8 bpp with 256 colours
    // gives 14 + 40 + 1024 = 1078.
    const std::size_t pixelOffset = 14 + dib.size();
    const Buffer rows = PixelRows(image, bpp, topDown, palette);
    dib.insert(dib.end(), rows.begin(), rows.end());
    Buffer file{'B', 'M'};
    // The file size covers the file header and the whole DIB.
    Put32(file, static_cast<std::uint32_t>(14 + dib.size()));
    Put32(file, 0);
    Put32(file, static_cast<std::uint32_t>(pixelOffset));
    file.insert(file.end(), dib.begin(), dib.end());
    return file;
}

Buffer MakeIconDib(const gfx::Image& image, int bpp, const std::vector<bool>& transparent,
                   const std::vector<gfx::Pixel>& palette) {
    // The doubled height covers colour and mask rows. The colour rows are always bottom-up here.
    Buffer dib = InfoHeader(image.width, image.height * 2, bpp, bpp <= 8 ? palette.size() : 0);
    if (bpp <= 8) PutPalette(dib, palette);
    const Buffer rows = PixelRows(image, bpp, false, palette);
    dib.insert(dib.end(), rows.begin(), rows.end());
    // One bit per pixel, padded to 4 bytes: width 20 gives (20 + 31) / 32 * 4 = 4.
    const std::size_t maskStride = (static_cast<std::size_t>(image.width) + 31) / 32 * 4;
    for (int r = 0; r < image.height; ++r) {
        const int y = image.height - 1 - r;
        Buffer row(maskStride, 0);
        for (int x = 0; x < image.width; ++x)
            if (transparent[static_cast<std::size_t>(y * image.width + x)]) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        dib.insert(dib.end(), row.begin(), row.end());
    }
    return dib;
}

Buffer MakeIconFile(int type, const std::vector<IconImage>& images) {
    Buffer file;
    Put16(file, 0);
    Put16(file, static_cast<unsigned>(type));
    Put16(file, static_cast<unsigned>(images.size()));
    // The first image starts after the 6-byte header and 16 bytes per entry: with two images, at
    // 38.
    std::size_t offset = 6 + 16 * images.size();
    for (const IconImage& image : images) {
        // Only the low byte is kept, so 256 becomes 0.
        file.push_back(static_cast<std::uint8_t>(image.width & 0xFF));
        file.push_back(static_cast<std::uint8_t>(image.height & 0xFF));
        file.push_back(0);
        file.push_back(0);
        // Type 1 gets planes 1 and the image's bit count; any other type gets zeros in both
        // fields.
        Put16(file, type == 1 ? 1 : 0);
        Put16(file, type == 1 ? static_cast<unsigned>(image.bitsPerPixel) : 0);
        Put32(file, static_cast<std::uint32_t>(image.data.size()));
        Put32(file, static_cast<std::uint32_t>(offset));
        // Images follow the directory in the same order as their entries.
        offset += image.data.size();
    }
    for (const IconImage& image : images) file.insert(file.end(), image.data.begin(), image.data.end());
    return file;
}

namespace {

Buffer EncodePng(int width, int height, png_uint_32 format, const void* pixels) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = format;
    png_alloc_size_t size = 0;
    // With no buffer, the first call only reports the size needed. The second call writes into a
    // buffer of that size. Row stride 0 means packed rows.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, pixels, 0, nullptr)) throw std::runtime_error("png");
    Buffer out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, pixels, 0, nullptr)) throw std::runtime_error("png");
    // Trimmed to the size actually written.
    out.resize(size);
    return out;
}

}  // namespace

Buffer MakePng(const gfx::Image& image) {
    return EncodePng(image.width, image.height, PNG_FORMAT_BGRA, image.pixels.data());  // our pixel layout in memory
}

Buffer MakeGreyPng(int width, int height, std::uint8_t level) {
    // One byte per pixel, all at the same level.
    const Buffer grey(static_cast<std::size_t>(width) * height, level);
    return EncodePng(width, height, PNG_FORMAT_GRAY, grey.data());
}

Buffer MakeJpeg(const gfx::Image& image, bool grey, int quality, bool progressive) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // With libjpeg's standard error manager, an encoding error ends the process instead of
    // returning.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows the output memory itself, and it is freed below once copied.
    jpeg_mem_dest(&info, &memory, &size);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // Defaults depend on the colour space, so that must be set first.
    jpeg_set_defaults(&info);
    // TRUE keeps the quantisation tables within baseline limits.
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // Sized for three components even when grey uses only the first byte of each pixel.
    Buffer row(static_cast<std::size_t>(image.width) * 3);
    while (info.next_scanline < info.image_height) {
        const gfx::Pixel* in = image.Row(static_cast<int>(info.next_scanline));
        for (int x = 0; x < image.width; ++x) {
            if (grey) {
                // Grey output takes the green channel alone.
                row[x] = G(in[x]);
            } else {
                row[3 * x] = R(in[x]), row[3 * x + 1] = G(in[x]), row[3 * x + 2] = B(in[x]);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Copied out before the libjpeg memory is freed with std::free.
    Buffer out(memory, memory + size);
    std::free(memory);
    return out;
}

namespace {
// Appends each chunk to the buffer passed as UserData and reports it all written.
int WriteToBuffer(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<Buffer*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}
}  // namespace

Buffer MakeGif(int width, int height, const std::vector<gfx::Pixel>& colours, const std::vector<GifFrame>& frames,
               bool gif87) {
    Buffer out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteToBuffer, &error);
    std::vector<GifColorType> entries;
    // The map size is rounded up to a power of two of at least 2: five colours give 8, and the
    // spare entries stay zero.
    int count = 2;
    while (count < static_cast<int>(colours.size())) count *= 2;
    entries.resize(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < colours.size(); ++i) entries[i] = {R(colours[i]), G(colours[i]), B(colours[i])};
    ColorMapObject* map = GifMakeMapObject(count, entries.data());
    // gif87 false writes a GIF89 file.
    EGifSetGifVersion(gif, !gif87);
    // Colour resolution 8, background index 0.
    EGifPutScreenDesc(gif, width, height, 8, 0, map);
    for (const GifFrame& frame : frames) {
        // Graphics control blocks are written only for GIF89, since they are an extension.
        if (!gif87) {
            GraphicsControlBlock gcb{};
            gcb.DisposalMode = frame.disposal;
            gcb.DelayTime = frame.delayCs;
            gcb.TransparentColor = frame.transparent;
            GifByteType extension[4];
            // The encoded block's length comes back from giflib and is passed on unchanged.
            const size_t length = EGifGCBToExtension(&gcb, extension);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension);
        }
        EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced, nullptr);
        std::vector<int> order;
        // Interlaced frames send rows in four passes. Height 10 gives 0, 8, 4, 2, 6, 1, 3, 5, 7,
        // 9.
        if (frame.interlaced) {
            for (int pass = 0; pass < 4; ++pass) {
                static constexpr int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
                for (int y = start[pass]; y < frame.height; y += step[pass]) order.push_back(y);
            }
        } else {
            for (int y = 0; y < frame.height; ++y) order.push_back(y);
        }
        for (int y : order) {
            // Indexes are row-major, frame.width per row, and must cover the frame's full height.
            std::vector<GifPixelType> line(frame.indexes.begin() + y * frame.width,
                                           frame.indexes.begin() + (y + 1) * frame.width);
            EGifPutLine(gif, line.data(), frame.width);
        }
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

Buffer MakePcx(int width, int height, const std::vector<std::uint8_t>& indexes, int bpp,
               const std::vector<gfx::Pixel>& palette) {
    // Bytes per line are rounded up to an even count. Width 5 at 1 bpp gives 2; width 5 at 8 bpp
    // gives 6.
    const int bytesPerLine = ((width * bpp + 7) / 8 + 1) / 2 * 2;  // even, as writers make it
    Buffer file(128, 0);
    // Identifier byte, version 5, run-length encoding and bits per pixel per plane.
    file[0] = 0x0A;
    file[1] = 5;
    file[2] = 1;
    file[3] = static_cast<std::uint8_t>(bpp);
    // The maximum x and y are size minus one, little-endian. The minimum fields stay zero.
    file[8] = static_cast<std::uint8_t>((width - 1) & 0xFF), file[9] = static_cast<std::uint8_t>((width - 1) >> 8);
    file[10] = static_cast<std::uint8_t>((height - 1) & 0xFF), file[11] = static_cast<std::uint8_t>((height - 1) >> 8);
    // One colour plane.
    file[65] = 1;
    file[66] = static_cast<std::uint8_t>(bytesPerLine & 0xFF), file[67] = static_cast<std::uint8_t>(bytesPerLine >> 8);
    // Encode all lines as one stream, so that runs cross line ends.
    Buffer raw;
    for (int y = 0; y < height; ++y) {
        Buffer line(static_cast<std::size_t>(bytesPerLine), 0);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t v = indexes[static_cast<std::size_t>(y * width + x)];
            if (bpp == 8) line[x] = v;
            else if (v) line[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
        raw.insert(raw.end(), line.begin(), line.end());
    }
    for (std::size_t i = 0; i < raw.size();) {
        std::size_t run = 1;
        while (i + run < raw.size() && raw[i + run] == raw[i] && run < 63) ++run;
        // A lone byte with both top bits set must be written as a run of one, or it would be read
        // as a count. For example, 0xC5 is written as 0xC1 0xC5.
        if (run > 1 || (raw[i] & 0xC0) == 0xC0) {
            file.push_back(static_cast<std::uint8_t>(0xC0 | run));
        }
        file.push_back(raw[i]);
        i += run;
    }
    if (bpp == 8) {
        // The 0x0C marker precedes 256 RGB entries; entries past the given palette are written as
        // black.
        file.push_back(0x0C);
        for (std::size_t i = 0; i < 256; ++i) {
            const gfx::Pixel p = i < palette.size() ? palette[i] : 0;
            file.push_back(R(p));
            file.push_back(G(p));
            file.push_back(B(p));
        }
    }
    return file;
}

}  // namespace tavrel::picture::fixtures

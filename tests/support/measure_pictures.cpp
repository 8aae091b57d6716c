/*
 * Makes small pictures of a requested size for measurement tests. PNG and JPEG come from the
 * shared fixture encoders, GIF from giflib into memory, and TIFF from libtiff through a temporary
 * file. BMP and ICO are assembled byte by byte. Any failure aborts the test program with a message
 * instead of returning a buffer.
 */
#include "support/measure_pictures.h"

#include <gif_lib.h>
#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/picture_fixtures.h"
#include "support/temp_dir.h"

namespace tavrel::testpics {
namespace {

// Little-endian, the byte order of BMP and ICO headers.
void Put16(ByteBuffer& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(ByteBuffer& b, std::uint32_t v) {
    // Low half first, then high half.
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// Aborts rather than throwing, so a picture that cannot be made stops the run with a message.
[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "making a test picture failed: %s\n", what);
    std::abort();
}

// A bitmap's colour rows (24-bit, rows padded to 4 bytes) and, for icons, mask rows.
std::size_t RowBytes(std::uint32_t width, std::uint32_t bits) { return ((width * bits + 31) / 32) * 4; }

}  // namespace

// PNG and JPEG come from the decoder tests' writers: one encoder per kind.
ByteBuffer Png(std::uint32_t width, std::uint32_t height) {
    // Every pixel is grey level 0x80.
    return picture::fixtures::MakeGreyPng(static_cast<int>(width), static_cast<int>(height), 0x80);
}

ByteBuffer Jpeg(std::uint32_t width, std::uint32_t height, bool progressive) {
    // A flat grey image, encoded as colour (not greyscale) at quality 75.
    const gfx::Image grey(static_cast<int>(width), static_cast<int>(height), gfx::Rgb(200, 200, 200));
    return picture::fixtures::MakeJpeg(grey, false, 75, progressive);
}

ByteBuffer Gif(std::uint32_t width, std::uint32_t height) {
    ByteBuffer out;
    // Appends each chunk to the buffer passed as UserData and reports every byte as written.
    auto write = [](GifFileType* gif, const GifByteType* bytes, int count) {
        auto* buffer = static_cast<ByteBuffer*>(gif->UserData);
        buffer->insert(buffer->end(), bytes, bytes + count);
        return count;
    };
    int error = 0;
    GifFileType* gif = EGifOpen(&out, write, &error);
    if (gif == nullptr) Fail("gif open");
    // A two-colour map; the only pixel uses index 1.
    GifColorType colours[2] = {{0, 0, 0}, {255, 255, 255}};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    // True selects GIF89.
    EGifSetGifVersion(gif, true);
    GifPixelType pixel[1] = {1};
    // The screen has the requested size, but the only frame is 1 x 1 at the origin. A reader that
    // measures the screen sees width x height.
    if (EGifPutScreenDesc(gif, static_cast<int>(width), static_cast<int>(height), 1, 0, map) != GIF_OK ||
        EGifPutImageDesc(gif, 0, 0, 1, 1, false, nullptr) != GIF_OK || EGifPutLine(gif, pixel, 1) != GIF_OK) {
        Fail("gif");
    }
    GifFreeMapObject(map);
    EGifCloseFile(gif, &error);
    return out;
}

ByteBuffer Tiff(std::uint32_t width, std::uint32_t height, bool bigEndian) {
    // libtiff writes to a path, so the file is made in a temporary folder and read back before the
    // folder goes away.
    TempDir dir;
    std::string path = dir.Path() + "/picture.tif";
    // The mode's b or l chooses big-endian or little-endian byte order.
    TIFF* tiff = TIFFOpen(path.c_str(), bigEndian ? "wb" : "wl");
    if (tiff == nullptr) Fail("tiff open");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // One strip holds the whole image.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    std::vector<std::uint8_t> row(width, 0x40);
    for (std::uint32_t y = 0; y < height; ++y) {
        if (TIFFWriteScanline(tiff, row.data(), y, 0) != 1) Fail("tiff row");
    }
    TIFFClose(tiff);
    std::ifstream file(path, std::ios::binary);
    return ByteBuffer(std::istreambuf_iterator<char>(file), {});
}

ByteBuffer Bmp(std::uint32_t width, std::uint32_t height, BmpHeader header, bool topDown) {
    // For example, width 3 and height 2: RowBytes(3, 24) is 12, so there are 24 pixel bytes. A
    // Core file is then 14 + 12 + 24 = 50 bytes.
    const std::uint32_t headerBytes = header == BmpHeader::Core ? 12 : 40;
    const std::size_t pixelBytes = RowBytes(width, 24) * height;
    ByteBuffer b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, static_cast<std::uint32_t>(14 + headerBytes + pixelBytes));
    // Reserved fields.
    Put32(b, 0);
    // The pixels start right after the file and DIB headers.
    Put32(b, 14 + headerBytes);
    Put32(b, headerBytes);
    if (header == BmpHeader::Core) {
        // The Core header keeps only the low 16 bits of each size.
        Put16(b, width);
        Put16(b, height);
        Put16(b, 1);
        Put16(b, 24);
    } else {
        Put32(b, width);
        // A negative height marks top-down rows. Height 2 is stored as 0xFFFFFFFE.
        Put32(b, topDown ? static_cast<std::uint32_t>(-static_cast<std::int32_t>(height)) : height);
        Put16(b, 1);
        Put16(b, 24);
        for (int i = 0; i < 6; ++i) Put32(b, 0);  // compression, sizes, resolutions, colours
    }
    // Every pixel byte is 0x7F, and the padding bytes are too.
    b.resize(b.size() + pixelBytes, 0x7F);
    return b;
}

ByteBuffer Ico(std::uint32_t width, std::uint32_t height, bool png) {
    ByteBuffer image;
    if (png) {
        image = Png(width, height);
    } else {
        Put32(image, 40);
        Put32(image, width);
        Put32(image, height * 2);  // the colour rows and the mask rows
        Put16(image, 1);
        Put16(image, 24);
        for (int i = 0; i < 6; ++i) Put32(image, 0);
        // For example, width 16: 48 colour bytes and 4 mask bytes per row, so 52 bytes for each
        // row of the height.
        image.resize(image.size() + (RowBytes(width, 24) + RowBytes(width, 1)) * height, 0);
    }
    ByteBuffer b;
    // Reserved 0, type 1 (icon), one entry.
    Put16(b, 0);
    Put16(b, 1);
    Put16(b, 1);
    // Sizes of 256 and over are stored as 0 in the one-byte fields.
    b.push_back(static_cast<std::uint8_t>(width >= 256 ? 0 : width));
    b.push_back(static_cast<std::uint8_t>(height >= 256 ? 0 : height));
    b.push_back(0);
    b.push_back(0);
    // Planes and bit count are written as 1 and 24 even for a PNG entry.
    Put16(b, 1);
    Put16(b, 24);
    Put32(b, static_cast<std::uint32_t>(image.size()));
    // 22: the 6-byte header plus the single 16-byte entry.
    Put32(b, 6 + 16);
    b.insert(b.end(), image.begin(), image.end());
    return b;
}

}  // namespace tavrel::testpics

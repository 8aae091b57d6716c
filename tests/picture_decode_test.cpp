/*
 * Exercises the picture decoders through DecodePicture, SniffPictureKind, DecodeIconImages and
 * BlendWithBackground, using images the fixtures encode as BMP, JPEG, PNG, icon, cursor, GIF and
 * PCX. Each test builds a small gfx::Image, encodes it, decodes the bytes and compares pixels
 * exactly, or within a tolerance for lossy JPEG. Failure tests start from a good buffer, cut or
 * patch it, and expect Ok() to be false. DecodeOptions carries the pixel bounds, the JPEG box and
 * the GIF fitFrames callback. Fitted GIF frames are checked against the unfitted decode after it
 * is blitted, blended and stretched the same way.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>

#include "platform/picture/picture.h"
#include "support/picture_fixtures.h"

namespace tavrel::picture {
namespace {

using fixtures::Buffer;
using gfx::Pixel;
using gfx::Rgb;

// Pixels keep colour in the low 24 bits and opacity in the top byte, which is what Transparent and
// kClear below rely on.
constexpr Pixel kRed = Rgb(255, 0, 0), kGreen = Rgb(0, 255, 0), kBlue = Rgb(0, 0, 255);
constexpr Pixel kBlack = Rgb(0, 0, 0), kWhite = Rgb(255, 255, 255);
// Where nothing was drawn: fully transparent.
constexpr Pixel kClear = 0;

// The colour with no opacity, as a straight-alpha decoder gives a masked pixel.
constexpr Pixel Transparent(Pixel colour) { return colour & 0x00FFFFFFu; }

// A 5 × 3 picture (odd width: rows need padding) in four colours.
gfx::Image FourColours() {
    gfx::Image image(5, 3);
    // Index (x + 2y) mod 4 shifts each row by two colours: (0,1) gives 2, blue; (1,1) gives 3,
    // white; and row 2 starts red again.
    const Pixel colours[] = {kRed, kGreen, kBlue, kWhite};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) image.At(x, y) = colours[(x + 2 * y) % 4];
    return image;
}

// Eleven pixels wide, so a 1-bit row spills into a second byte before padding. A pixel is black
// where (7x + y) mod 3 is zero: (0,0) and (3,0) are black, (1,0) is white.
gfx::Image BlackAndWhite() {
    gfx::Image image(11, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 11; ++x) image.At(x, y) = (x * 7 + y) % 3 ? kWhite : kBlack;
    return image;
}

// Lets each test pass options only when it sets a bound, a box or a fit.
Decoded Decode(const Buffer& bytes, DecodeOptions options = {}) { return DecodePicture(bytes, options); }

// Takes the buffer by value, so the caller's good file stays whole while the copy is truncated.
Buffer Cut(Buffer bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// Sizes are asserted first, so the pixel loop never reads past the smaller image. The first
// differing pixel stops the test and reports its coordinates.
void ExpectSameImage(const gfx::Image& got, const gfx::Image& expected) {
    ASSERT_EQ(got.width, expected.width);
    ASSERT_EQ(got.height, expected.height);
    for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < got.width; ++x)
            ASSERT_EQ(got.At(x, y), expected.At(x, y)) << "at " << x << "," << y;
}

// Compares all four 8-bit channels, alpha included. With tolerance 6, a decoded red of 205 against
// 200 passes, but 207 fails.
bool Near(Pixel a, Pixel b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

TEST(PictureDecode, KindIsToldByTheFirstEightBytes) {
    struct Case { Buffer bytes; PictureKind kind; };
    // The seven-byte and empty cases check that a known prefix alone is not enough. The GIF cases
    // accept 87a and 89a but not 88a.
    const Case cases[] = {
        {{0x42, 0x4D, 0, 0, 0, 0, 0, 0}, PictureKind::Bmp},
        {{0xFF, 0xD8, 0xFF, 0, 0, 0, 0, 0}, PictureKind::Jpeg},
        {{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}, PictureKind::Png},
        {{0, 0, 1, 0, 1, 0, 0, 0}, PictureKind::Icon},
        {{0, 0, 2, 0, 1, 0, 0, 0}, PictureKind::Cursor},
        {{'G', 'I', 'F', '8', '7', 'a', 1, 0}, PictureKind::Gif},
        {{'G', 'I', 'F', '8', '9', 'a', 1, 0}, PictureKind::Gif},
        {{'G', 'I', 'F', '8', '8', 'a', 1, 0}, PictureKind::None},
        {{0x0A, 5, 1, 8, 0, 0, 0, 0}, PictureKind::Pcx},
        {{'I', 'I', '*', 0, 8, 0, 0, 0}, PictureKind::Tiff},
        {{'M', 'M', 0, '*', 0, 0, 0, 8}, PictureKind::Tiff},
        {{0xFF, 0xD8, 0x00, 0, 0, 0, 0, 0}, PictureKind::None},  // no marker after the start of image
        {{0x42, 0x4D, 0, 0, 0, 0, 0}, PictureKind::None},  // seven bytes
        {{'%', 'P', 'D', 'F', '-', '1', '.', '4'}, PictureKind::None},
        {{}, PictureKind::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SniffPictureKind(c.bytes), c.kind) << c.bytes.size();
        // Sniffing recognises TIFF, yet decoding it must fail just as for unknown data. The other
        // eight-byte headers are only sniffed here.
        if (c.kind == PictureKind::None || c.kind == PictureKind::Tiff) {
            EXPECT_FALSE(Decode(c.bytes).Ok());
        }
    }
}

TEST(PictureDecode, BmpEveryDepthBothRowOrders) {
    // Five entries hold all four of FourColours' colours, so the 4- and 8-bit files can index
    // every pixel.
    const std::vector<Pixel> palette16 = {kBlack, kRed, kGreen, kBlue, kWhite};
    for (bool topDown : {false, true}) {
        for (int bpp : {4, 8, 24, 32}) {
            const Decoded decoded = Decode(fixtures::MakeBmp(FourColours(), bpp, topDown, palette16));
            ASSERT_TRUE(decoded.Ok()) << bpp << " " << decoded.error;
            EXPECT_EQ(decoded.picture.width, 5);
            EXPECT_EQ(decoded.picture.height, 3);
            ASSERT_EQ(decoded.picture.frames.size(), 1u);
            ExpectSameImage(decoded.picture.frames[0].image, FourColours());
        }
        // A 1-bit file can hold only two colours, so it encodes BlackAndWhite with a
        // black-then-white palette.
        const Decoded mono = Decode(fixtures::MakeBmp(BlackAndWhite(), 1, topDown, {kBlack, kWhite}));
        ASSERT_TRUE(mono.Ok()) << mono.error;
        ExpectSameImage(mono.picture.frames[0].image, BlackAndWhite());
    }
}

TEST(PictureDecode, BmpThirtyTwoBitsIgnoresTheFourthByte) {
    gfx::Image image(2, 1);
    // The fourth bytes are 0 and 7. The expected pixels are the three-argument Rgb of the same
    // colours, so neither value may reach the output.
    image.pixels = {Rgb(10, 20, 30, 0), Rgb(40, 50, 60, 7)};
    const Decoded decoded = Decode(fixtures::MakeBmp(image, 32, false));
    ASSERT_TRUE(decoded.Ok());
    EXPECT_EQ(decoded.picture.frames[0].image.pixels, (gfx::PixelVector<Pixel>{Rgb(10, 20, 30), Rgb(40, 50, 60)}));
}

TEST(PictureDecode, BadBmpsGiveNoPicture) {
    const Buffer good = fixtures::MakeBmp(FourColours(), 24, false);
    // Writes value little-endian over `bytes` bytes of a copy of good. For example, patched(28,
    // 16, 2) stores 0x10, 0x00 at offsets 28 and 29.
    auto patched = [&](std::size_t at, std::uint32_t value, int bytes = 4) {
        Buffer b = good;
        for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        return b;
    };
    const Buffer cases[] = {
        Cut(good, good.size() - 1),           // last row short
        Cut(good, 30),                         // inside the info header
        patched(28, 16, 2),                    // 16 bits per pixel
        patched(30, 1),                        // run-length compressed
        patched(18, 0),                        // no width
        patched(18, 0x80000000u),              // negative width
        patched(22, 0x80000000u),              // height that cannot be negated
        patched(18, 100000), patched(22, 100000),  // far beyond the bound
        patched(10, 0xFFFFFFF0u),              // pixels past the end
        patched(46, 0x40000000u),              // a palette of 2^30 colours
        patched(14, 64),                       // an OS/2 header
    };
    // The case index is reported so a failing entry can be found in the list.
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_FALSE(Decode(cases[i]).Ok()) << "case " << i;
}

TEST(PictureDecode, JpegColourAndGrey) {
    gfx::Image image(16, 8, Rgb(200, 40, 90));
    const Decoded colour = Decode(fixtures::MakeJpeg(image, false));
    ASSERT_TRUE(colour.Ok()) << colour.error;
    EXPECT_EQ(colour.picture.width, 16);
    EXPECT_EQ(colour.picture.height, 8);
    // JPEG coding is lossy, so every channel may differ by up to 6; the flat grey below is allowed
    // only 2.
    for (Pixel p : colour.picture.frames[0].image.pixels) ASSERT_TRUE(Near(p, Rgb(200, 40, 90), 6)) << std::hex << p;

    // The true flag asks the fixture for a grey JPEG, which must come back with equal red, green
    // and blue near 77.
    const Decoded grey = Decode(fixtures::MakeJpeg(gfx::Image(8, 8, Rgb(77, 77, 77)), true));
    ASSERT_TRUE(grey.Ok()) << grey.error;
    for (Pixel p : grey.picture.frames[0].image.pixels) ASSERT_TRUE(Near(p, Rgb(77, 77, 77), 2)) << std::hex << p;
}

TEST(PictureDecode, JpegDecodesAtTheSmallestScaleCoveringTheDrawnSize) {
    const Buffer jpeg = fixtures::MakeJpeg(gfx::Image(64, 48, Rgb(0, 128, 0)), false);
    struct Case { int boxWidth, boxHeight, frameWidth, frameHeight; };
    // The box shrinks the 64 × 48 picture while keeping its shape, then the smallest of the
    // eighth, quarter, half and full decodes that covers the drawn size is kept. A 10 × 10 box
    // draws it at 10 × 7: one eighth (8 × 6) is too small, while one quarter (16 × 12) covers it.
    const Case cases[] = {
        {0, 0, 64, 48},      // no box: full size
        {100, 100, 64, 48},  // fits: full size
        {8, 8, 8, 6},        // drawn 8 × 6: one eighth
        {10, 10, 16, 12},    // drawn 10 × 7: one quarter
        {30, 30, 32, 24},    // drawn 30 × 22: one half
        {40, 40, 64, 48},    // drawn 40 × 30: only full size covers it
    };
    for (const Case& c : cases) {
        DecodeOptions options;
        options.boxWidth = c.boxWidth;
        options.boxHeight = c.boxHeight;
        const Decoded decoded = Decode(jpeg, options);
        ASSERT_TRUE(decoded.Ok());
        EXPECT_EQ(decoded.picture.width, 64) << "natural size stays";
        EXPECT_EQ(decoded.picture.height, 48);
        EXPECT_EQ(decoded.picture.frames[0].image.width, c.frameWidth) << c.boxWidth;
        EXPECT_EQ(decoded.picture.frames[0].image.height, c.frameHeight) << c.boxWidth;
    }
}

TEST(PictureDecode, BadJpegsGiveNoPicture) {
    const Buffer good = fixtures::MakeJpeg(gfx::Image(32, 32, Rgb(1, 2, 3)), false);
    Buffer garbage = good;
    // From index 2 on, each byte becomes i × 31 cut to 8 bits, while the first two bytes of the
    // good file stay.
    for (std::size_t i = 2; i < garbage.size(); ++i) garbage[i] = static_cast<std::uint8_t>(i * 31);
    // A file cut in half, a file cut at 40 bytes and a scrambled file must all fail.
    for (const Buffer& bytes : {Cut(good, good.size() / 2), Cut(good, 40), garbage})
        EXPECT_FALSE(Decode(bytes).Ok());
}

TEST(PictureDecode, PngKeepsStraightAlphaThatBlendsWithABackground) {
    gfx::Image image(3, 1);
    // Opaque, fully clear and about half opaque. The decoded pixels must equal these exactly, so
    // alpha stays straight and is not premultiplied.
    image.pixels = {Rgb(255, 0, 0, 255), Rgb(0, 0, 0, 0), Rgb(0, 0, 0, 128)};
    const Decoded decoded = Decode(fixtures::MakePng(image));
    ASSERT_TRUE(decoded.Ok()) << decoded.error;
    EXPECT_TRUE(decoded.picture.transparent);
    const auto& pixels = decoded.picture.frames[0].image.pixels;
    EXPECT_EQ(pixels, image.pixels);
    EXPECT_EQ(BlendWithBackground(pixels[0], gfx::kButtonFace), kRed);
    // A fully clear pixel yields the background itself.
    EXPECT_EQ(BlendWithBackground(pixels[1], gfx::kButtonFace), gfx::kButtonFace);
    EXPECT_EQ(BlendWithBackground(pixels[2], gfx::kButtonFace), Rgb(0x78, 0x78, 0x78));  // 0xF0 × 127 / 255, rounded
    // A clear pixel takes on whatever background is passed, here white instead of kButtonFace.
    EXPECT_EQ(BlendWithBackground(pixels[1], kWhite), kWhite);

    // A grey PNG with no alpha: transparent stays false, and each sample of 99 becomes three equal
    // channels.
    const Decoded grey = Decode(fixtures::MakeGreyPng(4, 2, 99));
    ASSERT_TRUE(grey.Ok());
    EXPECT_FALSE(grey.picture.transparent);
    for (Pixel p : grey.picture.frames[0].image.pixels) EXPECT_EQ(p, Rgb(99, 99, 99));
}

TEST(PictureDecode, APngCutAfterItsImageDataStillShows) {
    // The end chunk replaced by a text chunk that claims far more bytes than follow.
    Buffer cut = fixtures::MakePng(FourColours());
    // A PNG end chunk has no data and takes 12 bytes (length, type and CRC), so this removes
    // exactly that chunk.
    cut.resize(cut.size() - 12);
    // The first four bytes claim a length far beyond the buffer, and no data, CRC or end chunk
    // follows. The pixels read before this chunk must still be returned.
    const std::uint8_t text[] = {0x7F, 0xFF, 0xFF, 0xFF, 't', 'E', 'X', 't', 'C', 'o', 'm'};
    cut.insert(cut.end(), std::begin(text), std::end(text));
    const Decoded decoded = Decode(cut);
    ASSERT_TRUE(decoded.Ok()) << decoded.error;
    EXPECT_EQ(decoded.picture.frames[0].image.pixels, FourColours().pixels);
}

TEST(PictureDecode, BadPngsGiveNoPicture) {
    const Buffer good = fixtures::MakePng(FourColours());
    Buffer badCrc = good;
    badCrc[good.size() - 20] ^= 0xFF;  // inside the image data
    // Cutting 16 bytes removes the end chunk and 4 more bytes. Cutting at 20 ends inside the
    // header. badCrc flips a data byte so its checksum no longer matches.
    for (const Buffer& bytes : {Cut(good, good.size() - 16), Cut(good, 20), badCrc}) EXPECT_FALSE(Decode(bytes).Ok());
    DecodeOptions small;
    // FourColours has 15 pixels, so a bound of 14 refuses the file and 15 admits it: the bound is
    // inclusive.
    small.maxFramePixels = 14;
    EXPECT_FALSE(Decode(good, small).Ok());
    small.maxFramePixels = 15;
    EXPECT_TRUE(Decode(good, small).Ok());
}

TEST(PictureDecode, IconShowsItsLargestImageWithTheMaskTransparent) {
    const std::vector<Pixel> palette = {kBlack, kRed, kGreen, kBlue, kWhite};
    gfx::Image small(4, 4, kRed);
    gfx::Image large(8, 8, kGreen);
    std::vector<bool> mask(64, false);
    mask[0] = true;  // top-left corner transparent
    // The first argument is 1 here and 2 for the cursor below. Each entry gives width, height,
    // bits per pixel and the image data.
    const Buffer icon = fixtures::MakeIconFile(
        1, {{4, 4, 4, fixtures::MakeIconDib(small, 4, std::vector<bool>(16, false), palette)},
            {8, 8, 8, fixtures::MakeIconDib(large, 8, mask, palette)}});
    const Decoded decoded = Decode(icon);
    ASSERT_TRUE(decoded.Ok()) << decoded.error;
    EXPECT_EQ(decoded.picture.width, 8);
    const gfx::Image& image = decoded.picture.frames[0].image;
    // A masked pixel keeps its colour with alpha zero, as Transparent builds it. Width 8 above
    // shows that the larger image was chosen.
    EXPECT_EQ(image.At(0, 0), Transparent(kGreen));
    EXPECT_EQ(image.At(1, 0), kGreen);
    EXPECT_EQ(image.At(7, 7), kGreen);

    // A PNG image inside an icon; a broken larger image falls back to the next.
    gfx::Image png(16, 16, Rgb(0, 0, 255, 0));
    png.At(3, 3) = kRed;
    Buffer broken = fixtures::MakePng(gfx::Image(32, 32, kWhite));
    // Cut to 60 bytes, the 32 × 32 PNG cannot decode, so the next largest image, the 16 × 16 PNG,
    // is shown instead.
    broken.resize(60);
    const Decoded withPng = Decode(fixtures::MakeIconFile(
        1, {{32, 32, 32, broken}, {16, 16, 32, fixtures::MakePng(png)}, {4, 4, 4, fixtures::MakeIconDib(small, 4, std::vector<bool>(16, false), palette)}}));
    ASSERT_TRUE(withPng.Ok()) << withPng.error;
    EXPECT_EQ(withPng.picture.width, 16);
    EXPECT_EQ(withPng.picture.frames[0].image.At(3, 3), kRed);
    // Fully transparent pixels keep their colour channels: blue with alpha 0 equals
    // Transparent(kBlue).
    EXPECT_EQ(withPng.picture.frames[0].image.At(0, 0), Transparent(kBlue));

    // Every image that decodes, in the file's order, for a window's icon.
    const std::vector<gfx::Image> images = DecodeIconImages(fixtures::MakeIconFile(
        1, {{32, 32, 32, broken}, {16, 16, 32, fixtures::MakePng(png)}, {4, 4, 4, fixtures::MakeIconDib(small, 4, std::vector<bool>(16, false), palette)}}));
    // The broken entry is skipped, leaving the PNG and the 4 × 4 bitmap in directory order.
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].pixels, png.pixels);
    EXPECT_EQ(images[1].pixels, small.pixels);
    // A file that is not an icon gives an empty list rather than an error.
    EXPECT_TRUE(DecodeIconImages(fixtures::MakePng(png)).empty()) << "not an icon";
}

TEST(PictureDecode, CursorWithAlphaBitmap) {
    gfx::Image image(2, 2);
    image.pixels = {Rgb(255, 255, 255, 0), Rgb(0, 0, 0, 255), Rgb(0, 0, 0, 255), Rgb(0, 0, 0, 0)};
    // With 32 bits per pixel and an all-false mask, the pixels of alpha 0 and 255 must come back
    // unchanged.
    const Decoded decoded = Decode(fixtures::MakeIconFile(2, {{2, 2, 32, fixtures::MakeIconDib(image, 32, std::vector<bool>(4, false))}}));
    ASSERT_TRUE(decoded.Ok()) << decoded.error;
    EXPECT_EQ(decoded.picture.frames[0].image.pixels, image.pixels);
}

TEST(PictureDecode, BadIconsGiveNoPicture) {
    const Buffer good = fixtures::MakeIconFile(
        1, {{4, 4, 24, fixtures::MakeIconDib(gfx::Image(4, 4, kRed), 24, std::vector<bool>(16, false))}});
    Buffer outside = good;
    outside[18] = 0xFF;  // image offset beyond the file
    Buffer noImages = good;
    // Byte 4 holds the directory's image count, so a count of zero must be refused.
    noImages[4] = 0;
    // The icon header and one 16-byte entry take 22 bytes, so a cut at 12 ends inside the
    // directory and a cut at 30 ends inside the image data.
    for (const Buffer& bytes : {Cut(good, 12), Cut(good, 30), outside, noImages}) EXPECT_FALSE(Decode(bytes).Ok());
}

TEST(PictureDecode, GifFramesComposeWithDisposalAndTransparency) {
    // Colours: 0 red, 1 blue, 2 green, 3 white.
    const std::vector<Pixel> colours = {kRed, kBlue, kGreen, kWhite};
    // Fields are left, top, width, height, colour indexes, delay in hundredths of a second,
    // disposal (2 clears to the background, 3 restores what was there before) and the transparent
    // index, or -1 for none. This frame fills the 4 × 4 screen with red.
    fixtures::GifFrame first{0, 0, 4, 4, std::vector<std::uint8_t>(16, 0), 10, 1, -1};
    // Blue square, cleared to the background afterwards.
    fixtures::GifFrame second{1, 1, 2, 2, {1, 1, 1, 1}, 20, 2, -1};
    // Green with a transparent hole (index 3), undone afterwards.
    fixtures::GifFrame third{0, 0, 2, 1, {2, 3}, 0, 3, 3};
    fixtures::GifFrame fourth{3, 3, 1, 1, {3}, 1, 0, -1};
    const Decoded decoded = Decode(fixtures::MakeGif(4, 4, colours, {first, second, third, fourth}));
    ASSERT_TRUE(decoded.Ok()) << decoded.error;
    const auto& frames = decoded.picture.frames;
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(decoded.picture.width, 4);
    EXPECT_EQ(frames[0].delayMs, 100);
    EXPECT_EQ(frames[1].delayMs, 200);
    EXPECT_EQ(frames[2].delayMs, 100) << "no delay plays at 100 ms";
    EXPECT_EQ(frames[3].delayMs, 100) << "under 20 ms plays at 100 ms";

    EXPECT_EQ(frames[0].image.At(1, 1), kRed);
    EXPECT_EQ(frames[1].image.At(1, 1), kBlue);
    EXPECT_EQ(frames[1].image.At(0, 0), kRed);
    // After the blue square's disposal its area is clear again.
    EXPECT_EQ(frames[2].image.At(0, 0), kGreen);
    EXPECT_EQ(frames[2].image.At(1, 0), kRed) << "transparent index keeps what was there";
    // The blue square's area is cleared to fully transparent, not back to the red below it.
    EXPECT_EQ(frames[2].image.At(1, 1), kClear);
    EXPECT_EQ(frames[2].image.At(2, 2), kClear);
    // The third frame is undone: its green is gone again.
    EXPECT_EQ(frames[3].image.At(0, 0), kRed);
    // The fourth frame has no transparent index, so its index 3 draws white.
    EXPECT_EQ(frames[3].image.At(3, 3), kWhite);
    // Restoring after the third frame returns to the canvas as the second frame's disposal left
    // it, so the cleared area stays clear.
    EXPECT_EQ(frames[3].image.At(1, 1), kClear);
}

TEST(PictureDecode, GifFramesAreKeptAsTheCallerFitsThemWhileComposingAtFullSize) {
    // 0 red, 1 blue, 2 green, 3 white. A blue square spilling past the screen's
    // corner and undone afterwards, then a white dot: composing must go on from
    // the full canvas, whatever size the frames are kept at.
    const std::vector<Pixel> colours = {kRed, kBlue, kGreen, kWhite};
    std::vector<std::uint8_t> stripes(8 * 6);
    // Columns 0–3 are red (index 0) and columns 4–7 are green (index 2).
    for (std::size_t i = 0; i < stripes.size(); ++i) stripes[i] = static_cast<std::uint8_t>(i % 8 < 4 ? 0 : 2);
    // The 4 × 4 blue square at (6,4) reaches past the 8 × 6 screen and uses disposal 3. The last
    // frame draws one white pixel at the origin.
    const Buffer gif = fixtures::MakeGif(8, 6, colours,
                                         {{0, 0, 8, 6, stripes, 10, 0, -1},
                                          {6, 4, 4, 4, std::vector<std::uint8_t>(16, 1), 10, 3, -1},
                                          {0, 0, 1, 1, {3}, 10, 0, -1}});
    const Decoded whole = Decode(gif);
    ASSERT_TRUE(whole.Ok()) << whole.error;
    ASSERT_EQ(whole.picture.frames.size(), 3u);
    EXPECT_EQ(whole.picture.frames[1].image.At(7, 5), kBlue);
    // Column 7 of the stripes is green, so restoring the square brings green back at (7,5).
    EXPECT_EQ(whole.picture.frames[2].image.At(7, 5), kGreen) << "the spilled square is undone";
    EXPECT_EQ(whole.picture.frames[2].image.At(0, 0), kWhite);

    struct Case {
        const char* what;
        FrameFit fit;
        FrameFit kept;  // the fit within the picture, at least one pixel
    };
    // The kept part is clipped to the picture and grows to at least one pixel, and a zero output
    // size becomes 1. So {0,0,50,40} keeps the whole 8 × 6 picture stretched to 50 × 40, and an
    // empty fit becomes 1 × 1 of 1 × 1.
    const Case cases[] = {
        {"as drawn", {{0, 0, 8, 6}, 8, 6}, {{0, 0, 8, 6}, 8, 6}},
        {"halved", {{0, 0, 8, 6}, 4, 3, gfx::StretchQuality::AreaAverage}, {{0, 0, 8, 6}, 4, 3}},
        {"enlarged", {{0, 0, 8, 6}, 16, 12, gfx::StretchQuality::Nearest}, {{0, 0, 8, 6}, 16, 12}},
        {"cut", {{0, 0, 5, 4}, 5, 4}, {{0, 0, 5, 4}, 5, 4}},
        {"cut beyond the picture", {{0, 0, 50, 40}, 50, 40}, {{0, 0, 8, 6}, 50, 40}},
        {"nothing shown", {{0, 0, 0, 0}, 0, 0}, {{0, 0, 1, 1}, 1, 1}},
    };
    for (const Case& c : cases) {
        DecodeOptions options;
        int askedWidth = 0, askedHeight = 0;
        // Records the size the decoder asks about, which must be the natural 8 × 6 screen.
        options.fitFrames = [&](int width, int height) {
            askedWidth = width, askedHeight = height;
            return c.fit;
        };
        const Decoded fitted = Decode(gif, options);
        ASSERT_TRUE(fitted.Ok()) << c.what;
        EXPECT_EQ(askedWidth, 8) << c.what;
        EXPECT_EQ(askedHeight, 6) << c.what;
        EXPECT_EQ(fitted.picture.width, 8) << c.what << ": the natural size stays";
        ASSERT_TRUE(fitted.picture.fit) << c.what;
        const FrameFit& kept = *fitted.picture.fit;
        EXPECT_EQ(kept.part.width, c.kept.part.width) << c.what;
        EXPECT_EQ(kept.part.height, c.kept.part.height) << c.what;
        ASSERT_EQ(fitted.picture.frames.size(), 3u) << c.what;
        for (std::size_t i = 0; i < 3; ++i) {
            // Each kept frame is its whole frame's part over the fit's background, at
            // the kept size.
            gfx::Image part(kept.part.width, kept.part.height);
            // Negative offsets shift the full-size frame so that the kept part's top-left corner
            // lands at (0,0).
            gfx::Blit(part, whole.picture.frames[i].image, -kept.part.x, -kept.part.y);
            // Blending is done before the stretch, so the stretch sees opaque pixels.
            for (Pixel& pixel : part.pixels) pixel = BlendWithBackground(pixel, c.fit.background);
            gfx::Image expected(c.kept.width, c.kept.height);
            gfx::Stretch(expected, part, {0, 0, expected.width, expected.height}, c.fit.quality);
            EXPECT_EQ(fitted.picture.frames[i].image.width, c.kept.width) << c.what;
            EXPECT_EQ(fitted.picture.frames[i].image.pixels, expected.pixels) << c.what << ", frame " << i;
            // Every frame's delay of 10 hundredths still plays at 100 ms after fitting.
            EXPECT_EQ(fitted.picture.frames[i].delayMs, 100) << c.what;
        }
    }
}

TEST(PictureDecode, GifStillInterlacedAndTransparent) {
    std::vector<std::uint8_t> rows;
    // Row y uses index y mod 3, so a row taken from the wrong interlace pass would show the wrong
    // colour.
    for (int y = 0; y < 10; ++y) rows.push_back(static_cast<std::uint8_t>(y % 3));
    fixtures::GifFrame frame{0, 0, 1, 10, rows, 0, 0, -1, true};
    const Decoded decoded = Decode(fixtures::MakeGif(1, 10, {kRed, kGreen, kBlue}, {frame}, true));
    ASSERT_TRUE(decoded.Ok()) << decoded.error;
    ASSERT_EQ(decoded.picture.frames.size(), 1u);
    EXPECT_EQ(decoded.picture.frames[0].delayMs, 0) << "a still picture";
    const Pixel expected[] = {kRed, kGreen, kBlue};
    // Rows must come back in order 0 to 9, whatever order the interlaced data stored them in.
    for (int y = 0; y < 10; ++y) EXPECT_EQ(decoded.picture.frames[0].image.At(0, y), expected[y % 3]) << y;

    // A frame smaller than the screen, with transparency: nothing shows.
    fixtures::GifFrame hole{1, 0, 1, 1, {1}, 0, 0, 1};
    const Decoded holed = Decode(fixtures::MakeGif(2, 1, {kRed, kBlue}, {hole}));
    ASSERT_TRUE(holed.Ok());
    EXPECT_TRUE(holed.picture.transparent);
    // (0,0) lies outside the one-pixel frame, and (1,0) holds the transparent index, so both
    // pixels stay clear.
    EXPECT_EQ(holed.picture.frames[0].image.pixels, (gfx::PixelVector<Pixel>{kClear, kClear}));
    // Kept fitted, a frame is blended over the fit's background.
    DecodeOptions overWhite;
    overWhite.fitFrames = [](int width, int height) {
        FrameFit fit{{0, 0, width, height}, width, height};
        fit.background = kWhite;
        return fit;
    };
    const Decoded fitted = Decode(fixtures::MakeGif(2, 1, {kRed, kBlue}, {hole}), overWhite);
    ASSERT_TRUE(fitted.Ok());
    // Blended over opaque white, the fitted frame has no transparency left, so transparent turns
    // false.
    EXPECT_FALSE(fitted.picture.transparent);
    EXPECT_EQ(fitted.picture.frames[0].image.pixels, (gfx::PixelVector<Pixel>{kWhite, kWhite}));
}

TEST(PictureDecode, TruncatedGifKeepsOnlyCompleteFrames) {
    std::vector<std::uint8_t> noise(64 * 64);
    // Multiplying by a large odd factor mixes the four indexes, so the data compresses poorly.
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>((i * 7919) % 4);
    fixtures::GifFrame frame{0, 0, 64, 64, noise, 10, 0, -1};
    const Buffer two = fixtures::MakeGif(64, 64, {kRed, kBlue, kGreen, kWhite}, {frame, frame});
    const Buffer one = fixtures::MakeGif(64, 64, {kRed, kBlue, kGreen, kWhite}, {frame});
    // Cut inside the second frame's data: the first frame stays.
    const Decoded cutSecond = Decode(Cut(two, two.size() - 100));
    ASSERT_TRUE(cutSecond.Ok());
    EXPECT_EQ(cutSecond.picture.frames.size(), 1u);
    // Cut inside the first frame, or in the header: nothing.
    EXPECT_FALSE(Decode(Cut(one, one.size() - 100)).Ok());
    // GIF's signature and screen descriptor take 13 bytes, so a cut at 12 ends inside the header.
    EXPECT_FALSE(Decode(Cut(one, 12)).Ok());
    // Bounds: per frame and for all frames together.
    DecodeOptions bounded;
    // One pixel under the frame size refuses the whole file.
    bounded.maxFramePixels = 64 * 64 - 1;
    EXPECT_FALSE(Decode(two, bounded).Ok());
    bounded.maxFramePixels = 64 * 64;
    // At exactly 4096 the first frame passes, but the total bound leaves no room for the second
    // frame.
    bounded.maxTotalPixels = 64 * 64;
    const Decoded firstOnly = Decode(two, bounded);
    EXPECT_EQ(firstOnly.picture.frames.size(), 1u) << "frames beyond the total are dropped";
}

TEST(PictureDecode, PcxEightBitAndMonochrome) {
    std::vector<std::uint8_t> indexes;
    // The first eight indexes are 2 (green), and the rest are i mod 4.
    for (int i = 0; i < 5 * 3; ++i) indexes.push_back(static_cast<std::uint8_t>(i < 8 ? 2 : (i % 4)));
    const std::vector<Pixel> palette = {kBlack, kRed, kGreen, kBlue};
    const Decoded decoded = Decode(fixtures::MakePcx(5, 3, indexes, 8, palette));
    ASSERT_TRUE(decoded.Ok()) << decoded.error;
    ASSERT_EQ(decoded.picture.width, 5);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(decoded.picture.frames[0].image.pixels[i], palette[indexes[i]]) << i;

    std::vector<std::uint8_t> bits;
    // A bit is 1 for white, so the monochrome PCX must map 1 to white and 0 to black without a
    // palette.
    for (int i = 0; i < 11 * 3; ++i) bits.push_back(BlackAndWhite().pixels[static_cast<std::size_t>(i)] == kWhite);
    const Decoded mono = Decode(fixtures::MakePcx(11, 3, bits, 1));
    ASSERT_TRUE(mono.Ok()) << mono.error;
    ExpectSameImage(mono.picture.frames[0].image, BlackAndWhite());
}

TEST(PictureDecode, BadPcxsGiveNoPicture) {
    std::vector<std::uint8_t> indexes(64 * 4);
    // Indexes run 0 to 255, while the palette has only one entry.
    for (std::size_t i = 0; i < indexes.size(); ++i) indexes[i] = static_cast<std::uint8_t>(i);
    const Buffer good = fixtures::MakePcx(64, 4, indexes, 8, {kRed});
    Buffer fourBits = good;
    // Byte 3 holds the bits per pixel; 4 with this data's layout must be refused.
    fourBits[3] = 4;
    Buffer shortLines = good;
    shortLines[66] = 2;  // bytes per line below the width
    Buffer inverted = good;
    inverted[8] = 0, inverted[9] = 0, inverted[4] = 5;  // xMax below xMin
    // A PCX header is 128 bytes, so a cut at 100 ends inside it and a cut at 200 ends in the pixel
    // data.
    for (const Buffer& bytes : {Cut(good, 100), Cut(good, 200), fourBits, shortLines, inverted})
        EXPECT_FALSE(Decode(bytes).Ok());
}

TEST(PictureDecode, HostileSizesAreRefusedOrClipped) {
    // A short PCX that claims 4000 × 4000 (within the bound): refused before its
    // pixels are allocated.
    Buffer pcx = fixtures::MakePcx(2, 2, {0, 1, 1, 0}, 8, {kRed, kBlue});
    // 0x0F9F is 3999, so an xMax and yMax of 3999 give 4000 × 4000. The bytes per line become
    // 0x0FA0, 4000, to match.
    pcx[8] = pcx[10] = 0x9F, pcx[9] = pcx[11] = 0x0F, pcx[66] = 0xA0, pcx[67] = 0x0F;
    // The exact error text shows the file is refused for its missing data, with no attempt to
    // allocate the claimed size.
    EXPECT_STREQ(Decode(pcx).error, "truncated PCX data");

    // A GIF screen of 65535 × 65535.
    fixtures::GifFrame dot{0, 0, 1, 1, {0}, 0, 0, -1};
    Buffer gif = fixtures::MakeGif(1, 1, {kRed, kBlue}, {dot});
    gif[6] = gif[7] = gif[8] = gif[9] = 0xFF;
    EXPECT_FALSE(Decode(gif).Ok());

    // A GIF frame partly off its screen is clipped to it.
    fixtures::GifFrame spill{1, 1, 3, 3, std::vector<std::uint8_t>(9, 1), 0, 0, -1};
    const Decoded clipped = Decode(fixtures::MakeGif(2, 2, {kRed, kBlue}, {spill}));
    ASSERT_TRUE(clipped.Ok()) << clipped.error;
    EXPECT_EQ(clipped.picture.frames[0].image.pixels,
              (gfx::PixelVector<Pixel>{kClear, kClear, kClear, kBlue}));

    // A JPEG header claiming 65500 × 65500 (SOF0 after the tables).
    Buffer jpeg = fixtures::MakeJpeg(gfx::Image(8, 8, kRed), false);
    // Starts past the start-of-image marker and stops while i + 8 is still inside the buffer. In
    // SOF0 the length and precision come after the marker, then the height at i + 5 and the width
    // at i + 7, both big-endian.
    for (std::size_t i = 2; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = jpeg[i + 7] = 0xFF;
            jpeg[i + 6] = jpeg[i + 8] = 0xDC;
            break;
        }
    }
    EXPECT_FALSE(Decode(jpeg).Ok());

    // An icon listing one broken PNG a thousand times gives up after a few tries.
    Buffer broken = fixtures::MakePng(gfx::Image(64, 64, kWhite));
    broken.resize(broken.size() - 30);
    // A thousand 64 × 64 entries, of which only the last carries data: the cut PNG.
    std::vector<fixtures::IconImage> copies(1000, {64, 64, 32, {}});
    copies.back().data = broken;
    Buffer icon = fixtures::MakeIconFile(1, copies);
    for (std::size_t i = 0; i < 999; ++i) {
        // After the 6-byte header, each 16-byte entry keeps its data size and offset in bytes 8 to
        // 15. Copying the last entry's values into every other entry points all thousand at the
        // same broken PNG.
        std::copy(icon.begin() + 6 + 16 * 999 + 8, icon.begin() + 6 + 16 * 999 + 16, icon.begin() + 6 + 16 * i + 8);
    }
    EXPECT_FALSE(Decode(icon).Ok());
}

}  // namespace
}  // namespace tavrel::picture

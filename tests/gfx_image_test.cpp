/*
 * Tests the software raster image: how Fill, Outline, Blit and BlendBlit clip, and both Stretch
 * qualities, checked against hand-worked values and against a double-precision reference. It also
 * tests the large pixel storage behind Image. Pixels are 32-bit, with alpha in the top byte and
 * blue in the low byte, as the blending expectations show. Results are read back through At(x, y)
 * and through the row-major pixels vector.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "platform/gfx/image.h"

namespace tavrel::gfx {
namespace {

constexpr Pixel kBlack = Rgb(0, 0, 0);
constexpr Pixel kWhite = Rgb(255, 255, 255);
constexpr Pixel kRed = Rgb(255, 0, 0);

// All three channels are equal, so checking one channel compares a single number.
Pixel Grey(int v) { return Rgb(static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v)); }
// The low byte holds blue.
int Blue(Pixel p) { return static_cast<int>(p & 0xFF); }

// The top byte is forced to 0xFF so every pixel is opaque; the other channels are random for each
// seed.
Image RandomImage(int w, int h, unsigned seed) {
    Image image(w, h);
    std::mt19937 random(seed);
    for (auto& p : image.pixels) p = random() | 0xFF000000u;
    return image;
}

// Straight double-precision area average of one destination pixel's channel.
double ReferenceAverage(const Image& source, int dw, int dh, int dx, int dy, int shift) {
    // The destination pixel covers source columns [sx0, sx1) and rows [sy0, sy1). For a 3-to-2
    // shrink, pixel 0 covers columns 0 to 1.5.
    const double sx0 = double(dx) * source.width / dw, sx1 = double(dx + 1) * source.width / dw;
    const double sy0 = double(dy) * source.height / dh, sy1 = double(dy + 1) * source.height / dh;
    double sum = 0;
    // The bounds also stop at the image edge, in case rounding puts sx1 or sy1 slightly past it.
    for (int y = int(sy0); y < source.height && y < sy1; ++y)
        for (int x = int(sx0); x < source.width && x < sx1; ++x) {
            // The fraction of the source pixel that lies inside the span: 1 for a fully covered
            // pixel, less at the span's edges.
            const double cover = (std::min(sx1, x + 1.0) - std::max(sx0, double(x))) *
                                 (std::min(sy1, y + 1.0) - std::max(sy0, double(y)));
            sum += cover * ((source.At(x, y) >> shift) & 0xFF);
        }
    // Dividing by the span's area makes the result a weighted mean between 0 and 255.
    return sum / ((sx1 - sx0) * (sy1 - sy0));
}

TEST(GfxImage, FillAndOutlineClipToTheImage) {
    Image image(4, 3, kBlack);
    // Rects are x, y, width, height. Here x runs from -2 to 1 and y from -2 to 0, leaving only
    // (0,0) and (1,0) inside.
    Fill(image, {-2, -2, 4, 3}, kRed);  // covers (0,0)-(1,0) only
    EXPECT_EQ(image.At(0, 0), kRed);
    EXPECT_EQ(image.At(1, 0), kRed);
    EXPECT_EQ(image.At(2, 0), kBlack);
    EXPECT_EQ(image.At(0, 1), kBlack);
    Fill(image, {3, 2, 100000, 100000}, kWhite);
    EXPECT_EQ(image.At(3, 2), kWhite);
    // x + width would be 0xFFFFFFE0, past the range of int.
    Fill(image, {0x7FFFFFF0, 0x7FFFFFF0, 0x7FFFFFF0, 0x7FFFFFF0}, kWhite);  // no overflow, nothing drawn

    Image box(5, 4, kBlack);
    // Column 1 and row 1 lie inside; the right and bottom edges, at 10, fall outside the 5x4
    // image.
    Outline(box, {1, 1, 10, 10}, kWhite);  // right and bottom edges fall outside
    EXPECT_EQ(box.At(1, 1), kWhite);
    EXPECT_EQ(box.At(4, 1), kWhite);
    EXPECT_EQ(box.At(1, 3), kWhite);
    EXPECT_EQ(box.At(2, 2), kBlack);
    EXPECT_EQ(box.At(4, 3), kBlack);
}

TEST(GfxImage, BlitClipsAndBlendBlitMixesByAlpha) {
    Image source(2, 2);
    source.pixels = {Rgb(1, 1, 1), Rgb(2, 2, 2), Rgb(3, 3, 3), Rgb(4, 4, 4)};
    Image target(3, 3, kBlack);
    // Source (x, y) lands at (x - 1, y + 2): column 0 falls left of the image and row 1 falls
    // below it.
    Blit(target, source, -1, 2);  // only (1,0) of the source lands, at (0,2)
    EXPECT_EQ(target.At(0, 2), Rgb(2, 2, 2));
    EXPECT_EQ(target.At(1, 2), kBlack);
    EXPECT_EQ(target.At(0, 1), kBlack);

    Image half(1, 1, Rgb(255, 255, 255, 128));
    Image canvas(2, 1, kBlack);
    BlendBlit(canvas, half, 1, 0);
    EXPECT_EQ(canvas.At(0, 0), kBlack);
    // White at alpha 128 over black gives 128 in each colour channel and an opaque result.
    EXPECT_EQ(Blue(canvas.At(1, 0)), 128);
    EXPECT_EQ(canvas.At(1, 0) >> 24, 0xFFu);
    Image clear(1, 1, Rgb(9, 9, 9, 0));
    // A pixel with alpha 0 leaves the target untouched.
    BlendBlit(canvas, clear, 0, 0);
    EXPECT_EQ(canvas.At(0, 0), kBlack);
}

TEST(GfxImage, AreaAverageOfSmallTables) {
    Image checker(2, 2);
    checker.pixels = {kBlack, kWhite, kWhite, kBlack};
    Image one(1, 1);
    Stretch(one, checker, {0, 0, 1, 1}, StretchQuality::AreaAverage);
    // Two whites out of four average to 127.5, which comes out as 128.
    EXPECT_EQ(one.At(0, 0), Grey(128));

    // 3 → 2: each target pixel covers one and a half source pixels.
    Image row(3, 1);
    row.pixels = {Grey(0), Grey(90), Grey(180)};
    Image two(2, 1);
    Stretch(two, row, {0, 0, 2, 1}, StretchQuality::AreaAverage);
    // Target 0 covers source 0 wholly and source 1 by half: (0 + 45) / 1.5 = 30. Target 1 gives
    // (45 + 180) / 1.5 = 150.
    EXPECT_EQ(two.At(0, 0), Grey(30));
    EXPECT_EQ(two.At(1, 0), Grey(150));

    // Enlarging a single colour keeps it exactly.
    Image dot(1, 1, Rgb(10, 20, 30));
    Image big(5, 7);
    Stretch(big, dot, {0, 0, 5, 7}, StretchQuality::AreaAverage);
    // Every target pixel covers part of the one source pixel, so each average is that pixel.
    for (Pixel p : big.pixels) EXPECT_EQ(p, Rgb(10, 20, 30));
}

TEST(GfxImage, AreaAverageMatchesReferenceWithinOneLevel) {
    struct Case { int sw, sh, dw, dh; };
    // The cases shrink, enlarge, and shrink one axis while enlarging the other.
    for (const Case c : {Case{7, 5, 3, 2}, Case{5, 3, 8, 7}, Case{100, 3, 7, 2}, Case{64, 48, 13, 11}, Case{3, 40, 9, 6}}) {
        // The seed is derived from the case, so each case gets its own repeatable picture.
        const Image source = RandomImage(c.sw, c.sh, static_cast<unsigned>(c.sw * 31 + c.dh));
        Image target(c.dw, c.dh);
        Stretch(target, source, {0, 0, c.dw, c.dh}, StretchQuality::AreaAverage);
        for (int y = 0; y < c.dh; ++y)
            for (int x = 0; x < c.dw; ++x)
                for (int shift : {0, 8, 16, 24}) {
                    const double expected = ReferenceAverage(source, c.dw, c.dh, x, y, shift);
                    const int got = static_cast<int>((target.At(x, y) >> shift) & 0xFF);
                    // One level of slack allows for rounding to integer channels.
                    ASSERT_LE(std::abs(got - expected), 1.0)
                        << c.sw << "x" << c.sh << "->" << c.dw << "x" << c.dh << " at " << x << "," << y;
                }
    }
}

TEST(GfxImage, NearestPicksTheCoveredSourcePixel) {
    Image row(4, 1);
    row.pixels = {Grey(0), Grey(1), Grey(2), Grey(3)};
    Image half(2, 1);
    Stretch(half, row, {0, 0, 2, 1}, StretchQuality::Nearest);
    // These are the source pixels under each target pixel's centre: 0.5 * 4 / 2 = 1 and 1.5 * 4 /
    // 2 = 3.
    EXPECT_EQ(half.pixels, (PixelVector<Pixel>{Grey(1), Grey(3)}));
    Image twice(8, 1);
    Stretch(twice, row, {0, 0, 8, 1}, StretchQuality::Nearest);
    // Doubling the width repeats each source pixel twice.
    EXPECT_EQ(twice.pixels, (PixelVector<Pixel>{Grey(0), Grey(0), Grey(1), Grey(1), Grey(2), Grey(2), Grey(3), Grey(3)}));
}

TEST(GfxImage, ClippedStretchDrawsThePartOfTheWholeThatIsVisible) {
    const Image source = RandomImage(37, 23, 7);
    for (StretchQuality quality : {StretchQuality::Nearest, StretchQuality::AreaAverage}) {
        Image whole(20, 15);
        Stretch(whole, source, {0, 0, 20, 15}, quality);
        Image clipped(12, 9, kRed);
        // Placed 5 to the left and 4 above, target (x, y) must equal pixel (x + 5, y + 4) of the
        // unclipped 20x15 result, so clipping does not shift the sampling.
        Stretch(clipped, source, {-5, -4, 20, 15}, quality);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 12; ++x) {
                const Pixel expected = (x + 5 < 20 && y + 4 < 15) ? whole.At(x + 5, y + 4) : kRed;
                ASSERT_EQ(clipped.At(x, y), expected) << x << "," << y;
            }
        Image untouched(4, 4, kRed);
        // Starts at x 4, the first column past the 4-wide image, so nothing may change.
        Stretch(untouched, source, {4, 0, 10, 10}, quality);
        for (Pixel p : untouched.pixels) EXPECT_EQ(p, kRed);
    }
}

// Window-sized storage comes from its own huge-page-aligned mapping; growing
// across the threshold, copying and freeing must move between the two kinds of
// storage without losing a pixel (AddressSanitizer checks the small side).
TEST(PixelStorage, LargeImagesAreAlignedAndBehaveAsVectors) {
    // 841 * 519 * 4 = 1,745,516 bytes, which is under 2 MiB.
    const Image window(841, 519, kButtonFace);  // 1.7 MB: one 2 MiB page
    // 2 << 20 is 2 MiB; the pixel data must start on that boundary.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(window.pixels.data()) % (std::uintptr_t{2} << 20), 0u);
    EXPECT_EQ(window.At(0, 0), kButtonFace);
    EXPECT_EQ(window.At(840, 518), kButtonFace);

    // The copy has storage of its own, so changing it leaves the original alone.
    Image copy = window;
    copy.At(840, 518) = kRed;
    EXPECT_NE(copy.pixels, window.pixels);
    copy.At(840, 518) = kButtonFace;
    EXPECT_EQ(copy.pixels, window.pixels);

    PixelVector<Pixel> grown;
    // Pushes three times kLargePixelStorage bytes' worth of pixels one at a time, so the vector
    // grows past that threshold.
    for (std::uint32_t i = 0; i < 3 * kLargePixelStorage / sizeof(Pixel); ++i) grown.push_back(i);
    // Every 4099th value is checked to show that it survived each reallocation.
    for (std::uint32_t i = 0; i < grown.size(); i += 4099) ASSERT_EQ(grown[i], i);
    grown.resize(16);
    // Once shrunk to 16 pixels, the vector must still hold its first values.
    grown.shrink_to_fit();
    EXPECT_EQ(grown.back(), 15u);
}

}  // namespace
}  // namespace tavrel::gfx

/*
 * Tests the text renderer on a Chinese caption. Widths must fall within a range for a size-12
 * face, and drawing must leave ink only inside the given box and the image. An unknown face must
 * still give a font through fallback, and malformed UTF-8 or a zero size must do no harm. Drawing
 * is checked by comparing each pixel with the kButtonFace fill the canvas started with.
 */
#include <gtest/gtest.h>

#include "platform/gfx/text.h"

namespace tavrel::gfx {
namespace {

constexpr const char* kSongTi = "\xE5\xAE\x8B\xE4\xBD\x93";              // 宋体
constexpr const char* kLockMode = "\xE5\x8A\xA0\xE5\xAF\x86\xE6\xA8\xA1\xE5\xBC\x8F";  // 加密模式

TEST(GfxText, ChineseTextMeasuresAndDrawsInsideItsBoxOnly) {
    const auto font = Font::Open(kSongTi, 12);
    ASSERT_TRUE(font);
    const int width = font->MeasureWidth(kLockMode);
    // Four characters at size 12 are expected to take 10 to 14 pixels each.
    EXPECT_GE(width, 4 * 10);
    EXPECT_LE(width, 4 * 14);
    EXPECT_GT(font->LineHeight(), 0);
    EXPECT_EQ(font->MeasureWidth(""), 0);

    constexpr Pixel kFace = kButtonFace;
    Image canvas(100, 40, kFace);
    const Rect box{10, 10, 60, 20};
    font->DrawLine(canvas, kLockMode, box, Rgb(0, 0, 0), HorizontalAlign::Center);
    int inked = 0;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            if (canvas.At(x, y) == kFace) continue;
            // Every changed pixel must lie inside the box, even with centring.
            ASSERT_TRUE(box.Contains({x, y})) << "ink outside the box at " << x << "," << y;
            ++inked;
        }
    // More than 40 changed pixels shows the text was really drawn.
    EXPECT_GT(inked, 40);
}

// How many pixels differ from the button face the canvas was filled with.
int ChangedPixels(const Image& canvas) {
    int changed = 0;
    for (Pixel pixel : canvas.pixels) changed += pixel != kButtonFace;
    return changed;
}

TEST(GfxText, DrawingClipsToATooSmallBoxAndToTheImage) {
    const auto font = Font::Open(kSongTi, 12);
    Image canvas(30, 12, kButtonFace);
    const Rect box{20, 2, 40, 6};  // wider than the image, shorter than a line
    font->DrawLine(canvas, kLockMode, box, Rgb(0, 0, 0), HorizontalAlign::Left);
    // A box reaching past all four edges of the canvas, with right alignment, must still clip to
    // the canvas.
    font->DrawLine(canvas, kLockMode, {-50, -50, 200, 200}, Rgb(0, 0, 0), HorizontalAlign::Right);
    EXPECT_GT(ChangedPixels(canvas), 0) << "a box reaching past the image still draws inside it";
    Image fresh(30, 12, kButtonFace);
    // A fresh canvas keeps the ink from the oversized box out of this count.
    font->DrawLine(fresh, kLockMode, box, Rgb(0, 0, 0), HorizontalAlign::Left);
    EXPECT_GT(ChangedPixels(fresh), 0) << "the part of the line inside the box is drawn";
    for (int y = 0; y < fresh.height; ++y)
        for (int x = 0; x < fresh.width; ++x) {
            if (fresh.At(x, y) != kButtonFace) {
                ASSERT_TRUE(box.Contains({x, y}));
            }
        }
}

TEST(GfxText, AnyFaceGivesAFontAndBadUtf8IsHarmless) {
    const auto latin = Font::Open("No Such Face Anywhere", 12);
    ASSERT_TRUE(latin);
    EXPECT_GT(latin->MeasureWidth("OK"), 0);
    EXPECT_GT(latin->MeasureWidth(kLockMode), 0) << "Chinese falls back to a face that has it";
    const auto font = Font::Open(kSongTi, 12);
    Image canvas(50, 20, kButtonFace);
    // Malformed UTF-8; only the absence of a crash is checked.
    font->DrawLine(canvas, "\xE5\xAE\xFF\xC0", {0, 0, 50, 20}, Rgb(0, 0, 0), HorizontalAlign::Left);
    // Size 0 still opens a font, and that font measures text as 0 wide.
    EXPECT_EQ(Font::Open(kSongTi, 0)->MeasureWidth(kLockMode), 0);
}

}  // namespace
}  // namespace tavrel::gfx

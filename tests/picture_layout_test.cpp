#include <gtest/gtest.h>

#include "platform/picture/layout.h"

namespace tavrel::picture {
namespace {

TEST(PictureLayout, NaturalSizeCentredOrShrunkToFit) {
    struct Case { int areaWidth, areaHeight, w, h, x, y, drawnWidth, drawnHeight; };
    const Case cases[] = {
        {800, 500, 1600, 1200, 67, 0, 666, 500},  // both too large: height decides
        {800, 500, 100, 50, 350, 225, 100, 50},   // fits: natural size, centred
        {800, 500, 800, 500, 0, 0, 800, 500},     // exactly fits
        {801, 501, 100, 50, 350, 225, 100, 50},   // odd remainders round down
        {800, 500, 1000, 100, 0, 210, 800, 80},   // only too wide: y from both halvings
        {800, 500, 100, 1000, 375, 0, 50, 500},   // only too high
        {100, 100, 300, 299, 0, 0, 100, 99},      // truncated, not rounded
        {0, 0, 10, 10, 0, 0, 0, 0},               // a minimised box
        {10, 10, 0, 0, 0, 0, 0, 0},               // no picture
    };
    for (const Case& c : cases) {
        const gfx::Rect r = LayoutShrunkToFit(c.areaWidth, c.areaHeight, c.w, c.h);
        EXPECT_EQ(r.x, c.x) << c.w << "x" << c.h << " in " << c.areaWidth << "x" << c.areaHeight;
        EXPECT_EQ(r.y, c.y) << c.w << "x" << c.h << " in " << c.areaWidth << "x" << c.areaHeight;
        EXPECT_EQ(r.width, c.drawnWidth) << c.w << "x" << c.h << " in " << c.areaWidth << "x" << c.areaHeight;
        EXPECT_EQ(r.height, c.drawnHeight) << c.w << "x" << c.h << " in " << c.areaWidth << "x" << c.areaHeight;
    }
}

}  // namespace
}  // namespace tavrel::picture

/*
 * Each axis is settled first: one that fits is centred and then limits the shrink by its own size,
 * so the scale m is never above 1.
 */
#include "platform/picture/layout.h"

#include <algorithm>

namespace tavrel::picture {

gfx::Rect LayoutShrunkToFit(int areaWidth, int areaHeight, int w, int h) {
    if (w <= 0 || h <= 0 || areaWidth <= 0 || areaHeight <= 0) return {};
    int x = 0, a = areaWidth;
    if (w <= areaWidth) {
        x = (areaWidth - w) / 2;
        a = w;
    }
    int y = 0, b = areaHeight;
    if (h <= areaHeight) {
        y = (areaHeight - h) / 2;
        b = h;
    }
    if (w <= areaWidth && h <= areaHeight) return {x, y, w, h};
    const double m = std::min(static_cast<double>(a) / w, static_cast<double>(b) / h);
    const int drawnWidth = static_cast<int>(w * m);
    const int drawnHeight = static_cast<int>(h * m);
    // Example: area 100×50, picture 200×50 gives m = min(100/200, 50/50) = 0.5, size 100×25, y =
    // (50 - 25) / 2 = 12, so {0, 12, 100, 25}.
    x += (a - drawnWidth) / 2;
    y += (b - drawnHeight) / 2;
    return {x, y, drawnWidth, drawnHeight};
}

}  // namespace tavrel::picture

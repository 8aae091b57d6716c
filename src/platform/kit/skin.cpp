/*
 * Drawing helpers shared by the kit's components, together with the kit font and the kit's single
 * hot window. Anti-aliased shapes go through Plot, which clips to the image and blends by coverage
 * with Mix. FillRounded and DrawSmoothLine only work out each pixel's coverage. MarkHot and
 * ForgetHot share one stored handle, and RegisterKitClass registers each class name once.
 */
#include "platform/kit/skin.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "platform/win/window.h"

namespace tavrel::kit {
namespace {

// Blends each of the three low bytes by a weight out of 256 and sets the top byte to 0xFF.
// Coverage 0.5 gives weight 128, so channels 0 and 255 blend to 127.
gfx::Pixel Mix(gfx::Pixel under, gfx::Pixel over, float coverage) {
    if (coverage <= 0.0f) return under;
    if (coverage >= 1.0f) return over | 0xFF000000u;
    const auto weight = static_cast<std::uint32_t>(coverage * 256.0f + 0.5f);
    gfx::Pixel out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t a = (under >> shift) & 0xFF, b = (over >> shift) & 0xFF;
        out |= ((a * (256 - weight) + b * weight) >> 8) << shift;
    }
    return out;
}

void Plot(gfx::Image& target, int x, int y, gfx::Pixel color, float coverage) {
    // Points outside the image are dropped, so shapes may extend past its edges.
    if (x < 0 || y < 0 || x >= target.width || y >= target.height) return;
    target.At(x, y) = Mix(target.At(x, y), color, coverage);
}

// How much of the pixel (x, y) lies inside a circle, by 4 x 4 samples.
float CircleCoverage(int x, int y, float cx, float cy, float r) {
    // The samples sit at the centres of a 4 by 4 grid inside the pixel, so 8 samples inside gives
    // 0.5.
    int inside = 0;
    for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
            const float dx = x + (sx + 0.5f) / 4.0f - cx, dy = y + (sy + 0.5f) / 4.0f - cy;
            if (dx * dx + dy * dy <= r * r) ++inside;
        }
    }
    return inside / 16.0f;
}

HWND& HotWindow() {
    static HWND hot = nullptr;
    return hot;
}

}  // namespace

const gfx::Font& KitFont() {
    // The font is opened on the first call and shared by every later caller.
    static const std::shared_ptr<const gfx::Font> font = gfx::Font::Open("宋体", 12);
    return *font;
}

void FillRounded(gfx::Image& target, gfx::Rect area, int radius, gfx::Pixel color) {
    // The radius is held between 0 and half the shorter side: a radius of 20 on a 75 by 23 area
    // becomes 11.
    radius = std::clamp(radius, 0, std::min(area.width, area.height) / 2);
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            // The corner circle this pixel lies in, if any.
            const int left = area.x + radius, right = area.x + area.width - radius;
            const int top = area.y + radius, bottom = area.y + area.height - radius;
            const bool inCornerColumn = x < left || x >= right;
            const bool inCornerRow = y < top || y >= bottom;
            // Pixels outside the four corner squares are filled fully.
            if (!inCornerColumn || !inCornerRow) {
                Plot(target, x, y, color, 1.0f);
                continue;
            }
            // The circle's centre is the inner corner of that corner square, so coverage falls off
            // toward the area's outer corner.
            const float cx = static_cast<float>(x < left ? left : right);
            const float cy = static_cast<float>(y < top ? top : bottom);
            Plot(target, x, y, color, CircleCoverage(x, y, cx, cy, static_cast<float>(radius)));
        }
    }
}

void DrawSmoothLine(gfx::Image& target, float x0, float y0, float x1, float y1, float width, gfx::Pixel color) {
    const float dx = x1 - x0, dy = y1 - y0;
    const float lengthSquared = dx * dx + dy * dy;
    const float half = width / 2.0f;
    // The pixel range covers the segment's bounds, widened by half the width plus one pixel for
    // the soft edge.
    const int left = static_cast<int>(std::floor(std::min(x0, x1) - half - 1));
    const int right = static_cast<int>(std::ceil(std::max(x0, x1) + half + 1));
    const int top = static_cast<int>(std::floor(std::min(y0, y1) - half - 1));
    const int bottom = static_cast<int>(std::ceil(std::max(y0, y1) + half + 1));
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            // The pixel centre is projected onto the segment and clamped, so the distance is to
            // the nearest point and the ends come out rounded. A zero-length segment draws a dot.
            float t = lengthSquared > 0 ? ((px - x0) * dx + (py - y0) * dy) / lengthSquared : 0.0f;
            t = std::clamp(t, 0.0f, 1.0f);
            const float ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
            const float distance = std::sqrt(ex * ex + ey * ey);
            // Coverage runs from 1 at a distance of half - 0.5 down to 0 at half + 0.5: with width
            // 2, a distance of 1 gives 0.5.
            Plot(target, x, y, color, std::clamp(half + 0.5f - distance, 0.0f, 1.0f));
        }
    }
}

void MarkHot(HWND hwnd) {
    HWND previous = HotWindow();
    // Repeated moves over the same window send nothing.
    if (previous == hwnd) return;
    // The new window is recorded before kHotLost is sent, so the window being told is no longer
    // the hot one.
    HotWindow() = hwnd;
    if (previous != nullptr && IsWindow(previous)) SendMessageA(previous, kHotLost, 0, 0);
}

void ForgetHot(HWND hwnd) {
    if (HotWindow() == hwnd) HotWindow() = nullptr;
}

void RegisterKitClass(const char* name, WNDPROC procedure, gfx::Pixel background, bool transparent) {
    static std::set<std::string> registered;
    // The first registration of a name wins; later calls with that name are ignored, whatever
    // procedure or background they pass.
    if (!registered.insert(name).second) return;
    RegisterWindowClass(WindowClass{name, procedure, background, transparent});
}

}  // namespace tavrel::kit

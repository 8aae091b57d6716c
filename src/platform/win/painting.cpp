// Painting: every invalid top-level window is composed whole (its background,
// then its children bottom to top) into its canvas and handed to the driver.

#include <algorithm>
#include <cstring>

#include "platform/win/display_driver.h"
#include "platform/win/window_internal.h"

namespace tavrel {
namespace {

// Clips to the canvas first, so an area reaching past the canvas edge fills only the overlap.
void FillArea(gfx::Image& canvas, gfx::Rect area, gfx::Pixel color) {
    area = Intersect(area, {0, 0, canvas.width, canvas.height});
    for (int y = area.y; y < area.y + area.height; ++y) {
        std::fill_n(canvas.Row(y) + area.x, area.width, color);
    }
}

gfx::Image* CanvasOf(HWND hwnd) {
    win::Window* top = win::Find(GetTopLevel(hwnd));
    return top ? &top->canvas : nullptr;
}

// Paints a subtree in order: the class background inside the clipped client area, then WM_PAINT so
// the procedure draws over it, then the children. Hidden or dying windows skip their whole
// subtree.
void PaintTree(HWND hwnd) {
    win::Window* window = win::Find(hwnd);
    if (window == nullptr || !window->visible || window->destroying) return;
    gfx::Image* canvas = CanvasOf(hwnd);
    if (canvas == nullptr) return;
    gfx::Rect clip;
    win::ClientInCanvas(*window, &clip);
    if (clip.Empty()) return;
    if (!window->windowClass->transparentBackground) FillArea(*canvas, clip, window->windowClass->background);
    SendMessageA(hwnd, WM_PAINT, 0, 0);
    // The procedure may destroy windows, so the record is found again and the child list is copied
    // before recursing.
    window = win::Find(hwnd);
    if (window == nullptr) return;
    std::vector<HWND> children = window->children;
    // Walking from the end of the list paints the bottom child first and the top child last, so
    // the top child shows where siblings overlap.
    for (auto it = children.rbegin(); it != children.rend(); ++it) PaintTree(*it);
}

}  // namespace

namespace win {

void Compose(Window& topLevel) {
    HWND hwnd = topLevel.handle;
    // Cleared before painting, so a WM_PAINT handler that invalidates again leaves the window
    // marked for a later composition.
    topLevel.invalid = false;
    gfx::Rect client = ClientOnScreen(topLevel);
    // A size change replaces the canvas with one filled with the class background; otherwise the
    // old pixels stay and are painted over.
    if (topLevel.canvas.width != client.width || topLevel.canvas.height != client.height) {
        topLevel.canvas = gfx::Image(client.width, client.height, topLevel.windowClass->background);
    }
    PaintTree(hwnd);
    if (Window* again = Find(hwnd); again && again->native && again->visible) {
        Display().Present(hwnd, again->canvas);
    }
}

}  // namespace win

void InvalidateWindow(HWND hwnd) {
    if (win::Window* top = win::Find(GetTopLevel(hwnd))) top->invalid = true;
}

void UpdateWindows() {
    // Copied because composing sends messages that may create or destroy top-level windows.
    std::vector<HWND> topLevels = win::GetState().topLevels;
    for (HWND handle : topLevels) {
        win::Window* window = win::Find(handle);
        if (window && window->invalid && window->visible) win::Compose(*window);
    }
}

void BeginPaint(HWND hwnd, PAINTSTRUCT& paint) {
    // Reset first, so that when the window or canvas is missing EndPaint sees an empty surface and
    // writes nothing.
    paint.surface = gfx::Image();
    win::Window* window = win::Find(hwnd);
    gfx::Image* canvas = CanvasOf(hwnd);
    if (window == nullptr || canvas == nullptr) return;
    gfx::Rect area = win::ClientInCanvas(*window, nullptr);
    paint.surface = gfx::Image(area.width, area.height, window->windowClass->background);
    // Example: a 50 x 20 child at canvas x = -10 on a 100-wide canvas gets visible x 0 and width
    // 40; canvas columns 0 to 39 land at surface columns 10 to 49, and surface columns 0 to 9 keep
    // the background.
    gfx::Rect visible = Intersect(area, {0, 0, canvas->width, canvas->height});
    for (int y = visible.y; y < visible.y + visible.height; ++y) {
        std::memcpy(paint.surface.Row(y - area.y) + (visible.x - area.x), canvas->Row(y) + visible.x,
                    sizeof(gfx::Pixel) * visible.width);
    }
}

void EndPaint(HWND hwnd, PAINTSTRUCT& paint) {
    win::Window* window = win::Find(hwnd);
    gfx::Image* canvas = CanvasOf(hwnd);
    if (window == nullptr || canvas == nullptr || paint.surface.Empty()) return;
    gfx::Rect clip;
    gfx::Rect area = win::ClientInCanvas(*window, &clip);
    // Bounding the copy by the surface's own size keeps reads inside a surface the handler
    // replaced with a smaller one.
    clip = Intersect(clip, {area.x, area.y, paint.surface.width, paint.surface.height});
    clip = Intersect(clip, {0, 0, canvas->width, canvas->height});
    for (int y = clip.y; y < clip.y + clip.height; ++y) {
        std::memcpy(canvas->Row(y) + clip.x, paint.surface.Row(y - area.y) + (clip.x - area.x),
                    sizeof(gfx::Pixel) * clip.width);
    }
}

const gfx::Image* GetWindowCanvas(HWND topLevel) {
    win::Window* window = win::Find(topLevel);
    if (window == nullptr || window->parent != nullptr) return nullptr;
    if (window->invalid) win::Compose(*window);
    return &window->canvas;
}

void ReportExposed(HWND topLevel) {
    win::Window* window = win::Find(topLevel);
    if (window == nullptr || !window->native || !window->visible) return;
    // An invalid window is recomposed, which presents it; a valid one is presented again from its
    // current canvas without any WM_PAINT.
    if (window->invalid) {
        win::Compose(*window);
    } else {
        Display().Present(topLevel, window->canvas);
    }
}

}  // namespace tavrel

/*
 * Copies a window's canvas to an X11 window straight from the canvas's memory. For returns a
 * presenter only when the window's visual matches the canvas's 32-bit layout, and creates the
 * graphics context that the destructor frees. Present puts the overlap of canvas and window with
 * XPutImage and fills the uncovered strips with the background.
 */
#include "platform/display/x11_presenter.h"

#include <X11/Xutil.h>

#include <algorithm>

namespace tavrel {

std::unique_ptr<X11Presenter> X11Presenter::For(::Display* display, ::Window window) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0) return nullptr;
    Visual* visual = attributes.visual;
    // The visual must have depth 24 or 32 and the masks 0xFF0000, 0xFF00 and 0xFF.
    if ((attributes.depth != 24 && attributes.depth != 32) || visual->red_mask != 0xFF0000 ||
        visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF) {
        return nullptr;
    }
    XGCValues values{};
    values.graphics_exposures = False;
    GC gc = XCreateGC(display, window, GCGraphicsExposures, &values);
    if (gc == nullptr) return nullptr;
    return std::unique_ptr<X11Presenter>(new X11Presenter(display, window, visual, attributes.depth, gc));
}

X11Presenter::~X11Presenter() { XFreeGC(display_, gc_); }

void X11Presenter::Present(const gfx::Image& canvas, int width, int height, gfx::Pixel background) {
    // Only the overlap is copied: an 800x600 window showing a 640x480 canvas gets 640x480 of it.
    const int shownWidth = std::min(width, canvas.width);
    const int shownHeight = std::min(height, canvas.height);
    if (shownWidth > 0 && shownHeight > 0) {
        // The image only borrows the canvas's pixels; Xlib reads them while sending.
        XImage image{};
        image.width = canvas.width;
        image.height = canvas.height;
        image.format = ZPixmap;
        image.data = const_cast<char*>(reinterpret_cast<const char*>(canvas.pixels.data()));
        image.byte_order = LSBFirst;
        image.bitmap_unit = 32;
        image.bitmap_bit_order = LSBFirst;
        image.bitmap_pad = 32;
        image.depth = depth_;
        // The row stride is the canvas width times the pixel size, so the canvas rows must be
        // packed with no padding.
        image.bytes_per_line = canvas.width * static_cast<int>(sizeof(gfx::Pixel));
        image.bits_per_pixel = 32;
        image.red_mask = visual_->red_mask;
        image.green_mask = visual_->green_mask;
        image.blue_mask = visual_->blue_mask;
        // If XInitImage refuses the layout, the method returns before the margins are filled and
        // before the flush.
        if (XInitImage(&image) == 0) return;
        XPutImage(display_, window_, gc_, &image, 0, 0, 0, 0, shownWidth, shownHeight);
    }
    if (width > shownWidth || height > shownHeight) {
        // Only the background's low three bytes are used as the colour.
        XSetForeground(display_, gc_, background & 0xFFFFFF);
        // In the 800x600 example, the right strip is x 640, 160 wide and the full 600 high. The
        // bottom strip is y 480, 640 wide and 120 high, so the two never overlap.
        if (width > shownWidth) XFillRectangle(display_, window_, gc_, shownWidth, 0, width - shownWidth, height);
        if (height > shownHeight) XFillRectangle(display_, window_, gc_, 0, shownHeight, shownWidth, height - shownHeight);
    }
    XFlush(display_);
}

}  // namespace tavrel

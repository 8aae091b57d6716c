#pragma once
// Puts a window's canvas on an X11 window straight from the canvas's memory.
// SDL's window surface would first need its own shared-memory copy of the whole
// window, written afresh (a page fault per 4 KiB) and mapped afresh by the server
// for the first frame: for the first picture on screen, that copy costs more
// than all the rest of the drawing.

#include <X11/Xlib.h>

#include <memory>

#include "platform/gfx/image.h"

namespace tavrel {

class X11Presenter {
public:
    // Nothing when the window's visual does not store pixels as the canvas does
    // (32 bits a pixel, red, green and blue in the low three bytes): SDL converts
    // for such windows.
    static std::unique_ptr<X11Presenter> For(::Display* display, ::Window window);
    ~X11Presenter();
    X11Presenter(const X11Presenter&) = delete;
    X11Presenter& operator=(const X11Presenter&) = delete;

    // The canvas at the window's top left; what the canvas does not cover of a
    // window of width × height is filled with the background.
    void Present(const gfx::Image& canvas, int width, int height, gfx::Pixel background);

private:
    X11Presenter(::Display* display, ::Window window, Visual* visual, int depth, GC gc)
        : display_(display), window_(window), visual_(visual), depth_(depth), gc_(gc) {}

    ::Display* display_;
    ::Window window_;
    Visual* visual_;
    int depth_;
    GC gc_;
};

}  // namespace tavrel

#pragma once
// How a modal box presents itself to an X11 desktop. Set before the window is
// mapped: window managers read these when they take a window over.

#include <X11/Xlib.h>

namespace tavrel {

// Announces the window as a dialog (_NET_WM_WINDOW_TYPE_DIALOG) of fixed size
// (min = max size hints; _MOTIF_WM_HINTS asks for no minimise, maximise or
// resize, which window managers may or may not honour).
void AnnounceX11Dialog(::Display* display, ::Window window, int width, int height);

// The frame the window manager will put around the window, in pixels per side.
struct X11FrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
};

// Asks the window manager, before the window is mapped, how large its frame will
// be (_NET_REQUEST_FRAME_EXTENTS) and waits a moment for the answer. All zero
// without a window manager that answers: then the window has no frame.
X11FrameExtents RequestX11FrameExtents(::Display* display, ::Window window);

}  // namespace tavrel

#pragma once
// How a modal box presents itself to an X11 desktop. Set before the window is
// mapped: window managers read these only when they take a window over.

#include <X11/Xlib.h>

namespace tavrel {

// Announces the window as a dialog (_NET_WM_WINDOW_TYPE_DIALOG) of fixed size
// (min = max size hints, no minimise, maximise or resize through _MOTIF_WM_HINTS)
// placed by its centre: the window manager puts the centre of its own frame where
// the centre of the window would be, so the box stays centred whatever the size
// of that frame.
void AnnounceX11Dialog(::Display* display, ::Window window, int width, int height);

}  // namespace tavrel

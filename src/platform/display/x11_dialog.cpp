#include "platform/display/x11_dialog.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace tavrel {
namespace {

// The _MOTIF_WM_HINTS property: flags, functions, decorations, input mode, status.
constexpr long kMotifHintsFunctions = 1L << 0;
constexpr long kMotifHintsDecorations = 1L << 1;
constexpr long kMotifFunctionMove = 1L << 2;
constexpr long kMotifFunctionClose = 1L << 5;
constexpr long kMotifDecorationBorder = 1L << 1;
constexpr long kMotifDecorationTitle = 1L << 3;
constexpr long kMotifDecorationMenu = 1L << 4;

void SetAtomProperty(::Display* display, ::Window window, const char* name, const char* value) {
    Atom property = XInternAtom(display, name, False);
    Atom atom = XInternAtom(display, value, False);
    XChangeProperty(display, window, property, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&atom), 1);
}

}  // namespace

void AnnounceX11Dialog(::Display* display, ::Window window, int width, int height) {
    SetAtomProperty(display, window, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG");

    XSizeHints* hints = XAllocSizeHints();
    if (hints != nullptr) {
        long supplied = 0;
        XGetWMNormalHints(display, window, hints, &supplied);  // keep the position SDL gave
        hints->min_width = hints->max_width = width;
        hints->min_height = hints->max_height = height;
        hints->win_gravity = CenterGravity;
        hints->flags |= PMinSize | PMaxSize | PWinGravity;
        XSetWMNormalHints(display, window, hints);
        XFree(hints);
    }

    long motif[5] = {kMotifHintsFunctions | kMotifHintsDecorations, kMotifFunctionMove | kMotifFunctionClose,
                     kMotifDecorationBorder | kMotifDecorationTitle | kMotifDecorationMenu, 0, 0};
    Atom motifHints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, window, motifHints, motifHints, 32, PropModeReplace, reinterpret_cast<unsigned char*>(motif),
                    5);
    XFlush(display);
}

}  // namespace tavrel

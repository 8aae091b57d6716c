/*
 * Makes an X11 window present itself as a fixed-size dialog, and learns its frame size before the
 * window is mapped. AnnounceX11Dialog writes the window type, the size hints and the Motif hints,
 * then flushes. RequestX11FrameExtents asks the window manager through the root window, then polls
 * the window's _NET_FRAME_EXTENTS until an answer or a timeout.
 */
#include "platform/display/x11_dialog.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include "platform/display/x11_window_manager.h"

namespace tavrel {
namespace {

// The _MOTIF_WM_HINTS property: flags, functions, decorations, input mode, status.
constexpr long kMotifHintsFunctions = 1L << 0;
// The first hints word marks which later words count: here the functions and decorations words.
constexpr long kMotifHintsDecorations = 1L << 1;
// Only move and close are allowed as functions, so resizing, minimising and maximising are left
// out.
constexpr long kMotifFunctionMove = 1L << 2;
constexpr long kMotifFunctionClose = 1L << 5;
// The decorations asked for are a border, a title bar and the window menu.
constexpr long kMotifDecorationBorder = 1L << 1;
constexpr long kMotifDecorationTitle = 1L << 3;
constexpr long kMotifDecorationMenu = 1L << 4;

// A window manager answers within a few round trips; one that has not answered
// by then is not waited for (the box is then placed as if it had no frame).
constexpr int kExtentsWaitMs = 300;
// Polling every 5 ms for up to 300 ms reads the property at most 60 times.
constexpr int kExtentsPollMs = 5;

void SetAtomProperty(::Display* display, ::Window window, const char* name, const char* value) {
    Atom property = XInternAtom(display, name, False);
    Atom atom = XInternAtom(display, value, False);
    // This writes one 32-bit atom and replaces any window type set before.
    XChangeProperty(display, window, property, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&atom), 1);
}

bool ReadFrameExtents(::Display* display, ::Window window, Atom extents, X11FrameExtents& out) {
    // The four values come in the order left, right, top, bottom, the same order as the struct's
    // fields. Fewer than four means no answer yet.
    const std::vector<long> sides = ReadX11Property32(display, window, extents, XA_CARDINAL, 4);
    if (sides.size() != 4) return false;
    out = {static_cast<int>(sides[0]), static_cast<int>(sides[1]), static_cast<int>(sides[2]),
           static_cast<int>(sides[3])};
    return true;
}

}  // namespace

void AnnounceX11Dialog(::Display* display, ::Window window, int width, int height) {
    SetAtomProperty(display, window, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG");

    if (XSizeHints* hints = XAllocSizeHints()) {
        long supplied = 0;
        // The hints already set are read first so their flags survive the rewrite. The call's
        // result is not checked.
        XGetWMNormalHints(display, window, hints, &supplied);  // keeps the position hint
        hints->min_width = hints->max_width = width;
        hints->min_height = hints->max_height = height;
        hints->flags |= PMinSize | PMaxSize;
        XSetWMNormalHints(display, window, hints);
        XFree(hints);
    }

    // The five longs are flags, functions, decorations, input mode and status. The last two are
    // left zero.
    long motif[5] = {kMotifHintsFunctions | kMotifHintsDecorations, kMotifFunctionMove | kMotifFunctionClose,
                     kMotifDecorationBorder | kMotifDecorationTitle | kMotifDecorationMenu, 0, 0};
    Atom motifHints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, window, motifHints, motifHints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(motif), 5);
    // This flush sends the properties to the server before the caller maps the window.
    XFlush(display);
}

X11FrameExtents RequestX11FrameExtents(::Display* display, ::Window window) {
    X11FrameExtents extents;
    ::Window root = DefaultRootWindow(display);
    // With only-if-exists, the atom is None when nobody has made it yet. X11RootSupports then
    // returns false.
    Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", True);
    Atom answer = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    // Without support, the extents stay at all zeros.
    if (!X11RootSupports(display, root, request)) return extents;

    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = request;
    message.xclient.format = 32;
    // The message goes to the root window with the substructure masks, where a window manager
    // listens.
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
    XFlush(display);
    // Polled rather than waited for as an event: the events belong to SDL's queue.
    for (int waited = 0; waited < kExtentsWaitMs; waited += kExtentsPollMs) {
        // The property stays absent until the window manager answers, so each failed read just
        // waits one more step.
        if (ReadFrameExtents(display, window, answer, extents)) return extents;
        ::usleep(kExtentsPollMs * 1000);
    }
    return {};
}

}  // namespace tavrel

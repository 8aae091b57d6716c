#include "platform/display/x11_window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace tavrel {
namespace {

constexpr long kMoveResizeMove = 8;          // _NET_WM_MOVERESIZE_MOVE
constexpr long kSourceNormalApplication = 1;  // the request comes from an application

// A request on a window that has gone meanwhile (a drop source that quit before our
// answer reached it, a window destroyed while a message to it was on its way) fails
// later, asynchronously. Xlib's default answer to any failed request is to end the
// process, which would take the user's windows down over a harmless race: report it
// and go on. (A lost connection still ends the program, through the I/O handler.)
int ReportFailedXRequest(::Display* display, XErrorEvent* event) {
    char text[256] = {};
    XGetErrorText(display, event->error_code, text, sizeof text);
    std::fprintf(stderr, "tavrel: an X request (%d) failed: %s\n", event->request_code, text);
    return 0;
}

// The X server has gone (it ended, or the connection broke). Xlib's own answer is
// exit(), whose clean-up shuts SDL down over the dead connection, and that waits for
// a reply forever. Nothing can be shown any more: say so and end as a fault ends.
int EndOnLostDisplay(::Display*) {
    static constexpr char kLine[] = "tavrel: the connection to the display was lost.\n";
    [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, kLine, sizeof kLine - 1);
    ::_exit(-1);
}

}  // namespace

std::vector<long> ReadX11Property32(::Display* display, ::Window window, Atom property, Atom type, long maxValues) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display, window, property, 0, maxValues, False, type, &actualType, &format, &count,
                           &remaining, &data) != Success ||
        data == nullptr) {
        return values;
    }
    if (actualType == type && format == 32) {
        // Format-32 properties come back as longs.
        const long* longs = reinterpret_cast<const long*>(data);
        values.assign(longs, longs + count);
    }
    XFree(data);
    return values;
}

bool X11RootSupports(::Display* display, ::Window root, Atom wanted) {
    Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
    if (supported == None || wanted == None) return false;
    const std::vector<long> atoms = ReadX11Property32(display, root, supported, XA_ATOM, 4096);
    return std::find(atoms.begin(), atoms.end(), static_cast<long>(wanted)) != atoms.end();
}

void SetX11LegacyTitle(::Display* display, ::Window window, const std::string& utf8) {
    std::string title = utf8;
    char* list[] = {title.data()};
    XTextProperty property{};
    if (Xutf8TextListToTextProperty(display, list, 1, XStdICCTextStyle, &property) == Success) {
        XSetWMName(display, window, &property);
        XFree(property.value);
    } else {
        if (property.value != nullptr) XFree(property.value);
        Atom utf8String = XInternAtom(display, "UTF8_STRING", False);
        XChangeProperty(display, window, XA_WM_NAME, utf8String, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
    }
    XFlush(display);
}

bool BeginX11WindowManagerMove(::Display* display, ::Window window, gfx::Point pointer) {
    ::Window root = DefaultRootWindow(display);
    Atom moveResize = XInternAtom(display, "_NET_WM_MOVERESIZE", False);
    if (!X11RootSupports(display, root, moveResize)) return false;
    // The window manager grabs the pointer for the move: ours would stand in its way.
    XUngrabPointer(display, CurrentTime);
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = moveResize;
    message.xclient.format = 32;
    message.xclient.data.l[0] = pointer.x;
    message.xclient.data.l[1] = pointer.y;
    message.xclient.data.l[2] = kMoveResizeMove;
    message.xclient.data.l[3] = Button1;
    message.xclient.data.l[4] = kSourceNormalApplication;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
    XFlush(display);
    return true;
}

bool SendX11LeftRelease(::Display* display, ::Window window, gfx::Point pointer, gfx::Point clientOrigin) {
    XEvent release{};
    release.xbutton.type = ButtonRelease;
    release.xbutton.display = display;
    release.xbutton.window = window;
    release.xbutton.root = DefaultRootWindow(display);
    release.xbutton.subwindow = None;
    release.xbutton.time = CurrentTime;
    release.xbutton.x = pointer.x - clientOrigin.x;
    release.xbutton.y = pointer.y - clientOrigin.y;
    release.xbutton.x_root = pointer.x;
    release.xbutton.y_root = pointer.y;
    release.xbutton.state = Button1Mask;
    release.xbutton.button = Button1;
    release.xbutton.same_screen = True;
    // No event mask: the event goes to the window's creator alone.
    const bool sent = XSendEvent(display, window, False, 0, &release) != 0;
    XFlush(display);
    return sent;
}

bool QueryX11Pointer(::Display* display, gfx::Point& screen, bool& leftDown) {
    ::Window root = DefaultRootWindow(display), rootChild = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display, root, &rootChild, &child, &rootX, &rootY, &winX, &winY, &mask)) return false;
    screen = {rootX, rootY};
    leftDown = (mask & Button1Mask) != 0;
    return true;
}

void InstallX11ErrorHandlers() {
    XSetErrorHandler(ReportFailedXRequest);
    XSetIOErrorHandler(EndOnLostDisplay);
}

}  // namespace tavrel

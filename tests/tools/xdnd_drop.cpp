// A small XDND drag source for the end-to-end tests: drops files on a window the
// way a file manager does, as a text/uri-list of file:// URIs.
//
//   xdnd_drop <window-id> <file>...      (window id decimal or 0x hex)
//
// Takes the XdndSelection, sends XdndEnter, XdndPosition at the window's centre
// with XdndActionCopy, waits for an accepting XdndStatus, sends XdndDrop, answers
// the selection request with the URIs and waits for XdndFinished.
// Exit code 0 when the target finished the drop, 1 on any failure or time-out.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits.h>
#include <string>

namespace {

// The highest XDND version spoken here; the exchange uses the lower of this and the target's.
constexpr long kXdndVersion = 5;
// The whole wait allowed to each Pump call, not to each event.
constexpr auto kTimeout = std::chrono::seconds(10);

struct Atoms {
    Atom aware, selection, enter, position, status, leave, drop, finished, actionCopy, uriList;
    explicit Atoms(Display* display) {
        auto get = [display](const char* name) { return XInternAtom(display, name, False); };
        aware = get("XdndAware");
        selection = get("XdndSelection");
        enter = get("XdndEnter");
        position = get("XdndPosition");
        status = get("XdndStatus");
        leave = get("XdndLeave");
        drop = get("XdndDrop");
        finished = get("XdndFinished");
        actionCopy = get("XdndActionCopy");
        uriList = get("text/uri-list");
    }
};

// file:// and the absolute path with every byte but unreserved ones and "/" escaped.
std::string FileUri(const std::string& path) {
    std::string absolute = path;
    if (absolute.empty() || absolute[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd) != nullptr) absolute = std::string(cwd) + "/" + path;
    }
    std::string uri = "file://";
    const char* hex = "0123456789ABCDEF";
    for (unsigned char c : absolute) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~' || c == '/') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            // High nibble then low nibble: the byte 0xE9 becomes %E9 and a space becomes %20.
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

// The version of XdndAware on the window, or 0 when it is not a drop target.
long AwareVersion(Display* display, Window window, const Atoms& atoms) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long version = 0;
    // Asks for one 32-bit item; the type, count and format checks reject a property of another
    // shape, leaving 0.
    if (XGetWindowProperty(display, window, atoms.aware, 0, 1, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && count == 1 && format == 32) {
        version = *reinterpret_cast<long*>(data);
    }
    // The property data is freed whether or not it passed the checks.
    if (data != nullptr) XFree(data);
    return version;
}

// Sends a format-32 client message carrying five longs; the flush makes it go out at once, since
// the caller then waits for a reply.
void Send(Display* display, Window target, Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
}

// Handles events until done() says so; false on time-out.
bool Pump(Display* display, const std::function<bool(XEvent&)>& handle) {
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // Queued events are drained before polling, because Xlib may already have read them off
        // the socket and poll would then not wake for them.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (handle(event)) return true;
        }
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        // Wakes on new data, or after 50 ms at most, to check the deadline again.
        poll(&fd, 1, 50);
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: xdnd_drop <window-id> <file>...\n", stderr);
        return 1;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("xdnd_drop: no display\n", stderr);
        return 1;
    }
    const Atoms atoms(display);
    // Base 0 accepts both decimal and 0x-prefixed hex ids.
    const Window target = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    const long version = AwareVersion(display, target, atoms);
    // Targets below version 3 are refused.
    if (version < 3) {
        std::fprintf(stderr, "xdnd_drop: window 0x%lx is not an XDND target\n", target);
        return 1;
    }
    // A target aware at version 4 is spoken to at 4; one at 5 or higher is spoken to at 5.
    const long used = version < kXdndVersion ? version : kXdndVersion;

    std::string uris;
    // Each URI ends with CR LF, as text/uri-list lines do.
    for (int i = 2; i < argc; ++i) uris += FileUri(argv[i]) + "\r\n";

    const Window root = DefaultRootWindow(display);
    // A 1×1 window that is never mapped serves only as the source's identity and as the selection
    // owner.
    const Window source = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, source, PropertyChangeMask);
    // The selection is owned before XdndEnter, so the target's conversion request comes to this
    // window.
    XSetSelectionOwner(display, atoms.selection, source, CurrentTime);

    XWindowAttributes attributes{};
    XGetWindowAttributes(display, target, &attributes);
    int x = 0, y = 0;
    Window child = None;
    // XdndPosition carries root coordinates, so the centre of the target is translated to the
    // root.
    XTranslateCoordinates(display, target, root, attributes.width / 2, attributes.height / 2, &x, &y, &child);

    // The version goes in the top byte of l1; bit 0 stays clear because the only type,
    // text/uri-list, fits inline in l2.
    Send(display, target, atoms.enter, static_cast<long>(source), used << 24, static_cast<long>(atoms.uriList), 0, 0);
    // The position is packed as x in the high 16 bits and y in the low 16 bits; l4 names the
    // action asked for.
    Send(display, target, atoms.position, static_cast<long>(source), 0, (static_cast<long>(x) << 16) | y, CurrentTime,
         static_cast<long>(atoms.actionCopy));

    bool accepted = false;
    const bool answered = Pump(display, [&](XEvent& event) {
        if (event.type != ClientMessage || event.xclient.message_type != atoms.status) return false;
        // Bit 0 of l1 in XdndStatus tells whether the target accepts.
        accepted = (event.xclient.data.l[1] & 1) != 0;
        return true;
    });
    if (!answered || !accepted) {
        std::fputs(answered ? "xdnd_drop: the target refused the drop\n" : "xdnd_drop: no XdndStatus\n", stderr);
        // XdndLeave ends the drag at the target before giving up.
        Send(display, target, atoms.leave, static_cast<long>(source), 0, 0, 0, 0);
        return 1;
    }

    Send(display, target, atoms.drop, static_cast<long>(source), 0, CurrentTime, 0, 0);
    const bool finished = Pump(display, [&](XEvent& event) {
        if (event.type == SelectionRequest) {
            XSelectionRequestEvent& request = event.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.display = display;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            // A None property in the reply tells the requestor the conversion was refused; it
            // stays None for other selections or targets.
            reply.xselection.property = None;
            if (request.selection == atoms.selection && request.target == atoms.uriList) {
                // A requestor that names no property gets the data under the target atom instead.
                const Atom property = request.property != None ? request.property : request.target;
                XChangeProperty(display, request.requestor, property, request.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(uris.data()), static_cast<int>(uris.size()));
                reply.xselection.property = property;
            }
            XSendEvent(display, request.requestor, False, NoEventMask, &reply);
            XFlush(display);
            // Answering a request does not end the wait; only XdndFinished does.
            return false;
        }
        return event.type == ClientMessage && event.xclient.message_type == atoms.finished;
    });
    // Destroying the source window also ends its ownership of XdndSelection.
    XDestroyWindow(display, source);
    XCloseDisplay(display);
    if (!finished) {
        std::fputs("xdnd_drop: no XdndFinished\n", stderr);
        return 1;
    }
    return 0;
}

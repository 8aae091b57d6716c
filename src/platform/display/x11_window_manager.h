#pragma once
// Where SDL's X11 code falls short of what the program needs from an X11 desktop:
// the legacy title, a move handed to the window manager, the pointer as the server
// sees it, and Xlib's answers to failed requests and a lost connection.

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "platform/gfx/image.h"

namespace tavrel {

// The values of a format-32 property of the given type (atoms, cardinals), at most
// maxValues of them; empty when the window has no such property.
std::vector<long> ReadX11Property32(::Display* display, ::Window window, Atom property, Atom type, long maxValues);

// Whether the window manager lists the atom in the root window's _NET_SUPPORTED.
// False without a window manager.
bool X11RootSupports(::Display* display, ::Window root, Atom wanted);

// SDL writes the older WM_NAME title as STRING (Latin-1) yet with the title's
// UTF-8 bytes, so tools that read WM_NAME show Chinese titles garbled. Rewrites it
// as the X text conventions want it (STRING when Latin-1 suffices, else
// COMPOUND_TEXT), or as UTF8_STRING where the C library's locale cannot convert it.
void SetX11LegacyTitle(::Display* display, ::Window window, const std::string& utf8);

// Hands a move of the window with the held left button to the window manager
// (_NET_WM_MOVERESIZE from the pointer's place on the screen). False when no
// window manager that supports it runs: the caller then moves the window itself.
bool BeginX11WindowManagerMove(::Display* display, ::Window window, gfx::Point pointer);

// Sends the window a release of the left button at the pointer, as if it had
// happened, to its creator alone. The window manager keeps the release that ends
// its move to itself; this one lets the toolkit's button state follow the real
// one. clientOrigin is the window's client area on the screen. True when sent.
bool SendX11LeftRelease(::Display* display, ::Window window, gfx::Point pointer, gfx::Point clientOrigin);

// The pointer's place on the screen and the left button's state, asked of the
// server itself. False when the pointer is on another screen.
bool QueryX11Pointer(::Display* display, gfx::Point& screen, bool& leftDown);

// Installs Xlib's handlers for the whole process: a failed request is reported on
// standard error and the program goes on; a lost connection ends the program at
// once with exit code 255. Call before the first connection is opened.
void InstallX11ErrorHandlers();

}  // namespace tavrel

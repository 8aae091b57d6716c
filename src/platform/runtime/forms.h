#pragma once
// Windows loaded from the stored layouts: loading, destroying, the message loop,
// properties by number, events bound to the program's handlers.
//
// Events of a window: 0 created, 3 moved, 4 size changed (every WM_SIZE after the
// load, minimising, maximising and restoring included). Events of components are
// the kinds' own (the kit: 0 click, 1 mouse move). A layout binds an event to a
// handler by name ("on 4 OnViewerSizeChanged"); the program registers its
// handlers by those names before it loads a window. An event whose handler name
// nobody registered reaches nobody.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/layout.h"
#include "platform/runtime/window_ref.h"
#include "platform/win/types.h"

namespace tavrel {

struct EventArgs {
    std::int32_t first = 0;
    std::int32_t second = 0;
};

void RtRegisterEventHandler(const std::string& name, void (*handler)());
void RtRegisterEventHandler(const std::string& name, void (*handler)(std::int32_t, std::int32_t));
// Raised by the run time and by components.
void RaiseLayoutEvent(WindowRef ref, int event, const EventArgs& args);

// ---- Layouts ------------------------------------------------------------------

// Reads every embedded resources/*.layout. False with a message naming the file
// and line when one cannot be read or names a component kind nobody registered.
bool ReadStoredLayouts(std::string& error);
// Adds or replaces the layout of its window number (tests add their own).
bool InstallLayout(std::string_view text, std::string& error);
const WindowLayout* FindLayout(int windowNumber);

// ---- Loading and destroying -------------------------------------------------------

// Loads a window: creates it and its components hidden from its layout (no event
// meanwhile), raises created (0), then moved (3) and size changed (4) while the
// window exists, then shows it where its layout places it (centred: on the screen)
// when the layout makes it visible. Everything happens inside the call. True when
// the window was loaded (also when it was loaded already); false when it has no
// layout or cannot be created. A modal load returns when the window is gone, the
// program's other windows taking no input meanwhile. Owners are not kept.
bool RtLoadWindow(WindowRef window, std::optional<WindowRef> owner = std::nullopt, bool modal = false);
// The same without owner, not modal; a window that cannot be created is a run-time
// fault.
void RtLoadStartupWindow(WindowRef window);
// Without now (or false): marks the window and posts the request; the message loop
// destroys it. With now: destroys it inside the call.
void RtDestroyWindow(WindowRef window, bool now = false);
// Runs the loop until the quit message; returns at once when no window exists.
// The quit message comes when the last window has been destroyed.
void RtMessageLoop();
bool IsWindowLoaded(WindowRef window);

// ---- Properties and handles ----------------------------------------------------------

// Numbers: 0 left, 1 top, 2 width, 3 height (of a window: its outer rectangle; of a
// component: in the window's client area; widths and heights written are clamped
// to 0...32627), 8 caption of a window (its window text); the rest are the
// component kinds' (8 caption or text of the kit, 10 picture of the picture box).
PropertyValue RtReadProperty(WindowRef ref, int number);
void RtWriteProperty(WindowRef ref, int number, const PropertyValue& value);
// The client rectangle's width and height; 0 while the window is minimised.
std::int32_t RtGetClientWidth(WindowRef ref);
std::int32_t RtGetClientHeight(WindowRef ref);
HWND RtGetWindowHandle(WindowRef ref);  // nullptr when not loaded
LRESULT RtSendMessage(WindowRef ref, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tavrel

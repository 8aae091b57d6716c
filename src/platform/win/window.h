#pragma once
// Our window manager: window classes, windows and child windows, procedures,
// properties, messages, painting, mouse input and the default procedure.
//
// The semantics live here; a display driver (platform/display) only mirrors
// top-level windows on a real or pretend screen and reports input back through
// platform/win/input.h. Everything runs on the one user-interface thread, except
// PostMessageA, which any thread may call.
//
// Geometry: a top-level window's rectangle is its outer rectangle on the screen
// (frame included); a child window's rectangle is relative to its parent's client
// area. Each top-level window owns one 32-bit canvas of its client size; the
// window and its children paint into it, children in z-order on top of their
// parent. Children are kept in z-order, the first one on top: it paints last and
// takes the mouse where siblings overlap.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/image.h"
#include "platform/text/text.h"
#include "platform/win/types.h"

namespace tavrel {

// ---- Classes and windows ----------------------------------------------------

struct WindowClass {
    std::string name;
    WNDPROC procedure = nullptr;
    // Filled before every WM_PAINT of the class's windows, unless transparent.
    gfx::Pixel background = gfx::kButtonFace;
    bool transparentBackground = false;
};
// Registers or replaces a class by name.
void RegisterWindowClass(const WindowClass& windowClass);

// Creates a window of a registered class. With a parent (WS_CHILD) the window is
// added on top of its siblings' z-order; see AddChildAtBottom for layouts. x, y,
// width and height are the outer rectangle. The new window receives WM_CREATE
// (returning -1 fails the creation) and then WM_SIZE and WM_MOVE. Top-level
// windows get a native window from the display driver; a driver refusal fails the
// creation. Gives nullptr on failure. Windows are created hidden unless the style
// has WS_VISIBLE.
HWND CreateWindowExA(LONG_PTR exStyle, const std::string& className, const Text& title, LONG_PTR style, int x,
                     int y, int width, int height, HWND parent);
// Destroys the window and its children: WM_DESTROY (parent first, then children),
// then WM_NCDESTROY, then the handle is invalid. When the last top-level window
// goes and the message loop has been entered (see MarkMessageLoopEntered), posts
// the quit message with code 0. Destroying a window that is being destroyed does
// nothing.
bool DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);

// Moves a child to the bottom of its siblings' z-order (layouts create their
// components in stored order, first on top, by creating each at the bottom).
void SetWindowZOrderBottom(HWND child);

HWND GetParent(HWND hwnd);
std::vector<HWND> GetChildren(HWND hwnd);      // z-order, top first
std::vector<HWND> GetTopLevelWindows();        // creation order
HWND GetTopLevel(HWND hwnd);                   // the window itself when it is top-level

// ---- Long values, procedures and properties ---------------------------------

// GWL_WNDPROC, GWL_STYLE, GWL_EXSTYLE, GWL_USERDATA. SetWindowLongA gives back the
// previous value. Changing GWL_WNDPROC takes effect with the next message.
LONG_PTR GetWindowLongA(HWND hwnd, int index);
LONG_PTR SetWindowLongA(HWND hwnd, int index, LONG_PTR value);
// Calls the procedure with the four values and gives back its result (0 for a
// null procedure).
LRESULT CallWindowProcA(WNDPROC procedure, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(LONG_PTR procedure, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Named properties; names compare case-insensitively (ASCII).
bool SetPropA(HWND hwnd, const char* name, HANDLE value);
bool SetPropA(HWND hwnd, const char* name, LONG_PTR value);
HANDLE GetPropA(HWND hwnd, const char* name);     // nullptr when absent
HANDLE RemovePropA(HWND hwnd, const char* name);  // gives back the removed value

// ---- Messages ----------------------------------------------------------------

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Calls the window's current procedure at once; 0 for an invalid window.
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Queues a message for the user-interface thread and wakes its loop. Any thread.
bool PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Takes the next message, waiting for input from the display while there is
// none; WM_PAINT is made when nothing else is queued and a window needs painting.
// False for WM_QUIT (its code in msg.wParam).
bool GetMessageA(MSG& msg);
// Like GetMessageA without waiting: false when nothing is there.
bool PeekMessageA(MSG& msg);
LRESULT DispatchMessageA(const MSG& msg);
// Tells the manager that the program's message loop runs, so that destroying the
// last top-level window posts the quit message.
void MarkMessageLoopEntered();

// The default procedure: WM_CLOSE destroys the window; WM_NCLBUTTONDOWN with
// HTCAPTION on a top-level window starts the system move, which makes the window
// follow the pointer while the left button is held and returns when it is released
// (at once when it is not held); WM_SETTEXT / WM_GETTEXT keep the window text;
// WM_PAINT validates. Everything else gives 0.
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Geometry and state --------------------------------------------------------

bool SetWindowTextA(HWND hwnd, const Text& text);
Text GetWindowTextA(HWND hwnd);

// Moves and sizes by the outer rectangle; sends WM_MOVE / WM_SIZE when they change.
bool MoveWindow(HWND hwnd, int x, int y, int width, int height);
bool GetWindowRect(HWND hwnd, RECT& rect);  // screen coordinates for top-level windows
// The client rectangle, (0, 0, width, height); 0 x 0 while the window is minimised.
bool GetClientRect(HWND hwnd, RECT& rect);
// Top-level windows: SW_HIDE, SW_SHOW, SW_SHOWNORMAL, SW_MINIMIZE, SW_SHOWMINIMIZED,
// SW_SHOWMAXIMIZED, SW_RESTORE. Minimising, maximising and restoring send WM_SIZE
// with SIZE_MINIMIZED / SIZE_MAXIMIZED / SIZE_RESTORED. Children: hide or show.
bool ShowWindow(HWND hwnd, int command);
bool IsWindowVisible(HWND hwnd);
bool IsIconic(HWND hwnd);
bool IsZoomed(HWND hwnd);
// A disabled window (or a child of one) takes no mouse input and no close request.
bool EnableWindow(HWND hwnd, bool enable);
bool IsWindowEnabled(HWND hwnd);

// The frame our manager gives a window of this style: how far the client area
// lies inside the outer rectangle on each side.
struct FrameInsets {
    int left = 0, top = 0, right = 0, bottom = 0;
};
FrameInsets FrameInsetsForStyle(LONG_PTR style);

int GetSystemMetrics(int index);  // SM_CXSCREEN, SM_CYSCREEN from the display driver
// Bits per pixel of the display (for the stretch quality).
int GetDisplayBitsPerPixel();

// ---- Painting -------------------------------------------------------------------

// Marks the window (and so its whole top-level window) for repainting.
void InvalidateWindow(HWND hwnd);
// Paints every invalid top-level window now and presents it.
void UpdateWindows();

// What a WM_PAINT handler draws into: a picture of the window's client size, laid
// over the canvas where the window lies when EndPaint is called (clipped to its
// parent). It starts with what is behind the window (the class background filled
// unless transparent).
struct PAINTSTRUCT {
    gfx::Image surface;
};
void BeginPaint(HWND hwnd, PAINTSTRUCT& paint);
void EndPaint(HWND hwnd, PAINTSTRUCT& paint);

// The composed client-area canvas of a top-level window (tests save it as PNG).
const gfx::Image* GetWindowCanvas(HWND topLevel);

// ---- Mouse ---------------------------------------------------------------------

// While a window holds the capture, mouse messages of its top-level window go to
// it, wherever the pointer is.
HWND SetCapture(HWND hwnd);  // gives back the previous holder
bool ReleaseCapture();
HWND GetCapture();
// Where the pointer is on the screen and whether the left button is held, as the
// display last reported it.
POINT GetCursorPos();
bool IsLeftButtonDown();

// ---- Per-window data of the layers above ------------------------------------------

// A layer above the manager keeps its own data on a window (a component's object,
// a skinned frame's record of the window it skins) in the window record, one slot
// per type: the data goes with the window, after WM_NCDESTROY, so nobody keeps a
// table keyed by handles that may be gone.
using WindowExtraKey = const void*;
template <typename Extra>
inline constexpr char kWindowExtraKey = 0;  // its address tells one type's slot from another's

// The slot's value, or nullptr when it is empty or the window does not exist.
void* FindWindowExtra(HWND hwnd, WindowExtraKey key);
// Fills the slot (replacing what it held); false when the window does not exist.
bool SetWindowExtra(HWND hwnd, WindowExtraKey key, std::shared_ptr<void> value);
void RemoveWindowExtra(HWND hwnd, WindowExtraKey key);

template <typename Extra>
Extra* FindWindowExtra(HWND hwnd) {
    return static_cast<Extra*>(FindWindowExtra(hwnd, &kWindowExtraKey<Extra>));
}
template <typename Extra>
bool SetWindowExtra(HWND hwnd, Extra value) {
    return SetWindowExtra(hwnd, &kWindowExtraKey<Extra>, std::make_shared<Extra>(std::move(value)));
}
template <typename Extra>
void RemoveWindowExtra(HWND hwnd) {
    RemoveWindowExtra(hwnd, &kWindowExtraKey<Extra>);
}

// ---- Dropped files ---------------------------------------------------------------

// Called for every drop of files on a top-level window whose extended style has
// WS_EX_ACCEPTFILES, with the names in the order of the drop as native UTF-8 paths.
// Drops on other windows are ignored. The dropped-file message and its handle are
// built by whoever installs the hook.
using FileDropHandler = void (*)(HWND window, const std::vector<std::string>& utf8Paths);
void SetFileDropHandler(FileDropHandler handler);

}  // namespace tavrel

// Mouse, keys, close requests and drops reported by the display driver.

#include "platform/win/input.h"

#include "platform/win/window_internal.h"

namespace tavrel {
namespace {

// The client origin of any window on the screen.
gfx::Point ClientOriginOnScreen(HWND hwnd) {
    // The top-level window's client rectangle on the screen, plus the window's client area inside
    // the top-level canvas. A client at (100,50) and an area at (10,20) give (110,70). An unknown
    // handle gives (0,0).
    win::Window* top = win::Find(GetTopLevel(hwnd));
    win::Window* window = win::Find(hwnd);
    if (top == nullptr || window == nullptr) return {};
    gfx::Rect client = win::ClientOnScreen(*top);
    gfx::Rect area = win::ClientInCanvas(*window, nullptr);
    return {client.x + area.x, client.y + area.y};
}

// Tracks the pointer; gives the window that takes the mouse now, or nullptr.
HWND MouseTarget(HWND topLevel, int clientX, int clientY) {
    win::State& state = win::GetState();
    win::Window* top = win::Find(topLevel);
    if (top == nullptr) return nullptr;
    gfx::Rect client = win::ClientOnScreen(*top);
    // The cursor is recorded before the move check, so GetCursorPos stays current during a system
    // move.
    state.cursor = {client.x + clientX, client.y + clientY};
    if (state.moving != nullptr) return nullptr;  // the system move takes the pointer
    // A captured window takes every pointer event wherever the pointer is; otherwise, the child
    // under the point takes it.
    HWND target = state.capture != nullptr ? state.capture : win::ChildFromPoint(topLevel, clientX, clientY);
    // An event whose target is disabled reaches no window.
    if (target == nullptr || !IsWindowEnabled(target)) return nullptr;
    return target;
}

LPARAM PointFor(HWND target) {
    gfx::Point origin = ClientOriginOnScreen(target);
    POINT cursor = win::GetState().cursor;
    // Screen cursor minus the target's client origin: a cursor at (130,90) over an origin of
    // (110,70) gives (20,20), with x in the low word.
    return MAKELPARAM(cursor.x - origin.x, cursor.y - origin.y);
}

}  // namespace

void ReportPointerMoved(HWND topLevel, int clientX, int clientY) {
    HWND target = MouseTarget(topLevel, clientX, clientY);
    if (target == nullptr) return;
    SendMessageA(target, WM_MOUSEMOVE, win::GetState().leftDown ? MK_LBUTTON : 0, PointFor(target));
}

void ReportLeftButton(HWND topLevel, int clientX, int clientY, bool down) {
    // The button state is stored before the target is chosen, so it follows the button even when
    // no window gets the message, as during a system move.
    win::GetState().leftDown = down;
    HWND target = MouseTarget(topLevel, clientX, clientY);
    if (target == nullptr) return;
    SendMessageA(target, down ? WM_LBUTTONDOWN : WM_LBUTTONUP, down ? MK_LBUTTON : 0, PointFor(target));
}

void ReportCloseRequest(HWND topLevel) {
    win::Window* window = win::Find(topLevel);
    // Only an enabled top-level window closes; one disabled behind a modal box ignores the
    // request.
    if (window == nullptr || window->parent != nullptr || !window->enabled) return;
    SendMessageA(topLevel, WM_CLOSE, 0, 0);
}

void ReportKeyDown(HWND topLevel, int virtualKey) {
    // Windows take no focus of their own: the top-level window the desktop gave the
    // keyboard takes the key, unless it is disabled (behind a modal box).
    win::Window* window = win::Find(topLevel);
    if (window == nullptr || window->parent != nullptr || !window->enabled) return;
    SendMessageA(topLevel, WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 0);
}

void ReportFilesDropped(HWND topLevel, const std::vector<std::string>& utf8Paths) {
    win::Window* window = win::Find(topLevel);
    win::State& state = win::GetState();
    if (window == nullptr || window->parent != nullptr || !window->enabled) return;
    // A drop reaches a window only with WS_EX_ACCEPTFILES and an installed handler.
    if ((window->exStyle & WS_EX_ACCEPTFILES) == 0 || state.dropHandler == nullptr) return;
    state.dropHandler(topLevel, utf8Paths);
}

void SetFileDropHandler(FileDropHandler handler) { win::GetState().dropHandler = handler; }

HWND SetCapture(HWND hwnd) {
    win::State& state = win::GetState();
    HWND previous = state.capture;
    // An invalid handle leaves the capture unchanged.
    if (!IsWindow(hwnd)) return previous;
    state.capture = hwnd;
    // The former holder learns it lost the capture, with the new holder in lParam. Capturing the
    // same window again sends nothing.
    if (previous != nullptr && previous != hwnd) {
        SendMessageA(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    }
    return previous;
}

bool ReleaseCapture() {
    win::State& state = win::GetState();
    HWND previous = state.capture;
    // Cleared before the notice, so the former holder already sees no capture. The result is
    // always true.
    state.capture = nullptr;
    if (previous != nullptr) SendMessageA(previous, WM_CAPTURECHANGED, 0, 0);
    return true;
}

HWND GetCapture() { return win::GetState().capture; }

POINT GetCursorPos() { return win::GetState().cursor; }

bool IsLeftButtonDown() { return win::GetState().leftDown; }

}  // namespace tavrel

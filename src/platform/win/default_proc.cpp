// The default window procedure and the system move.

#include <algorithm>
#include <cstring>

#include "platform/win/display_driver.h"
#include "platform/text/codepage.h"
#include "platform/win/window_internal.h"

namespace tavrel {
namespace {

// Where the pointer is and whether the left button is held: the device's word
// when the driver can ask it, else what was reported.
bool PointerNow(gfx::Point& screen) {
    bool down = false;
    if (Display().QueryPointer(screen, down)) {
        win::GetState().cursor = {screen.x, screen.y};
        win::GetState().leftDown = down;
        return down;
    }
    screen = {win::GetState().cursor.x, win::GetState().cursor.y};
    return win::GetState().leftDown;
}

// Messages posted meanwhile (an animation's frames) are handled during the move;
// a quit is put back for the loop that owns it.
void DispatchPostedDuringMove() {
    MSG msg;
    while (win::TakePostedMessage(msg)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        DispatchMessageA(msg);
    }
}

// The window follows the pointer while the left button is held; returns when the
// button is up (at once when it is not held when the move begins).
void SystemMove(HWND hwnd) {
    win::State& state = win::GetState();
    gfx::Point start;
    if (!PointerNow(start) || state.moving != nullptr) return;
    if (Display().BeginWindowManagerMove(hwnd, start)) {
        // The desktop moves the window now and keeps the button's release to itself.
        state.leftDown = false;
        state.capture = nullptr;
        return;
    }
    RECT origin;
    GetWindowRect(hwnd, origin);
    state.moving = hwnd;
    state.capture = nullptr;
    Display().CaptureMouse(true);
    gfx::Point last = start;
    for (;;) {
        gfx::Point now;
        bool held = PointerNow(now);
        if (!IsWindow(hwnd) || state.moving != hwnd) break;
        if (now.x != last.x || now.y != last.y) {
            last = now;
            MoveWindow(hwnd, origin.left + now.x - start.x, origin.top + now.y - start.y, origin.right - origin.left,
                       origin.bottom - origin.top);
            UpdateWindows();
        }
        if (!held) break;
        DispatchPostedDuringMove();
        Display().PumpEvents(10);
    }
    Display().CaptureMouse(false);
    if (state.moving == hwnd) state.moving = nullptr;
}

}  // namespace

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    win::Window* window = win::Find(hwnd);
    if (window == nullptr) return 0;
    switch (message) {
        case WM_CLOSE: DestroyWindow(hwnd); return 0;
        case WM_NCLBUTTONDOWN:
            if (wParam == HTCAPTION && window->parent == nullptr) SystemMove(hwnd);
            return 0;
        case WM_SETTEXT: {
            const char* text = reinterpret_cast<const char*>(lParam);
            window->title = text ? Text(text) : Text();
            if (window->native) Display().SetTitle(hwnd, Utf8FromAnsi(window->title));
            InvalidateWindow(hwnd);
            return 1;
        }
        case WM_GETTEXT: {
            char* buffer = reinterpret_cast<char*>(lParam);
            if (buffer == nullptr || wParam == 0) return 0;
            std::size_t count = std::min<std::size_t>(window->title.size(), wParam - 1);
            std::memcpy(buffer, window->title.data(), count);
            buffer[count] = '\0';
            return static_cast<LRESULT>(count);
        }
        default: return 0;
    }
}

}  // namespace tavrel

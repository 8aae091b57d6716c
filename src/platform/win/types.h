#pragma once
// The Win32-style types, messages and style bits of our window manager.
//
// Handles, message parameters and window procedures are pointer-sized, so every
// value survives a round trip through window properties and records unchanged.
// The numeric values are the ones programs written for the Windows API expect.

#include <cstdint>

namespace tavrel {

struct HWND__;
using HWND = HWND__*;  // a window handle: never reused while the process runs
using HANDLE = void*;
using UINT = unsigned int;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using LONG_PTR = std::intptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct POINT {
    LONG x = 0;
    LONG y = 0;
};
struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

// Messages.
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;  // lParam: client origin (x, y), in the parent's client or on the screen
inline constexpr UINT WM_SIZE = 0x0005;  // wParam: SIZE_*; lParam: client (width, height)
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETTEXT = 0x000C;  // lParam: const char* (code page 936)
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;  // wParam: 1 shown, 0 hidden
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;  // wParam: hit-test code (HTCAPTION)
inline constexpr UINT WM_KEYDOWN = 0x0100;  // wParam: the virtual key (VK_*)
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;  // wParam: MK_* keys; lParam: client (x, y)
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;
inline constexpr UINT WM_DROPFILES = 0x0233;  // wParam: the drop handle (see the drop hook in window.h)
inline constexpr UINT WM_USER = 0x0400;

inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr WPARAM SIZE_MINIMIZED = 1;
inline constexpr WPARAM SIZE_MAXIMIZED = 2;

inline constexpr WPARAM MK_LBUTTON = 0x0001;

// Virtual keys (WM_KEYDOWN); the keypad's Enter is VK_RETURN too.
inline constexpr WPARAM VK_RETURN = 0x0D;
inline constexpr WPARAM VK_ESCAPE = 0x1B;
inline constexpr WPARAM VK_SPACE = 0x20;

inline constexpr WPARAM HTCLIENT = 1;
inline constexpr WPARAM HTCAPTION = 2;

// Styles (GWL_STYLE).
inline constexpr LONG_PTR WS_POPUP = static_cast<LONG_PTR>(0x80000000u);
inline constexpr LONG_PTR WS_CHILD = 0x40000000;
inline constexpr LONG_PTR WS_MINIMIZE = 0x20000000;
inline constexpr LONG_PTR WS_VISIBLE = 0x10000000;
inline constexpr LONG_PTR WS_DISABLED = 0x08000000;
inline constexpr LONG_PTR WS_MAXIMIZE = 0x01000000;
inline constexpr LONG_PTR WS_CAPTION = 0x00C00000;
inline constexpr LONG_PTR WS_BORDER = 0x00800000;
inline constexpr LONG_PTR WS_SYSMENU = 0x00080000;
inline constexpr LONG_PTR WS_THICKFRAME = 0x00040000;
inline constexpr LONG_PTR WS_MINIMIZEBOX = 0x00020000;
inline constexpr LONG_PTR WS_MAXIMIZEBOX = 0x00010000;

// Extended styles (GWL_EXSTYLE).
inline constexpr LONG_PTR WS_EX_DLGMODALFRAME = 0x00000001;  // a dialog: announced as one, never resized
inline constexpr LONG_PTR WS_EX_TOPMOST = 0x00000008;
inline constexpr LONG_PTR WS_EX_ACCEPTFILES = 0x00000010;
inline constexpr LONG_PTR WS_EX_APPWINDOW = 0x00040000;

// GetWindowLongA / SetWindowLongA indexes.
inline constexpr int GWL_WNDPROC = -4;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWL_USERDATA = -21;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_RESTORE = 9;

// GetSystemMetrics indexes.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;

constexpr LPARAM MAKELPARAM(int low, int high) {
    return static_cast<LPARAM>(static_cast<DWORD>((static_cast<DWORD>(low) & 0xFFFF) |
                                                  ((static_cast<DWORD>(high) & 0xFFFF) << 16)));
}
// Signed coordinates from a mouse message's lParam.
constexpr int GET_X_LPARAM(LPARAM lParam) { return static_cast<std::int16_t>(lParam & 0xFFFF); }
constexpr int GET_Y_LPARAM(LPARAM lParam) { return static_cast<std::int16_t>((lParam >> 16) & 0xFFFF); }
constexpr int LOWORD(LPARAM v) { return static_cast<int>(v & 0xFFFF); }
constexpr int HIWORD(LPARAM v) { return static_cast<int>((v >> 16) & 0xFFFF); }

}  // namespace tavrel

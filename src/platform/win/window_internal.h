#pragma once
// The window manager's own records, shared by the files of platform/win only.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/window.h"

namespace tavrel::win {

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<const WindowClass> windowClass;
    WNDPROC procedure = nullptr;
    LONG_PTR style = 0;
    LONG_PTR exStyle = 0;
    LONG_PTR userData = 0;
    HWND parent = nullptr;
    std::vector<HWND> children;  // z-order, top first
    gfx::Rect rect;              // outer: on the screen, or in the parent's client area
    Text title;
    std::vector<std::pair<std::string, HANDLE>> properties;
    bool visible = false;
    bool enabled = true;
    bool minimized = false;
    bool maximized = false;
    gfx::Rect restoreRect;  // the outer rectangle before maximising
    bool destroying = false;
    bool native = false;  // a top-level window mirrored by the driver
    std::vector<std::pair<WindowExtraKey, std::shared_ptr<void>>> extras;  // see FindWindowExtra
    // Top-level windows only.
    gfx::Image canvas;
    bool invalid = true;
};

struct State {
    std::map<HWND, std::unique_ptr<Window>> windows;
    std::vector<HWND> topLevels;  // creation order
    std::map<std::string, std::shared_ptr<const WindowClass>> classes;
    std::uintptr_t nextHandle = 0x10010;
    HWND capture = nullptr;
    POINT cursor;
    bool leftDown = false;
    HWND moving = nullptr;  // the window in a system move
    bool loopEntered = false;
    FileDropHandler dropHandler = nullptr;
};

State& GetState();
Window* Find(HWND hwnd);
bool IsTopLevel(const Window& window);
// The client area of a top-level window on the screen.
gfx::Rect ClientOnScreen(const Window& window);
// The client size as the window currently has it (0 x 0 while minimised).
gfx::Point ClientSize(const Window& window);
// The canvas-space rectangle of a window's client area, clipped by its ancestors.
gfx::Rect ClientInCanvas(const Window& window, gfx::Rect* clip);
// Where the mouse messages for a pointer at (x, y) of the top-level client go.
HWND ChildFromPoint(HWND topLevel, int x, int y);

// Sets the outer rectangle, tells the driver, sends WM_MOVE / WM_SIZE as needed.
void ApplyRect(Window& window, gfx::Rect rect, WPARAM sizeKind);
// The same for a change the driver reported (not told back to the driver).
void ApplyReportedRect(Window& window, gfx::Rect rect, WPARAM sizeKind, bool forceSize);
// The next posted message (or the quit), without waiting or asking the driver.
bool TakePostedMessage(MSG& msg);
// Composes and presents one top-level window.
void Compose(Window& topLevel);

}  // namespace tavrel::win

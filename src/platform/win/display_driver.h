#pragma once
// The hooks a display driver gives the window manager: the one place that talks to
// a screen.
//
// The window manager decides everything about windows and mirrors each top-level
// window into the active driver through these hooks; the driver reports native
// input back through platform/win/input.h. Hooks have do-nothing defaults, so a
// driver implements only what its screen has. The drivers themselves live in
// platform/display, which chooses and starts one.

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/image.h"
#include "platform/win/types.h"

namespace tavrel {

enum class NativeShowState { Hidden, Normal, Minimized, Maximized };

struct NativeWindowSpec {
    std::string titleUtf8;
    gfx::Rect client;  // the client area on the screen
    bool framed = true;  // a title bar and border drawn by the desktop
    bool sizable = false;
    bool systemMenu = false;
    bool minimizeBox = false;
    bool maximizeBox = false;
    // A modal box: the desktop should treat it as a dialog of fixed size.
    bool dialog = false;
    gfx::Rect frame;  // the whole window, frame included, as the window manager laid it out
};

class DisplayDriver {
public:
    virtual ~DisplayDriver() = default;
    virtual const char* Name() const = 0;

    virtual gfx::Point ScreenSize() const = 0;  // x = width, y = height
    // The part of the screen a maximised window fills (without panels).
    virtual gfx::Rect UsableBounds() const {
        gfx::Point size = ScreenSize();
        return {0, 0, size.x, size.y};
    }
    virtual int BitsPerPixel() const { return 32; }
    // Whether someone can answer a box on this display.
    virtual bool Interactive() const { return true; }

    // Top-level windows. False when the native window cannot be made.
    virtual bool CreateNativeWindow(HWND window, const NativeWindowSpec& spec) = 0;
    virtual void DestroyNativeWindow(HWND) {}
    virtual void SetTitle(HWND, const std::string& /*utf8*/) {}
    // The program icon in several sizes (ARGB).
    virtual void SetIcon(HWND, const std::vector<gfx::Image>& /*sizes*/) {}
    virtual void SetClientRect(HWND, gfx::Rect /*clientOnScreen*/) {}
    virtual void SetShowState(HWND, NativeShowState) {}
    // Shows the composed client area.
    virtual void Present(HWND, const gfx::Image& /*canvas*/) {}

    // Waits up to timeoutMs (negative: until something happens) for native events,
    // reports each through platform/win/input.h, and returns. Wake() makes a wait
    // return early; any thread may call it.
    virtual void PumpEvents(int timeoutMs) = 0;
    virtual void Wake() {}

    // Where the pointer is on the screen and whether the left button is held, as
    // the device says now. False when the driver cannot tell (the window manager
    // then uses what was reported).
    virtual bool QueryPointer(gfx::Point& /*screen*/, bool& /*leftDown*/) { return false; }
    // Hands a caption drag to the desktop's window manager; true when it took it.
    virtual bool BeginWindowManagerMove(HWND, gfx::Point /*pointerOnScreen*/) { return false; }
    // Keeps pointer reports coming while the pointer is outside our windows.
    virtual void CaptureMouse(bool) {}
};

// The active driver. Using it before one is installed is a programming error and
// stops the program.
DisplayDriver& Display();
bool DisplayStarted();
// Replaces the active driver (the display's start, and tests); the display then
// counts as started.
void InstallDisplayDriver(std::unique_ptr<DisplayDriver> driver);
void StopDisplay();
// Wakes the active driver's wait; any thread, also when no driver runs.
void WakeDisplay();

}  // namespace tavrel

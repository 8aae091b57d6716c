#pragma once
// The headless display: windows without a screen. The whole program runs as on a
// desktop; tests play the user through the calls below.
//
// Injected input is queued (any thread may inject) and reported to the window
// manager, in order, from PumpEvents on the user-interface thread, as a real
// driver reports native events. When the queue is empty, PumpEvents calls the
// idle handler if one is set (a test's script of the next user actions), else it
// waits for a post or an injection.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/display_driver.h"

namespace tavrel {

class HeadlessDisplay : public DisplayDriver {
public:
    HeadlessDisplay();
    ~HeadlessDisplay() override;
    const char* Name() const override { return "headless"; }

    // ---- What tests do -------------------------------------------------------
    void SetScreenSize(int width, int height);
    void SetBitsPerPixel(int bits);
    // Pointer positions are in the window's client area.
    void MovePointer(HWND topLevel, int x, int y);
    void PressLeft(HWND topLevel, int x, int y);
    void ReleaseLeft(HWND topLevel, int x, int y);
    void Click(HWND topLevel, int x, int y);  // press and release
    void RequestClose(HWND topLevel);
    // A key pressed while the window has the keyboard (VK_*).
    void PressKey(HWND topLevel, int virtualKey);
    void DropFiles(HWND topLevel, std::vector<std::string> utf8Paths);
    // Minimise, maximise or restore as the desktop's own buttons would.
    void DesktopMinimize(HWND topLevel);
    void DesktopMaximize(HWND topLevel);
    void DesktopRestore(HWND topLevel);
    // Called by PumpEvents whenever nothing is queued; cleared with an empty function.
    void SetIdleHandler(std::function<void()> handler);
    // Reports everything queued now (on the user-interface thread).
    void ProcessQueued();
    // Whether the test plays a user who answers the run time's error box (default
    // not: a fault then ends the process without showing it).
    void SetInteractive(bool interactive) { interactive_ = interactive; }

    // ---- What tests read -----------------------------------------------------
    struct NativeWindow {
        std::string titleUtf8;
        gfx::Rect client;
        NativeWindowSpec spec;
        NativeShowState state = NativeShowState::Hidden;
        int iconCount = 0;
        std::vector<int> iconSizes;
        int presents = 0;
    };
    const NativeWindow* Native(HWND topLevel) const;
    // Saves the window's composed client area as a PNG file; false on failure.
    static bool SaveCanvasPng(HWND topLevel, const std::string& path);

    // ---- The driver's hooks ----------------------------------------------------
    gfx::Point ScreenSize() const override;
    int BitsPerPixel() const override;
    bool Interactive() const override { return interactive_; }
    bool CreateNativeWindow(HWND window, const NativeWindowSpec& spec) override;
    void DestroyNativeWindow(HWND window) override;
    void SetTitle(HWND window, const std::string& utf8) override;
    void SetIcon(HWND window, const std::vector<gfx::Image>& sizes) override;
    void SetClientRect(HWND window, gfx::Rect client) override;
    void SetShowState(HWND window, NativeShowState state) override;
    void Present(HWND window, const gfx::Image& canvas) override;
    void PumpEvents(int timeoutMs) override;
    void Wake() override;

    // Fails the next native window creation (tests of creation faults).
    void FailNextWindowCreation() { failNextCreation_ = true; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool failNextCreation_ = false;
    bool interactive_ = false;
};

// The active driver as the headless one, or nullptr when another driver runs.
HeadlessDisplay* ActiveHeadlessDisplay();

}  // namespace tavrel

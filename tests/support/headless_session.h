#pragma once
// A fresh window system on the headless display for one test: no windows, no
// loaded forms, no handlers, the built-in component kinds registered.

#include "platform/display/headless.h"
#include "platform/win/window.h"

namespace tavrel {

class HeadlessSession {
public:
    HeadlessSession();
    ~HeadlessSession();
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    HeadlessDisplay& Display() { return *display_; }

    // The screen point as client coordinates of the window, where it is now.
    static POINT ScreenToClient(HWND topLevel, int x, int y);

private:
    HeadlessDisplay* display_;
};

}  // namespace tavrel

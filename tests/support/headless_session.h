#pragma once
// A fresh window system on the headless display for one test: no windows, no
// loaded forms, no handlers, the built-in component kinds registered.

#include <functional>
#include <vector>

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

    // The user's hand while the window follows the pointer, played on the idle
    // handler: each turn moves the pointer on by the next step (in screen pixels)
    // with the button held; the turns after the last step release the button where
    // the pointer is. everyTurn, when given, runs first on every turn. Ends when
    // the idle handler is replaced.
    void PlayDrag(HWND window, std::vector<POINT> steps, std::function<void()> everyTurn = {});

private:
    HeadlessDisplay* display_;
};

}  // namespace tavrel

/*
 * Runs a nested message loop for one window: every other enabled top-level window is disabled,
 * messages are dispatched until the modal window no longer exists, and then the windows it
 * disabled are enabled again.
 */
#include "platform/runtime/modal.h"

#include <vector>

#include "platform/win/window.h"

namespace tavrel {

void RunModalLoop(HWND modalWindow) {
    std::vector<HWND> disabled;
    for (HWND window : GetTopLevelWindows()) {
        if (window != modalWindow && IsWindowEnabled(window)) {
            EnableWindow(window, false);
            disabled.push_back(window);
        }
    }
    MSG msg;
    while (IsWindow(modalWindow)) {
        if (!GetMessageA(msg)) {
            // The quit belongs to the outer loop.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        DispatchMessageA(msg);
    }
    // Only windows this call disabled are enabled again, so windows that were already disabled
    // stay disabled, and windows destroyed meanwhile are skipped.
    for (HWND window : disabled) {
        if (IsWindow(window)) EnableWindow(window, true);
    }
}

}  // namespace tavrel

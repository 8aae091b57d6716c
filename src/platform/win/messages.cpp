// Sending, posting and taking messages.

#include <deque>
#include <mutex>

#include "platform/win/display_driver.h"
#include "platform/win/window_internal.h"
#include "platform/win/window_testing.h"

namespace tavrel {
namespace {

// The queue is the one piece of the manager other threads touch (PostMessageA).
struct Queue {
    // Guards the message list and both quit fields.
    std::mutex mutex;
    std::deque<MSG> messages;
    // Quit is a flag, not a queued message: repeated PostQuitMessage calls give one WM_QUIT,
    // carrying the last code.
    bool quitPending = false;
    int quitCode = 0;
};

Queue& GetQueue() {
    static Queue queue;
    return queue;
}

bool PopPosted(MSG& msg) {
    Queue& queue = GetQueue();
    std::lock_guard lock(queue.mutex);
    if (!queue.messages.empty()) {
        msg = queue.messages.front();
        queue.messages.pop_front();
        return true;
    }
    // WM_QUIT comes out only after every posted message is taken. Its null hwnd keeps
    // DispatchMessageA from sending it.
    if (queue.quitPending) {
        queue.quitPending = false;
        msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0};
        return true;
    }
    return false;
}

bool AnyInvalid() {
    // Only visible, invalid top-level windows call for a repaint.
    for (HWND handle : win::GetState().topLevels) {
        win::Window* window = win::Find(handle);
        if (window && window->invalid && window->visible) return true;
    }
    return false;
}

}  // namespace

bool win::TakePostedMessage(MSG& msg) { return PopPosted(msg); }

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    win::Window* window = win::Find(hwnd);
    if (window == nullptr) return 0;
    return CallWindowProcA(window->procedure, hwnd, message, wParam, lParam);
}

bool PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    {
        Queue& queue = GetQueue();
        std::lock_guard lock(queue.mutex);
        queue.messages.push_back(MSG{hwnd, message, wParam, lParam});
    }
    // Waking after the lock is released lets a wait in PumpEvents(-1) return so GetMessageA sees
    // the message.
    WakeDisplay();
    return true;
}

void PostQuitMessage(int exitCode) {
    {
        Queue& queue = GetQueue();
        std::lock_guard lock(queue.mutex);
        queue.quitPending = true;
        queue.quitCode = exitCode;
    }
    WakeDisplay();
}

bool PeekMessageA(MSG& msg) {
    if (PopPosted(msg)) return true;
    // A single pass without waiting; the native events it reports may post messages, so the queue
    // is checked again.
    Display().PumpEvents(0);
    return PopPosted(msg);
}

bool GetMessageA(MSG& msg) {
    for (;;) {
        // False only for WM_QUIT.
        if (PopPosted(msg)) return msg.message != WM_QUIT;
        if (AnyInvalid()) {
            UpdateWindows();
            // Painting may post messages, so the queue is checked again before the loop blocks.
            continue;
        }
        Display().PumpEvents(-1);
    }
}

LRESULT DispatchMessageA(const MSG& msg) {
    // Messages without a window, such as WM_QUIT, reach no procedure.
    if (msg.hwnd == nullptr) return 0;
    return SendMessageA(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

void MarkMessageLoopEntered() { win::GetState().loopEntered = true; }

void ResetWindowManagerForTesting() {
    win::State& state = win::GetState();
    // A copy, because DestroyWindow changes topLevels while the loop runs.
    std::vector<HWND> topLevels = state.topLevels;
    state.loopEntered = false;
    for (HWND handle : topLevels) DestroyWindow(handle);
    {
        Queue& queue = GetQueue();
        std::lock_guard lock(queue.mutex);
        queue.messages.clear();
        queue.quitPending = false;
        queue.quitCode = 0;
    }
    state.capture = nullptr;
    state.moving = nullptr;
    state.leftDown = false;
    state.cursor = {};
}

}  // namespace tavrel

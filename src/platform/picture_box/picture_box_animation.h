#pragma once
// The timing of a picture box's animation, on a thread of its own.
//
// The thread touches no window state. After each frame's delay it moves on to the
// next frame and posts one message to the box (never more than one waiting); the
// user-interface thread answers it with TakeFrame and repaints. Destroying the
// clock stops the thread at once and joins it.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "platform/win/types.h"

namespace tavrel::picture {

class FrameClock {
public:
    // delaysMs: how long each frame stays, in frame order (at least two frames);
    // the clock starts on firstFrame.
    FrameClock(HWND box, UINT message, std::vector<int> delaysMs, std::size_t firstFrame);
    ~FrameClock();
    FrameClock(const FrameClock&) = delete;
    FrameClock& operator=(const FrameClock&) = delete;

    // User-interface thread: the frame to show now. Lets the next message through.
    std::size_t TakeFrame();

private:
    void Run(std::stop_token stop);

    const HWND box_;
    const UINT message_;
    const std::vector<int> delaysMs_;
    std::atomic<std::size_t> frame_;
    std::atomic<bool> messageWaiting_{false};
    std::mutex mutex_;
    std::condition_variable_any wakeUp_;
    std::jthread thread_;  // last: starts once everything above exists
};

}  // namespace tavrel::picture

#include "platform/picture_box/picture_box_animation.h"

#include <algorithm>
#include <chrono>

#include "platform/win/window.h"

namespace tavrel::picture {

FrameClock::FrameClock(HWND box, UINT message, std::vector<int> delaysMs, std::size_t firstFrame)
    : box_(box),
      message_(message),
      delaysMs_(std::move(delaysMs)),
      frame_(firstFrame < delaysMs_.size() ? firstFrame : 0),
      thread_([this](std::stop_token stop) { Run(std::move(stop)); }) {}

FrameClock::~FrameClock() {
    thread_.request_stop();  // wakes the wait through its stop callback
    if (thread_.joinable()) thread_.join();
}

std::size_t FrameClock::TakeFrame() {
    // Clear first, then read: a step the thread makes after the read posts again.
    messageWaiting_.store(false);
    return frame_.load();
}

void FrameClock::Run(std::stop_token stop) {
    using Clock = std::chrono::steady_clock;
    std::size_t frame = frame_.load();
    Clock::time_point due = Clock::now();
    while (!stop.stop_requested()) {
        due += std::chrono::milliseconds(std::max(delaysMs_[frame], 1));
        // After a long stall (a suspended machine) carry on from now instead of racing.
        if (const Clock::time_point now = Clock::now(); due < now - std::chrono::seconds(1)) due = now;
        {
            std::unique_lock lock(mutex_);
            wakeUp_.wait_until(lock, stop, due, [] { return false; });
        }
        if (stop.stop_requested()) return;
        frame = (frame + 1) % delaysMs_.size();
        frame_.store(frame);
        if (!messageWaiting_.exchange(true)) PostMessageA(box_, message_, 0, 0);
    }
}

}  // namespace tavrel::picture

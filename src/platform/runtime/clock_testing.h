#pragma once
// Tests stand the clock still at a time of their choosing.

#include <chrono>
#include <optional>

#include "platform/runtime/clock.h"

namespace tavrel {

// While it lives, RtNow gives the time it holds; the real clock comes back when it
// goes (or the clock set before it, when they nest).
class ScopedClockForTesting {
public:
    explicit ScopedClockForTesting(Date now);
    ~ScopedClockForTesting();
    ScopedClockForTesting(const ScopedClockForTesting&) = delete;
    ScopedClockForTesting& operator=(const ScopedClockForTesting&) = delete;

    void Set(Date now);
    // From now on every reading moves the clock on by step after giving its time.
    void AdvanceEachReading(std::chrono::system_clock::duration step);

    struct State {
        Date now;
        std::chrono::system_clock::duration step{};
    };

private:
    std::optional<State> previous_;
};

}  // namespace tavrel

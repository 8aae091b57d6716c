#pragma once
// The clock: the current date and time, and the day of the month of a date in
// local time. Tests stand the clock still at a time of their choosing.

#include <chrono>
#include <cstdint>
#include <optional>

namespace tavrel {

using Date = std::chrono::system_clock::time_point;

// The current date and time (the test clock's time while one is set).
Date RtNow();
// The day of the month of the date in local time, 1 to 31.
std::int32_t RtGetDay(Date date);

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

// The date of a local calendar time (month 1 to 12), for tests and callers that
// think in days.
Date LocalDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

}  // namespace tavrel

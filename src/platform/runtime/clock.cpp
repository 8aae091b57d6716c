/*
 * Keeps an optional test clock in one static that RtNow reads first. ScopedClockForTesting saves
 * the state it replaces and restores it on destruction, so nested scopes unwind in order; Set and
 * AdvanceEachReading only change the current state.
 */
#include "platform/runtime/clock.h"
#include "platform/runtime/clock_testing.h"

#include <ctime>

namespace tavrel {
namespace {

std::optional<ScopedClockForTesting::State>& TestClock() {
    static std::optional<ScopedClockForTesting::State> state;
    return state;
}

}  // namespace

Date RtNow() {
    if (auto& test = TestClock()) {
        const Date now = test->now;
        // Gives the time first and then moves it on: with a step of one second, readings are t,
        // t+1s, t+2s.
        test->now += test->step;
        return now;
    }
    return std::chrono::system_clock::now();
}

std::int32_t RtGetDay(Date date) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(date);
    std::tm local{};
    // A date that cannot be converted to a calendar time counts as the 1st.
    if (::localtime_r(&seconds, &local) == nullptr) return 1;  // out of the calendar's range
    return local.tm_mday;
}

ScopedClockForTesting::ScopedClockForTesting(Date now) : previous_(TestClock()) { TestClock() = State{now, {}}; }

ScopedClockForTesting::~ScopedClockForTesting() { TestClock() = previous_; }

// Also resets the step to zero.
void ScopedClockForTesting::Set(Date now) { TestClock() = State{now, {}}; }

void ScopedClockForTesting::AdvanceEachReading(std::chrono::system_clock::duration step) {
    if (TestClock()) TestClock()->step = step;
}

Date LocalDate(int year, int month, int day, int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // mktime normalizes fields that are out of range, so day 32 of January gives the 1st of
    // February.
    local.tm_isdst = -1;  // let the time zone decide
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

}  // namespace tavrel

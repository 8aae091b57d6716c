#pragma once
// The clock: the current date and time, and the day of the month of a date in
// local time.

#include <chrono>
#include <cstdint>

namespace tavrel {

using Date = std::chrono::system_clock::time_point;

// The current date and time (the test clock's time while one is set).
Date RtNow();
// The day of the month of the date in local time, 1 to 31.
std::int32_t RtGetDay(Date date);

// The date of a local calendar time (month 1 to 12), for tests and callers that
// think in days.
Date LocalDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

}  // namespace tavrel

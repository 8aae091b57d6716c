#include <gtest/gtest.h>

#include <chrono>

#include "platform/runtime/clock.h"
#include "platform/runtime/clock_testing.h"

namespace tavrel {
namespace {

using namespace std::chrono_literals;

TEST(Clock, DayOfTheMonthInLocalTime) {
    EXPECT_EQ(RtGetDay(LocalDate(2024, 3, 7, 12)), 7);
    EXPECT_EQ(RtGetDay(LocalDate(2024, 2, 29, 23, 59, 59)), 29);
    EXPECT_EQ(RtGetDay(LocalDate(2024, 2, 29, 23, 59, 59) + 1s), 1);
    EXPECT_EQ(RtGetDay(LocalDate(2023, 12, 31, 0, 0, 0)), 31);
}

TEST(Clock, ATestClockStandsStillOrTicksAndNestedOnesPutTheOuterBack) {
    const Date before = std::chrono::system_clock::now();
    {
        ScopedClockForTesting outer(LocalDate(2024, 3, 7, 23, 59, 59));
        EXPECT_EQ(RtNow(), LocalDate(2024, 3, 7, 23, 59, 59));
        EXPECT_EQ(RtNow(), LocalDate(2024, 3, 7, 23, 59, 59));
        {
            ScopedClockForTesting inner(LocalDate(2001, 1, 1));
            inner.AdvanceEachReading(1s);
            EXPECT_EQ(RtNow(), LocalDate(2001, 1, 1));
            EXPECT_EQ(RtNow(), LocalDate(2001, 1, 1, 0, 0, 1));
        }
        EXPECT_EQ(RtNow(), LocalDate(2024, 3, 7, 23, 59, 59));
        outer.Set(LocalDate(2024, 3, 8));
        EXPECT_EQ(RtGetDay(RtNow()), 8);
    }
    const Date now = RtNow();
    EXPECT_GE(now, before);
    EXPECT_LE(now - before, 1min);
}

}  // namespace
}  // namespace tavrel

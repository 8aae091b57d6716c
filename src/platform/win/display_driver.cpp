#include "platform/win/display_driver.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace tavrel {
namespace {

// The driver is used on the user-interface thread; only Wake comes from other
// threads, so installing and waking share a lock.
std::mutex& DriverMutex() {
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<DisplayDriver>& ActiveDriver() {
    static std::unique_ptr<DisplayDriver> driver;
    return driver;
}

}  // namespace

DisplayDriver& Display() {
    std::lock_guard lock(DriverMutex());
    auto& driver = ActiveDriver();
    if (!driver) {
        // A window made before the display started would be invisible for good.
        std::fputs("tavrel: the display is used before it was started\n", stderr);
        std::abort();
    }
    return *driver;
}

bool DisplayStarted() {
    std::lock_guard lock(DriverMutex());
    return ActiveDriver() != nullptr;
}

void InstallDisplayDriver(std::unique_ptr<DisplayDriver> driver) {
    std::unique_ptr<DisplayDriver> old;
    {
        std::lock_guard lock(DriverMutex());
        old = std::move(ActiveDriver());
        ActiveDriver() = std::move(driver);
    }
}

void StopDisplay() { InstallDisplayDriver(nullptr); }

void WakeDisplay() {
    std::lock_guard lock(DriverMutex());
    if (auto& driver = ActiveDriver()) driver->Wake();
}

}  // namespace tavrel

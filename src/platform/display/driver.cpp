#include "platform/display/driver.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "platform/display/headless.h"
#include "platform/display/sdl_driver.h"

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

bool& Started() {
    static bool started = false;
    return started;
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

bool DisplayStarted() { return Started(); }

bool StartDisplay(std::string& error) {
    const char* chosen = std::getenv("TAVREL_DISPLAY_DRIVER");
    std::string_view name = chosen != nullptr && *chosen != '\0' ? chosen : "sdl";
    std::unique_ptr<DisplayDriver> driver;
    if (name == "headless") {
        driver = std::make_unique<HeadlessDisplay>();
    } else if (name == "sdl") {
        driver = CreateSdlDriver(error);
        if (!driver) return false;
    } else {
        error = "TAVREL_DISPLAY_DRIVER names an unknown display driver \"" + std::string(name) +
                "\"; use \"sdl\" or \"headless\".";
        return false;
    }
    InstallDisplayDriver(std::move(driver));
    return true;
}

void InstallDisplayDriver(std::unique_ptr<DisplayDriver> driver) {
    std::unique_ptr<DisplayDriver> old;
    {
        std::lock_guard lock(DriverMutex());
        old = std::move(ActiveDriver());
        ActiveDriver() = std::move(driver);
        Started() = ActiveDriver() != nullptr;
    }
}

void StopDisplay() { InstallDisplayDriver(nullptr); }

void WakeDisplay() {
    std::lock_guard lock(DriverMutex());
    if (auto& driver = ActiveDriver()) driver->Wake();
}

}  // namespace tavrel

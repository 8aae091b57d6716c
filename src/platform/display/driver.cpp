/*
 * Builds the driver TAVREL_DISPLAY_DRIVER names and installs it; on an unknown name or a failed
 * SDL start nothing is installed and error holds the reason.
 */
#include "platform/display/driver.h"

#include <cstdlib>
#include <memory>
#include <string_view>

#include "platform/display/headless.h"
#include "platform/display/sdl_driver.h"

namespace tavrel {

bool StartDisplay(std::string& error) {
    const char* chosen = std::getenv("TAVREL_DISPLAY_DRIVER");
    // An empty value counts as unset, so it also selects sdl.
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

}  // namespace tavrel

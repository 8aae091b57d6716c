#include "platform/display/sdl_start_environment.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <ranges>

namespace tavrel {
bool EnvironmentHas(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

SdlStartEnvironment::SdlStartEnvironment() {
    // SDL looks for the session bus at start (input methods, screensaver). Where no
    // bus is known, libdbus would start one through dbus-launch: a fork and a wait
    // for a bus the program has no use for. An address of an unknown kind makes
    // the look fail at once.
    if (!EnvironmentHas("DBUS_SESSION_BUS_ADDRESS")) Set("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    // SDL opens an X input method for typed text, and Xlib's method then parses the
    // locale's whole compose table, thousands of lines (about 10 ms). The program
    // takes no typed text, so the method gets an empty table: an empty memory file,
    // a regular file as Xlib requires.
    emptyComposeTable_ = memfd_create("tavrel-empty-compose-table", MFD_CLOEXEC);
    if (emptyComposeTable_ >= 0) Set("XCOMPOSEFILE", "/proc/self/fd/" + std::to_string(emptyComposeTable_));
}

SdlStartEnvironment::~SdlStartEnvironment() {
    for (const Saved& saved : std::views::reverse(saved_)) {
        if (saved.value) {
            setenv(saved.name.c_str(), saved.value->c_str(), 1);
        } else {
            unsetenv(saved.name.c_str());
        }
    }
    if (emptyComposeTable_ >= 0) close(emptyComposeTable_);
}

void SdlStartEnvironment::Set(const char* name, const std::string& value) {
    const char* previous = std::getenv(name);
    saved_.push_back({name, previous ? std::optional<std::string>(previous) : std::nullopt});
    setenv(name, value.c_str(), 1);
}

}  // namespace tavrel

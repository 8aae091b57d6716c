#pragma once
// Choosing and starting the display driver: "sdl" (real windows through SDL2, the
// default) or "headless" (no screen; tests inject input and read canvases), by
// TAVREL_DISPLAY_DRIVER. The hooks every driver gives the window manager are in
// platform/win/display_driver.h.

#include <string>

#include "platform/win/display_driver.h"

namespace tavrel {

// Starts the driver named by TAVREL_DISPLAY_DRIVER ("sdl" when unset). False with
// a reason a user can act on when it cannot start (no display, unknown name).
bool StartDisplay(std::string& error);

}  // namespace tavrel

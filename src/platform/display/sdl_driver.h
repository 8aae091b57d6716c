#pragma once
// The SDL2 display: real windows on an X11 (or other SDL) desktop. This header
// names no SDL type; only sdl_driver.cpp includes SDL.

#include <memory>
#include <string>

#include "platform/win/display_driver.h"

namespace tavrel {

// Starts SDL's video. Nothing, with a reason, when there is no real display (SDL
// would otherwise fall back to an invisible off-screen driver).
std::unique_ptr<DisplayDriver> CreateSdlDriver(std::string& error);

}  // namespace tavrel

#pragma once
// The program icon every top-level window gets.

#include <vector>

#include "platform/gfx/image.h"

namespace tavrel {

// The images of resources/default_icon.ico (DEFAULT_ICON) as straight ARGB,
// decoded once.
const std::vector<gfx::Image>& ProgramIconImages();

}  // namespace tavrel

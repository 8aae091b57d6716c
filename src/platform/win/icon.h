#pragma once
// Icon files (.ico): the program icon every top-level window gets.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/gfx/image.h"

namespace tavrel {

// Every image of an icon file whose pixels are stored as a bitmap of 1, 4, 8, 24
// or 32 bits per pixel with its transparency mask, as ARGB pictures; images that
// are damaged or of another kind are left out. Never reads outside the bytes.
std::vector<gfx::Image> DecodeIconFile(std::span<const std::uint8_t> bytes);

// The images of resources/default_icon.ico (DEFAULT_ICON), decoded once.
const std::vector<gfx::Image>& ProgramIconImages();

}  // namespace tavrel

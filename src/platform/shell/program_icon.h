#pragma once
// The program's icon for the desktop: the largest image of DEFAULT_ICON
// (resources/default_icon.ico) as a PNG with its transparency.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tavrel {

struct IconPng {
    int size = 0;       // width and height in pixels
    std::string bytes;  // the PNG file
};

// The icon file's largest image as PNG; nothing when it cannot be decoded.
std::optional<IconPng> IconPngFromIco(std::span<const std::uint8_t> ico);

// The same for the program's own icon.
std::optional<IconPng> ProgramIconPng();

}  // namespace tavrel

#pragma once
// A picture box that keeps its properties and draws its background and border but
// decodes no picture: the base the viewer's layout loads on until the picture
// folder registers the full "PictureBox" kind in its place.

#include <memory>

#include "platform/runtime/components.h"

namespace tavrel {

// Settings: "border" (thin | none), "background" (a colour), "display-mode" (0-2),
// "animation" (yes | no). Properties: 8 border style (5 thin, 0 none),
// 9 background colour (0xRRGGBB), 10 picture bytes, 11 display mode, 12 animation.
std::unique_ptr<Component> CreateBasicPictureBox(const ComponentContext& context);

}  // namespace tavrel

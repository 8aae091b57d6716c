#pragma once
// Where a picture box in display mode 2 draws its picture.

#include "platform/gfx/image.h"

namespace tavrel::picture {

// A picture of w × h in an area of areaWidth × areaHeight: at natural size and
// centred when it fits, otherwise shrunk by m = min(a / w, b / h) (in double, sizes
// truncated) and centred; all halvings are integer divisions. An empty picture or
// area gives an empty rectangle.
gfx::Rect LayoutShrunkToFit(int areaWidth, int areaHeight, int w, int h);

}  // namespace tavrel::picture

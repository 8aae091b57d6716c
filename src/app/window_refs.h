#pragma once
// The program's names for the windows and controls of its stored layouts: the
// window number and control number their sections carry in resources/*.layout.

#include "platform/runtime/window_ref.h"

namespace tavrel {

// resources/viewer.layout
inline constexpr WindowRef ViewerWindow{1, 0};
inline constexpr WindowRef ViewerPicture{1, 1};

// resources/batch.layout, components in stored order
inline constexpr WindowRef BatchWindow{2, 0};
inline constexpr WindowRef ModeButton{2, 1};
inline constexpr WindowRef StatusLabel{2, 2};
inline constexpr WindowRef FileListBox{2, 3};
inline constexpr WindowRef SkinnedFrame{2, 4};

// The property numbers the program reads and writes.
inline constexpr int kWidthProperty = 2;
inline constexpr int kHeightProperty = 3;
inline constexpr int kCaptionProperty = 8;  // a window's caption, a kit button's or label's text
inline constexpr int kPictureProperty = 10;  // a picture box's picture

}  // namespace tavrel

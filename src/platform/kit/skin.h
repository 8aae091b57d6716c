#pragma once
// The kit's look: its palette, font and the few drawing helpers its skins share,
// and the pointer's "hot" control, which lights up under the mouse.

#include <memory>

#include "platform/gfx/image.h"
#include "platform/gfx/text.h"
#include "platform/win/types.h"

namespace tavrel::kit {

namespace palette {
inline constexpr gfx::Pixel kBody = gfx::Rgb(0xF4, 0xF6, 0xF9);
inline constexpr gfx::Pixel kCaption = gfx::Rgb(0xE9, 0xED, 0xF2);
inline constexpr gfx::Pixel kCaptionRule = gfx::Rgb(0xDA, 0xDF, 0xE6);
inline constexpr gfx::Pixel kWindowBorder = gfx::Rgb(0xA9, 0xB1, 0xBC);
inline constexpr gfx::Pixel kText = gfx::Rgb(0x33, 0x3A, 0x45);
inline constexpr gfx::Pixel kGlyph = gfx::Rgb(0x4B, 0x53, 0x60);
inline constexpr gfx::Pixel kCaptionButtonHot = gfx::Rgb(0xD9, 0xDE, 0xE6);
inline constexpr gfx::Pixel kCaptionButtonPressed = gfx::Rgb(0xC8, 0xCF, 0xD9);
inline constexpr gfx::Pixel kCloseHot = gfx::Rgb(0xE0, 0x4F, 0x4F);
inline constexpr gfx::Pixel kClosePressed = gfx::Rgb(0xC2, 0x3F, 0x3F);
inline constexpr gfx::Pixel kWhite = gfx::Rgb(0xFF, 0xFF, 0xFF);
inline constexpr gfx::Pixel kFieldBorder = gfx::Rgb(0xCC, 0xD2, 0xDA);
inline constexpr gfx::Pixel kAccent = gfx::Rgb(0x2F, 0x6B, 0xD8);
inline constexpr gfx::Pixel kAccentHot = gfx::Rgb(0x40, 0x7C, 0xE6);
inline constexpr gfx::Pixel kAccentPressed = gfx::Rgb(0x24, 0x56, 0xB3);
inline constexpr gfx::Pixel kAccentEdge = gfx::Rgb(0x22, 0x58, 0xBC);
}  // namespace palette

// "宋体", 12 pixels.
const gfx::Font& KitFont();

// A rectangle with rounded corners, their edges smoothed against what is beneath.
void FillRounded(gfx::Image& target, gfx::Rect area, int radius, gfx::Pixel color);
// A straight line of the given width with smoothed edges (the close glyph).
void DrawSmoothLine(gfx::Image& target, float x0, float y0, float x1, float y1, float width, gfx::Pixel color);

// The control under the pointer. A kit control calls MarkHot on every mouse
// movement it receives; the control that was hot before gets kHotLost, so that
// hover looks end when the pointer moves on to another control.
inline constexpr UINT kHotLost = WM_USER + 0x4B1;
void MarkHot(HWND hwnd);
void ForgetHot(HWND hwnd);  // when the control goes

// Registers a window class once.
void RegisterKitClass(const char* name, WNDPROC procedure, gfx::Pixel background, bool transparent);

}  // namespace tavrel::kit

#pragma once
// Text drawn with a font that fontconfig finds for a face name and pixel size.
// CJK faces are looked up with a Chinese language tag ("宋体" maps to SimSun), and
// characters the chosen face lacks fall back to the next font that has them.

#include <memory>
#include <string>
#include <string_view>

#include "platform/gfx/image.h"

namespace tavrel::gfx {

enum class HorizontalAlign { Left, Center, Right };

class Font {
public:
    // faceUtf8 as a layout names it, for example "宋体"; pixelSize as in the layout (12).
    // Never fails: with no font at all, text measures 0 and draws nothing.
    static std::shared_ptr<const Font> Open(std::string_view faceUtf8, int pixelSize);
    virtual ~Font() = default;

    virtual int LineHeight() const = 0;
    virtual int MeasureWidth(std::string_view utf8) const = 0;
    // One line, vertically centred in box, aligned horizontally, clipped to box.
    virtual void DrawLine(Image& target, std::string_view utf8, Rect box, Pixel color,
                          HorizontalAlign align) const = 0;
};

}  // namespace tavrel::gfx

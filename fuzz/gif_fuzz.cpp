#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrel::picture;
    // The input's length picks how the frames are kept, as a picture box would ask:
    // whole, shrunk into a small box, or cut to its top left corner.
    DecodeOptions options = FuzzOptions();
    if (size % 3 == 1) {
        options.fitFrames = [](int width, int height) {
            const tavrel::gfx::Rect drawn = LayoutShrunkToFit(23, 17, width, height);
            return FrameFit{{0, 0, width, height}, drawn.width, drawn.height, tavrel::gfx::StretchQuality::AreaAverage};
        };
    } else if (size % 3 == 2) {
        options.fitFrames = [](int width, int height) {
            return FrameFit{{0, 0, width / 2, height / 2}, width / 2, height / 2, tavrel::gfx::StretchQuality::Nearest};
        };
    }
    return FuzzDecoder(DecodeGif, data, size, options);
}

#pragma once
// The body every decoder's fuzz target shares: decode, check the frames' shapes,
// and draw the first frame shrunk, as the picture box would.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/gfx/image.h"
#include "platform/picture/layout.h"
#include "platform/picture/loaders.h"

namespace tavrel::picture {

// Smaller than the real bounds, so that the fuzzer spends its time on structure
// rather than on filling huge frames; the bound checks are the same code.
inline DecodeOptions FuzzOptions() {
    DecodeOptions options;
    options.maxFramePixels = std::size_t{1} << 22;
    options.maxTotalPixels = std::size_t{1} << 24;
    return options;
}

inline int FuzzDecoder(Decoded (*decode)(Bytes, const DecodeOptions&), const std::uint8_t* data, std::size_t size,
                       const DecodeOptions& options = FuzzOptions()) {
    const Decoded decoded = decode(Bytes(data, size), options);
    if (!decoded.Ok()) return 0;
    if (decoded.picture.frames.empty()) std::abort();
    for (const Frame& frame : decoded.picture.frames) {
        if (frame.image.Empty() ||
            frame.image.pixels.size() != static_cast<std::size_t>(frame.image.width) * frame.image.height)
            std::abort();
        // Frames kept fitted are all of the fit's size.
        if (decoded.picture.fit &&
            (frame.image.width != decoded.picture.fit->width || frame.image.height != decoded.picture.fit->height))
            std::abort();
    }
    gfx::Image box(23, 17, gfx::kButtonFace);
    const gfx::Rect drawn = LayoutShrunkToFit(box.width, box.height, decoded.picture.width, decoded.picture.height);
    gfx::Stretch(box, decoded.picture.frames[0].image, drawn, gfx::StretchQuality::AreaAverage);
    return 0;
}

}  // namespace tavrel::picture

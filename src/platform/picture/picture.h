#pragma once
// Decoding the encoded picture files a picture box shows: BMP, JPEG, PNG, icon,
// cursor, GIF (every frame) and PCX, told apart by their first bytes.
//
// Frames come out as straight (not premultiplied) ARGB: whoever draws them blends
// their transparency with what lies beneath.
//
// Pictures come from untrusted files. Decoders read only inside the bytes they are
// given, and refuse pictures whose pixels exceed the bounds below: a frame of more
// than kMaxFramePixels (64 Mi pixels, 256 MiB decoded) or, for GIF, frames of more
// than kMaxTotalPixels together.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/gfx/image.h"

namespace tavrel::picture {

using Bytes = std::span<const std::uint8_t>;

inline constexpr std::size_t kMaxFramePixels = std::size_t{1} << 26;
inline constexpr std::size_t kMaxTotalPixels = std::size_t{1} << 27;

// TIFF is told apart for whoever measures pictures; no picture box shows it.
enum class PictureKind { None, Bmp, Jpeg, Png, Icon, Cursor, Gif, Pcx, Tiff };

// The kind told by the first 8 bytes; fewer than 8 bytes are no picture.
PictureKind SniffPictureKind(Bytes bytes);

struct Frame {
    gfx::Image image;  // straight ARGB, or opaque when kept fitted over a background
    int delayMs = 0;   // how long an animation shows this frame; 0 for a still picture
};

// How frames are kept when whoever shows them draws only part of them, or draws them
// at another size: the part drawn (in natural pixels) at the size it is drawn at.
struct FrameFit {
    gfx::Rect part;
    int width = 0;
    int height = 0;
    gfx::StretchQuality quality = gfx::StretchQuality::AreaAverage;
    // The opaque colour a kept frame is blended with before it is cut and stretched,
    // as whoever draws it would: a stretch averages what shows, not straight colours
    // that transparency hides.
    gfx::Pixel background = gfx::kButtonFace;

    bool operator==(const FrameFit&) const = default;
};

struct Picture {
    int width = 0;   // natural size: what the file says, whatever scale it was decoded at
    int height = 0;
    std::vector<Frame> frames;  // one for a still picture; a GIF's frames fully composed
    std::optional<FrameFit> fit;  // set when the frames are kept fitted, as fitFrames asked
    bool transparent = false;     // some pixel of a frame may be less than opaque

    bool Empty() const { return frames.empty(); }
};

struct DecodeOptions {
    // When both are above 0, the area the picture will be laid out in (display mode 2):
    // a JPEG is then decoded at the smallest DCT scale that still gives at least the
    // drawn size, so its frame may be smaller than its natural size.
    int boxWidth = 0;
    int boxHeight = 0;
    std::size_t maxFramePixels = kMaxFramePixels;
    std::size_t maxTotalPixels = kMaxTotalPixels;
    // When set, a GIF keeps each composed frame only as the fit it returns for the
    // picture's natural size, so that an animation holds its frames at the size
    // they are drawn at, beside the one full-size canvas it is composed on. A fit
    // of no size keeps one pixel.
    std::function<FrameFit(int width, int height)> fitFrames;
};

struct Decoded {
    Picture picture;
    const char* error = nullptr;  // a short reason when nothing could be decoded

    bool Ok() const { return error == nullptr; }
    static Decoded Fail(const char* reason) { return {{}, reason}; }
};

Decoded DecodePicture(Bytes bytes, const DecodeOptions& options = {});

// Every image of an icon or cursor file that decodes (a PNG or a bitmap with its
// mask), in the file's order, of its first 32; nothing for another kind of file.
std::vector<gfx::Image> DecodeIconImages(Bytes bytes, const DecodeOptions& options = {});

// Straight alpha blended with an opaque background.
gfx::Pixel BlendWithBackground(gfx::Pixel pixel, gfx::Pixel background);

}  // namespace tavrel::picture

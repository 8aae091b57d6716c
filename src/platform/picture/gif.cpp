// GIF through giflib, read record by record so that every size is checked before
// anything is allocated. Every frame is composed onto the logical screen (with the
// frame's transparency and the previous frame's disposal) and kept whole with
// straight alpha (what no frame has covered is clear), or, when the caller asks
// for it, only as it will be drawn over the caller's background: then the one
// canvas is the only full-size image, however many frames there are.

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "platform/picture/byte_reader.h"
#include "platform/picture/loaders.h"

namespace tavrel::picture {
namespace {

// Frames beyond this many are refused, whatever their size.
constexpr std::size_t kMaxFrames = 10000;
// Browsers show frames that ask for less than this as if they asked for kDefaultDelayMs.
constexpr int kMinDelayMs = 20;
constexpr int kDefaultDelayMs = 100;
constexpr gfx::Pixel kTransparent = 0;

struct Source {
    Bytes bytes;
    std::size_t position = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int length) {
    auto* source = static_cast<Source*>(gif->UserData);
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(std::max(length, 0)),
                                                    source->bytes.size() - source->position);
    std::memcpy(out, source->bytes.data() + source->position, count);
    source->position += count;
    return static_cast<int>(count);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

struct FrameControl {
    int disposal = DISPOSAL_UNSPECIFIED;
    int delayMs = 0;
    int transparent = NO_TRANSPARENT_COLOR;
};

class Composer {
public:
    Composer(GifFileType* gif, const DecodeOptions& options) : gif_(gif), options_(options) {}

    // Reads all records; false with a reason on a fault before the first frame.
    const char* Run(Picture& picture) {
        FrameControl control;
        for (;;) {
            GifRecordType record = UNDEFINED_RECORD_TYPE;
            if (DGifGetRecordType(gif_, &record) == GIF_ERROR) return Stop(picture, "bad GIF record");
            if (record == TERMINATE_RECORD_TYPE) break;
            if (record == EXTENSION_RECORD_TYPE) {
                int code = 0;
                GifByteType* block = nullptr;
                if (DGifGetExtension(gif_, &code, &block) == GIF_ERROR) return Stop(picture, "bad GIF extension");
                if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                    GraphicsControlBlock gcb{};
                    DGifExtensionToGCB(block[0], block + 1, &gcb);
                    control.disposal = gcb.DisposalMode;
                    control.delayMs = gcb.DelayTime * 10;
                    control.transparent = gcb.TransparentColor;
                }
                while (block) {
                    if (DGifGetExtensionNext(gif_, &block) == GIF_ERROR) return Stop(picture, "bad GIF extension");
                }
            } else if (record == IMAGE_DESC_RECORD_TYPE) {
                if (const char* reason = ReadFrame(picture, control)) return Stop(picture, reason);
                control = FrameControl{};
            } else {
                return Stop(picture, "bad GIF record");
            }
        }
        return picture.Empty() ? "GIF without frames" : nullptr;
    }

private:
    // A fault after complete frames keeps them: many GIFs lack their last bytes.
    static const char* Stop(const Picture& picture, const char* reason) { return picture.Empty() ? reason : nullptr; }

    const char* ReadFrame(Picture& picture, const FrameControl& control) {
        if (DGifGetImageDesc(gif_) == GIF_ERROR) return "bad GIF image descriptor";
        const GifImageDesc& desc = gif_->Image;
        if (canvas_.Empty()) {
            // A logical screen of no size takes the first frame's extent.
            const int width = gif_->SWidth > 0 ? gif_->SWidth : desc.Left + desc.Width;
            const int height = gif_->SHeight > 0 ? gif_->SHeight : desc.Top + desc.Height;
            if (!PixelCount(width, height, options_.maxFramePixels)) return "GIF size out of bounds";
            // A GIF's pixels are either opaque or clear, so a canvas cleared to the
            // fit's background composes to the frames already blended with it: kept
            // frames are then cut and stretched straight from the canvas.
            const std::optional<FrameFit> fit =
                options_.fitFrames ? std::optional(options_.fitFrames(width, height)) : std::nullopt;
            clear_ = fit ? fit->background : kTransparent;
            canvas_ = gfx::Image(width, height, clear_);
            picture.width = width;
            picture.height = height;
            if (fit) picture.fit = fit_ = Clamped(*fit);
        }
        if (picture.frames.size() >= kMaxFrames) return "too many GIF frames";
        const std::size_t canvasPixels = canvas_.pixels.size();
        if (totalPixels_ + canvasPixels > options_.maxTotalPixels) return "GIF frames out of bounds";

        const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : gif_->SColorMap;
        if (desc.Width > 0 && desc.Height > 0) {
            if (!PixelCount(desc.Width, desc.Height, options_.maxFramePixels)) return "GIF frame out of bounds";
            if (!colours) return "GIF frame without colours";
            // Only what the frame covers can change, so only that is kept to restore.
            const gfx::Rect covered = Covered(desc);
            const gfx::Image before = control.disposal == DISPOSE_PREVIOUS ? Copy(canvas_, covered) : gfx::Image();
            if (const char* reason = DrawFrame(desc, *colours, control.transparent)) {
                return reason;
            }
            Emit(picture, control);
            Dispose(covered, control.disposal, before);
        } else {
            // A frame of no size still holds its (empty) image data.
            int codeSize = 0;
            GifByteType* block = nullptr;
            if (DGifGetCode(gif_, &codeSize, &block) == GIF_ERROR) return "bad GIF image data";
            while (block) {
                if (DGifGetCodeNext(gif_, &block) == GIF_ERROR) return "bad GIF image data";
            }
            Emit(picture, control);
        }
        return nullptr;
    }

    const char* DrawFrame(const GifImageDesc& desc, const ColorMapObject& colours, int transparent) {
        std::vector<GifPixelType> line(static_cast<std::size_t>(desc.Width));
        static constexpr int kPassStart[] = {0, 4, 2, 1};
        static constexpr int kPassStep[] = {8, 8, 4, 2};
        int pass = 0;
        int row = 0;
        for (int i = 0; i < desc.Height; ++i) {
            if (DGifGetLine(gif_, line.data(), desc.Width) == GIF_ERROR) return "bad GIF image data";
            if (desc.Interlace) {
                if (i > 0) {
                    row += kPassStep[pass];
                    while (row >= desc.Height && pass < 3) row = kPassStart[++pass];
                }
            } else {
                row = i;
            }
            if (row >= desc.Height) continue;
            const int y = desc.Top + row;
            if (y < 0 || y >= canvas_.height) continue;
            gfx::Pixel* out = canvas_.Row(y);
            for (int x = 0; x < desc.Width; ++x) {
                const int canvasX = desc.Left + x;
                if (canvasX >= canvas_.width) break;
                const int index = line[static_cast<std::size_t>(x)];
                if (index == transparent || index >= colours.ColorCount) continue;
                const GifColorType& c = colours.Colors[index];
                out[canvasX] = gfx::Rgb(c.Red, c.Green, c.Blue);
            }
        }
        return nullptr;
    }

    void Emit(Picture& picture, const FrameControl& control) {
        const int delay = control.delayMs < kMinDelayMs ? kDefaultDelayMs : control.delayMs;
        picture.frames.push_back({fit_ ? Fitted(*fit_) : canvas_, delay});
        totalPixels_ += canvas_.pixels.size();
    }

    void Dispose(gfx::Rect covered, int disposal, const gfx::Image& before) {
        if (disposal == DISPOSE_BACKGROUND) {
            gfx::Fill(canvas_, covered, clear_);
        } else if (disposal == DISPOSE_PREVIOUS) {
            gfx::Blit(canvas_, before, covered.x, covered.y);
        }
    }

    // The frame's rectangle within the canvas.
    gfx::Rect Covered(const GifImageDesc& desc) const {
        const int left = std::min(desc.Left, canvas_.width), top = std::min(desc.Top, canvas_.height);
        return {left, top, std::min(desc.Width, canvas_.width - left), std::min(desc.Height, canvas_.height - top)};
    }

    static gfx::Image Copy(const gfx::Image& source, gfx::Rect part) {
        gfx::Image copy(std::max(part.width, 0), std::max(part.height, 0));
        gfx::Blit(copy, source, -part.x, -part.y);
        return copy;
    }

    // A fit within the canvas, of at least one pixel.
    FrameFit Clamped(FrameFit fit) const {
        gfx::Rect& part = fit.part;
        part.x = std::clamp(part.x, 0, canvas_.width - 1);
        part.y = std::clamp(part.y, 0, canvas_.height - 1);
        part.width = std::clamp(part.width, 1, canvas_.width - part.x);
        part.height = std::clamp(part.height, 1, canvas_.height - part.y);
        fit.width = std::max(fit.width, 1);
        fit.height = std::max(fit.height, 1);
        return fit;
    }

    // The canvas as the fit keeps it: its part, at the fit's size.
    gfx::Image Fitted(const FrameFit& fit) const {
        const bool whole = fit.part.width == canvas_.width && fit.part.height == canvas_.height;
        const bool sameSize = fit.width == fit.part.width && fit.height == fit.part.height;
        if (whole && sameSize) return canvas_;
        gfx::Image kept(fit.width, fit.height);
        if (sameSize) {
            gfx::Blit(kept, canvas_, -fit.part.x, -fit.part.y);
        } else if (whole) {
            gfx::Stretch(kept, canvas_, {0, 0, fit.width, fit.height}, fit.quality);
        } else {
            gfx::Stretch(kept, Copy(canvas_, fit.part), {0, 0, fit.width, fit.height}, fit.quality);
        }
        return kept;
    }

    GifFileType* gif_;
    const DecodeOptions& options_;
    gfx::Image canvas_;
    gfx::Pixel clear_ = kTransparent;  // what the canvas shows where no frame has drawn
    std::optional<FrameFit> fit_;
    std::size_t totalPixels_ = 0;
};

}  // namespace

Decoded DecodeGif(Bytes bytes, const DecodeOptions& options) {
    Source source{bytes};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, ReadFromMemory, &error));
    if (!gif) return Decoded::Fail("bad GIF header");
    Decoded decoded;
    if (const char* reason = Composer(gif.get(), options).Run(decoded.picture)) return Decoded::Fail(reason);
    decoded.picture.transparent = !decoded.picture.fit;
    if (decoded.picture.frames.size() == 1) decoded.picture.frames[0].delayMs = 0;
    return decoded;
}

}  // namespace tavrel::picture

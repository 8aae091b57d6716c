#include "platform/picture_box/picture_box.h"

#include <algorithm>
#include <span>
#include <utility>

#include "platform/picture/layout.h"
#include "platform/picture/picture.h"
#include "platform/picture_box/picture_box_animation.h"
#include "platform/win/window.h"

namespace tavrel {
namespace {

constexpr char kClass[] = "TavrelPictureBox";
// The colour of a thin window border on the desktop the layouts were made for.
constexpr gfx::Pixel kBorderColor = gfx::Rgb(0x64, 0x64, 0x64);
constexpr std::int32_t kThinBorder = 5;
// Posted by the animation's thread when the next frame is due.
constexpr UINT kFrameDue = WM_USER + 0x101;

enum DisplayMode : std::int32_t { kNaturalTopLeft = 0, kStretched = 1, kCentredShrunkToFit = 2 };

class PictureBox final : public Component {
public:
    ~PictureBox() override { StopAnimation(); }

    bool Create(const ComponentContext& context) {
        const LayoutSection& section = context.section;
        border_ = section.Word("border", "thin") == "thin" ? kThinBorder : 0;
        background_ = section.Color("background", gfx::kButtonFace).value_or(gfx::kButtonFace);
        displayMode_ = section.Int("display-mode", kNaturalTopLeft).value_or(kNaturalTopLeft);
        animation_ = section.Flag("animation", false).value_or(false);
        HWND handle = CreateWindowExA(0, kClass, {}, WS_CHILD | (context.visible ? WS_VISIBLE : 0), context.rect.x,
                                      context.rect.y, context.rect.width, context.rect.height, context.parent);
        if (handle == nullptr) return false;
        Attach(handle, context.ref);
        return true;
    }

    PropertyValue ReadProperty(int number) override {
        switch (number) {
            case 8: return border_;
            case 9: return static_cast<std::int32_t>(background_ & 0xFFFFFF);
            case 10: return bytes_;
            case 11: return displayMode_;
            case 12: return animation_ ? 1 : 0;
            default: return {};
        }
    }

    bool WriteProperty(int number, const PropertyValue& value) override {
        switch (number) {
            case 8: border_ = value.AsNumber(); break;
            case 9:
                background_ = static_cast<gfx::Pixel>(value.AsNumber() & 0xFFFFFF) | 0xFF000000u;
                Decode();  // transparency is blended with the background once, after decoding
                break;
            case 10:
                StopAnimation();
                picture_ = {};
                bytes_ = value.AsBytes();
                Decode();
                break;
            case 11:
                displayMode_ = value.AsNumber();
                Decode();  // the scale a JPEG is decoded at follows the layout
                break;
            case 12:
                animation_ = value.AsNumber() != 0;
                if (animation_) StartAnimation(); else StopAnimation();
                break;
            default: return false;
        }
        InvalidateWindow(Handle());
        return true;
    }

    void OnSize() {
        if (!decodeDue_ && (NeedsLargerScale() || NeedsRefit())) Decode(frame_);
        InvalidateWindow(Handle());
    }

    void OnFrameDue() {
        if (!clock_) return;  // a message of a clock that has gone
        frame_ = std::min(clock_->TakeFrame(), picture_.frames.size() - 1);
        InvalidateWindow(Handle());
    }

    void StopAnimation() { clock_.reset(); }

    void Paint() {
        if (decodeDue_) DecodeNow();
        PAINTSTRUCT paint;
        BeginPaint(Handle(), paint);
        gfx::Image& surface = paint.surface;
        const gfx::Rect whole{0, 0, surface.width, surface.height};
        gfx::Fill(surface, whole, background_);
        if (!picture_.Empty()) DrawPicture(surface);
        if (border_ != 0) gfx::Outline(surface, whole, kBorderColor);
        EndPaint(Handle(), paint);
    }

    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
            case WM_PAINT: Paint(); return 0;
            case WM_SIZE: OnSize(); return 0;
            case kFrameDue: OnFrameDue(); return 0;
            case WM_DESTROY: StopAnimation(); break;
            default: break;
        }
        return DefWindowProcA(Handle(), message, wParam, lParam);
    }

private:
    int BorderWidth() const { return border_ != 0 ? 1 : 0; }

    // The box's client area inside its border.
    gfx::Rect Area() const {
        RECT client{};
        GetClientRect(Handle(), client);
        const int inset = BorderWidth();
        return {inset, inset, std::max(0, client.right - 2 * inset), std::max(0, client.bottom - 2 * inset)};
    }

    // Where a picture of width × height goes in an area of the given size, by the
    // display mode.
    gfx::Rect Place(int areaWidth, int areaHeight, int width, int height) const {
        switch (displayMode_) {
            case kStretched: return {0, 0, areaWidth, areaHeight};
            case kCentredShrunkToFit: return picture::LayoutShrunkToFit(areaWidth, areaHeight, width, height);
            default: return {0, 0, width, height};
        }
    }
    gfx::Rect Place(int areaWidth, int areaHeight) const {
        return Place(areaWidth, areaHeight, picture_.width, picture_.height);
    }

    // What a halftone stretch gives where the display has the colours for it.
    static gfx::StretchQuality Quality() {
        return GetDisplayBitsPerPixel() > 16 ? gfx::StretchQuality::AreaAverage : gfx::StretchQuality::Nearest;
    }

    void DrawPicture(gfx::Image& surface) const {
        const gfx::Rect area = Area();
        const gfx::Rect place = Place(area.width, area.height);
        if (place.Empty()) return;
        // A fitted frame holds only its part of the picture, at the size drawn when
        // it was fitted; it goes where that part falls in the place.
        const gfx::Rect part = picture_.fit ? picture_.fit->part : gfx::Rect{0, 0, picture_.width, picture_.height};
        const auto scaled = [](int value, int drawn, int natural) {
            return static_cast<int>(static_cast<std::int64_t>(value) * drawn / natural);
        };
        const gfx::Rect target{area.x + place.x + scaled(part.x, place.width, picture_.width),
                               area.y + place.y + scaled(part.y, place.height, picture_.height),
                               scaled(part.width, place.width, picture_.width),
                               scaled(part.height, place.height, picture_.height)};
        const gfx::Image& frame = picture_.frames[frame_].image;
        if (target.width == frame.width && target.height == frame.height) {
            gfx::Blit(surface, frame, target.x, target.y);
            return;
        }
        gfx::Stretch(surface, frame, target, Quality());
    }

    // How an animation keeps its frames in this box: the part of a width × height
    // picture the area shows, at the size it is drawn at. Stretching every frame
    // once when it is decoded costs less than stretching it at every frame change,
    // and frames kept at drawn size hold far less memory than whole ones.
    picture::FrameFit FitFor(int width, int height) const {
        const gfx::Rect area = Area();
        picture::FrameFit fit;
        if (displayMode_ == kStretched || displayMode_ == kCentredShrunkToFit) {
            const gfx::Rect place = Place(area.width, area.height, width, height);
            fit.part = {0, 0, width, height};
            fit.width = place.width;
            fit.height = place.height;
        } else {
            fit.part = {0, 0, std::min(width, area.width), std::min(height, area.height)};
            fit.width = fit.part.width;
            fit.height = fit.part.height;
        }
        if (fit.width != fit.part.width || fit.height != fit.part.height) fit.quality = Quality();
        fit.background = background_;
        return fit;
    }

    // Whether the frames were fitted to a layout the box no longer has.
    bool NeedsRefit() const {
        if (!picture_.fit) return false;
        const picture::FrameFit wanted = FitFor(picture_.width, picture_.height);
        if (wanted.width <= 0 || wanted.height <= 0) return false;  // nothing shows: keep what there is
        return !(wanted == *picture_.fit);
    }

    // The area to decode a JPEG for: the box's own, or its window's client area where
    // that is larger. A box is commonly sized to fill its window right after its
    // picture is set (the viewer's is), and one decode at the larger scale costs less
    // than decoding twice.
    gfx::Point DecodeArea() const {
        const gfx::Rect area = Area();
        RECT parent{};
        GetClientRect(GetParent(Handle()), parent);
        const int inset = 2 * BorderWidth();
        return {std::max(area.width, static_cast<int>(parent.right) - inset),
                std::max(area.height, static_cast<int>(parent.bottom) - inset)};
    }

    // Whether the picture was decoded smaller than its natural size and the box now
    // draws it larger than that.
    bool NeedsLargerScale() const {
        if (picture_.Empty() || picture_.fit) return false;
        const gfx::Image& frame = picture_.frames.front().image;
        if (frame.width >= picture_.width && frame.height >= picture_.height) return false;
        const gfx::Rect area = Area();
        const gfx::Rect place = Place(area.width, area.height);
        return place.width > frame.width || place.height > frame.height;
    }

    // Decoding waits for the next paint, so that a box resized right after its
    // picture is set (the viewer's is) decodes once, for the size it is drawn at.
    // The old picture goes at once: two large pictures are never held together.
    void Decode(std::size_t firstFrame = 0) {
        StopAnimation();
        picture_ = {};
        frame_ = firstFrame;
        decodeDue_ = !bytes_.empty();
    }

    void DecodeNow() {
        decodeDue_ = false;
        picture::DecodeOptions options;
        if (displayMode_ == kCentredShrunkToFit) {
            const gfx::Point area = DecodeArea();
            options.boxWidth = area.x;
            options.boxHeight = area.y;
        }
        options.fitFrames = [this](int width, int height) { return FitFor(width, height); };
        picture::Decoded decoded = picture::DecodePicture(std::span(bytes_.data(), bytes_.size()), options);
        if (decoded.Ok()) picture_ = std::move(decoded.picture);
        BlendFrames();
        if (frame_ >= picture_.frames.size()) frame_ = 0;
        StartAnimation();
    }

    // Frames kept whole carry straight alpha; they are blended with the background
    // once here, so that every paint only copies or stretches opaque pixels, as
    // fitted frames already are.
    void BlendFrames() {
        if (!picture_.transparent) return;
        for (picture::Frame& frame : picture_.frames) {
            for (gfx::Pixel& pixel : frame.image.pixels) pixel = picture::BlendWithBackground(pixel, background_);
        }
        picture_.transparent = false;
    }

    void StartAnimation() {
        if (!animation_ || clock_ || picture_.frames.size() < 2) return;
        std::vector<int> delays;
        delays.reserve(picture_.frames.size());
        for (const picture::Frame& frame : picture_.frames) delays.push_back(frame.delayMs);
        clock_ = std::make_unique<picture::FrameClock>(Handle(), kFrameDue, std::move(delays), frame_);
    }

    std::int32_t border_ = kThinBorder;
    gfx::Pixel background_ = gfx::kButtonFace;
    std::int32_t displayMode_ = kNaturalTopLeft;
    bool animation_ = false;
    ByteBuffer bytes_;             // kept to decode again at another scale or background
    picture::Picture picture_;
    bool decodeDue_ = false;       // bytes_ are to be decoded before the next paint
    std::size_t frame_ = 0;        // the frame shown
    std::unique_ptr<picture::FrameClock> clock_;
};

}  // namespace

std::unique_ptr<Component> CreatePictureBox(const ComponentContext& context) {
    static const bool registered = [] {
        // Transparent: every paint fills the whole box itself.
        RegisterWindowClass(WindowClass{kClass, Component::WindowProc<PictureBox>, gfx::kButtonFace, true});
        return true;
    }();
    (void)registered;
    auto box = std::make_unique<PictureBox>();
    if (!box->Create(context)) return nullptr;
    return box;
}

}  // namespace tavrel

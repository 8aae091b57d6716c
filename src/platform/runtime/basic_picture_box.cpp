/*
 * Registers its window class once, on the first creation. Each box reads its settings, makes a
 * child window and attaches itself to it; BoxProc then routes WM_PAINT to Paint, which draws only
 * the background and an optional border. The picture, display mode and animation are stored and
 * handed back through properties, but they never change the drawing.
 */
#include "platform/runtime/basic_picture_box.h"

#include "platform/win/window.h"

namespace tavrel {
namespace {

constexpr char kClass[] = "TavrelBasicPictureBox";
// An opaque pixel, so it is drawn as is over the background.
constexpr gfx::Pixel kBorderColor = gfx::Rgb(0x64, 0x64, 0x64);

class BasicPictureBox final : public Component {
public:
    bool Create(const ComponentContext& context) {
        // Any word other than "thin", or none at all, means no border.
        thinBorder_ = context.section.Word("border", "thin") == "thin";
        background_ = context.section.Color("background", gfx::kButtonFace).value_or(gfx::kButtonFace);
        displayMode_ = context.section.Int("display-mode", 0).value_or(0);
        animation_ = context.section.Flag("animation", false).value_or(false);
        HWND handle = CreateWindowExA(0, kClass, {}, WS_CHILD | (context.visible ? WS_VISIBLE : 0), context.rect.x,
                                      context.rect.y, context.rect.width, context.rect.height, context.parent);
        if (handle == nullptr) return false;
        Attach(handle, context.ref);
        return true;
    }

    PropertyValue ReadProperty(int number) override {
        switch (number) {
            case 8: return thinBorder_ ? 5 : 0;
            // Masks off the alpha byte: a stored 0xFF123456 reads back as 0x123456.
            case 9: return static_cast<std::int32_t>(background_ & 0xFFFFFF);
            case 10: return picture_;
            case 11: return displayMode_;
            case 12: return animation_ ? 1 : 0;
            default: return {};
        }
    }

    bool WriteProperty(int number, const PropertyValue& value) override {
        switch (number) {
            case 8: thinBorder_ = value.AsNumber() != 0; break;
            // Forces full alpha, so that a written 0x123456 is stored as 0xFF123456 and painted
            // opaque.
            case 9: background_ = static_cast<gfx::Pixel>(value.AsNumber()) | 0xFF000000u; break;
            case 10: picture_ = value.AsBytes(); break;
            case 11: displayMode_ = value.AsNumber(); break;
            case 12: animation_ = value.AsNumber() != 0; break;
            default: return false;
        }
        // Repaints after every accepted write, including properties that do not change the
        // drawing.
        InvalidateWindow(Handle());
        return true;
    }

    void Paint() {
        PAINTSTRUCT paint;
        BeginPaint(Handle(), paint);
        gfx::Rect all{0, 0, paint.surface.width, paint.surface.height};
        gfx::Fill(paint.surface, all, background_);
        if (thinBorder_) gfx::Outline(paint.surface, all, kBorderColor);
        EndPaint(Handle(), paint);
    }

private:
    bool thinBorder_ = true;
    gfx::Pixel background_ = gfx::kButtonFace;
    ByteBuffer picture_;
    std::int32_t displayMode_ = 0;
    bool animation_ = false;
};

LRESULT BoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The cast gives nullptr before Attach, after the component is gone, and for a component of
    // another kind, and then the default handling applies.
    auto* box = dynamic_cast<BasicPictureBox*>(Component::FromHandle(hwnd));
    if (box != nullptr) {
        if (message == WM_PAINT) {
            box->Paint();
            return 0;
        }
        // The border is drawn along the edges, so a new size needs a full repaint rather than just
        // the newly exposed strip.
        if (message == WM_SIZE) InvalidateWindow(hwnd);
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

std::unique_ptr<Component> CreateBasicPictureBox(const ComponentContext& context) {
    // The static initializer registers the class exactly once, even when boxes are created from
    // several threads.
    static const bool registered = [] {
        RegisterWindowClass(WindowClass{kClass, BoxProc, gfx::kButtonFace, true});
        return true;
    }();
    (void)registered;
    auto box = std::make_unique<BasicPictureBox>();
    // On failure the box is destroyed here and no window was attached.
    if (!box->Create(context)) return nullptr;
    return box;
}

}  // namespace tavrel

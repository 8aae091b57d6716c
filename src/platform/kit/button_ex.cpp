// ButtonEx: a flat accent button with hover and pressed looks. A click is a press
// on the button followed by the release over it; the button holds the mouse
// capture between the two, so a release elsewhere is seen and raises nothing.

#include "platform/kit/kit.h"
#include "platform/kit/skin.h"
#include "platform/kit/text_component.h"
#include "platform/text/codepage.h"
#include "platform/win/window.h"

namespace tavrel::kit {
namespace {

constexpr char kClass[] = "TavrelButtonEx";
constexpr int kCornerRadius = 4;

class ButtonEx final : public TextComponent {
public:
    bool Create(const ComponentContext& context) { return TextComponent::Create(context, kClass, "caption"); }

    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
            case WM_MOUSEMOVE: {
                MarkHot(Handle());
                const bool over = Contains(lParam);
                if (over != hot_) {
                    hot_ = over;
                    InvalidateWindow(Handle());
                }
                return 0;
            }
            case kHotLost:
                if (hot_) {
                    hot_ = false;
                    InvalidateWindow(Handle());
                }
                return 0;
            case WM_LBUTTONDOWN:
                held_ = true;
                hot_ = true;
                SetCapture(Handle());
                InvalidateWindow(Handle());
                return 0;
            case WM_LBUTTONUP: {
                if (!held_) return 0;
                const bool clicked = Contains(lParam);
                held_ = false;
                hot_ = clicked;
                ReleaseCapture();
                InvalidateWindow(Handle());
                // Last: the program's handler may do anything, this button's end included.
                if (clicked) RaiseEvent(0);
                return 0;
            }
            case WM_CAPTURECHANGED:
                if (held_) {
                    held_ = false;
                    InvalidateWindow(Handle());
                }
                return 0;
            case WM_PAINT: Paint(); return 0;
            default: break;
        }
        return DefWindowProcA(Handle(), message, wParam, lParam);
    }

private:
    bool Contains(LPARAM point) const {
        RECT client{};
        GetClientRect(Handle(), client);
        const int x = GET_X_LPARAM(point), y = GET_Y_LPARAM(point);
        return x >= 0 && y >= 0 && x < client.right && y < client.bottom;
    }

    void Paint() {
        PAINTSTRUCT paint;
        BeginPaint(Handle(), paint);
        gfx::Image& surface = paint.surface;
        const gfx::Rect all{0, 0, surface.width, surface.height};
        const bool pressed = held_ && hot_;
        const gfx::Pixel face = pressed ? palette::kAccentPressed : hot_ ? palette::kAccentHot : palette::kAccent;
        FillRounded(surface, all, kCornerRadius, palette::kAccentEdge);
        FillRounded(surface, {1, 1, all.width - 2, all.height - 2}, kCornerRadius - 1, face);
        gfx::Rect textBox = all;
        if (pressed) textBox.y += 1;  // the caption sinks a little under the finger
        KitFont().DrawLine(surface, Utf8FromAnsi(CurrentText()), textBox, palette::kWhite, gfx::HorizontalAlign::Center);
        EndPaint(Handle(), paint);
    }

    bool hot_ = false;   // the pointer is over the button
    bool held_ = false;  // a press began on the button and the left button is still down
};

}  // namespace

std::unique_ptr<Component> CreateSkinnedButton(const ComponentContext& context) {
    RegisterKitClass(kClass, Component::WindowProc<ButtonEx>, palette::kBody, true);
    auto button = std::make_unique<ButtonEx>();
    if (!button->Create(context)) return nullptr;
    return button;
}

}  // namespace tavrel::kit

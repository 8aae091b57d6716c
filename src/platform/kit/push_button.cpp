/*
 * Drives a push button from its window's messages and paints it in one of two looks. hot_ follows
 * the pointer and held_ follows a press. The press takes the mouse capture, so the release is seen
 * wherever it happens, and it is a click only if the release lands inside the client area. MarkHot
 * keeps one kit window hot at a time, and the kHotLost it sends to the previous one clears this
 * button's hover look.
 */
#include "platform/kit/push_button.h"

#include "platform/kit/skin.h"
#include "platform/text/codepage.h"
#include "platform/win/window.h"

namespace tavrel::kit {
namespace {

constexpr int kCornerRadius = 4;

namespace dialog {
constexpr gfx::Pixel kFace = gfx::Rgb(0xE1, 0xE1, 0xE1);
constexpr gfx::Pixel kPressed = gfx::Rgb(0xCC, 0xE4, 0xF7);
constexpr gfx::Pixel kEdge = gfx::Rgb(0x00, 0x78, 0xD7);
constexpr gfx::Pixel kText = gfx::Rgb(0, 0, 0);
}  // namespace dialog

// Client coordinates are signed, so a captured pointer left of or above the button gives a
// negative x or y and counts as outside.
bool Contains(HWND hwnd, LPARAM point) {
    RECT client{};
    GetClientRect(hwnd, client);
    const int x = GET_X_LPARAM(point), y = GET_Y_LPARAM(point);
    return x >= 0 && y >= 0 && x < client.right && y < client.bottom;
}

}  // namespace

bool PushButton::OnMessage(HWND hwnd, UINT message, LPARAM lParam, const Text& caption, bool& clicked) {
    clicked = false;
    switch (message) {
        case WM_MOUSEMOVE: {
            MarkHot(hwnd);
            // While the capture is held, moving off the button clears hot_. That drops the pressed
            // look without ending the press.
            const bool over = Contains(hwnd, lParam);
            if (over != hot_) {
                hot_ = over;
                InvalidateWindow(hwnd);
            }
            return true;
        }
        case kHotLost:
            if (hot_) {
                hot_ = false;
                InvalidateWindow(hwnd);
            }
            return true;
        case WM_LBUTTONDOWN:
            held_ = true;
            // The press repaints at once in the pressed look, with held and hot both set.
            hot_ = true;
            SetCapture(hwnd);
            InvalidateWindow(hwnd);
            return true;
        case WM_LBUTTONUP:
            // A release with no press on this button, such as one dragged in from elsewhere, is
            // swallowed.
            if (!held_) return true;
            clicked = Contains(hwnd, lParam);
            // held_ is cleared before ReleaseCapture, so the WM_CAPTURECHANGED that follows finds
            // no press to cancel.
            held_ = false;
            hot_ = clicked;
            ReleaseCapture();
            InvalidateWindow(hwnd);
            return true;
        case WM_CAPTURECHANGED:
            // If anything else takes the capture, the press is cancelled without a click.
            if (held_) {
                held_ = false;
                InvalidateWindow(hwnd);
            }
            return true;
        case WM_PAINT: Paint(hwnd, caption); return true;
        default: return false;
    }
}

void PushButton::Paint(HWND hwnd, const Text& caption) const {
    PAINTSTRUCT paint;
    BeginPaint(hwnd, paint);
    gfx::Image& surface = paint.surface;
    const gfx::Rect all{0, 0, surface.width, surface.height};
    // The button looks pressed only while it is held and the pointer is still over it.
    const bool pressed = held_ && hot_;
    const std::string captionUtf8 = Utf8FromAnsi(caption);
    if (look_ == ButtonLook::Accent) {
        const gfx::Pixel face = pressed ? palette::kAccentPressed : hot_ ? palette::kAccentHot : palette::kAccent;
        // The edge colour fills the whole rounded shape, and the face is laid one pixel inside it
        // with a radius one smaller, which leaves a one-pixel rounded border.
        FillRounded(surface, all, kCornerRadius, palette::kAccentEdge);
        FillRounded(surface, {1, 1, all.width - 2, all.height - 2}, kCornerRadius - 1, face);
        gfx::Rect textBox = all;
        if (pressed) textBox.y += 1;  // the caption sinks a little under the finger
        KitFont().DrawLine(surface, captionUtf8, textBox, palette::kWhite, gfx::HorizontalAlign::Center);
    } else {
        gfx::Fill(surface, all, pressed ? dialog::kPressed : dialog::kFace);
        gfx::Outline(surface, all, dialog::kEdge);
        // Two nested outlines give the dialog look its double edge.
        gfx::Outline(surface, {1, 1, all.width - 2, all.height - 2}, dialog::kEdge);
        KitFont().DrawLine(surface, captionUtf8, all, dialog::kText, gfx::HorizontalAlign::Center);
    }
    EndPaint(hwnd, paint);
}

}  // namespace tavrel::kit

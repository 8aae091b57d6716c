// WindowEx: the skin of a whole borderless top-level window.
//
// Whatever its stored placement, the frame's child window covers its window's
// client area, below every other component, and follows the window's size: it
// subclasses its window to hear WM_SIZE. It paints the body, a caption strip with
// no title, a thin border, and three caption buttons at the strip's right end:
// minimise, maximise/restore and close. A press on the strip's free part starts
// the system move; the edges never resize.

#include "platform/kit/kit.h"
#include "platform/kit/skin.h"
#include "platform/win/window.h"

namespace tavrel::kit {
namespace {

constexpr char kClass[] = "TavrelWindowEx";
constexpr int kCaptionHeight = 30;
constexpr int kCaptionButtonWidth = 40;
constexpr int kGlyph = 10;  // the caption glyphs' box, in pixels

enum class CaptionPart { None, Caption, Minimize, Maximize, Close, Body };

gfx::Rect CaptionButtonRect(int clientWidth, CaptionPart part) {
    const int slot = part == CaptionPart::Minimize ? 0 : part == CaptionPart::Maximize ? 1 : 2;
    const int left = clientWidth - 1 - 3 * kCaptionButtonWidth + slot * kCaptionButtonWidth;
    return {left, 1, kCaptionButtonWidth, kCaptionHeight - 1};
}

// What a frame keeps on the window it skins: that window's previous procedure and
// the frame's child window. It goes with the window.
struct Host {
    LONG_PTR previous = 0;
    HWND frame = nullptr;
};

LRESULT HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const Host* found = FindWindowExtra<Host>(hwnd);
    if (found == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
    const Host host = *found;
    if (message == WM_SIZE && wParam != SIZE_MINIMIZED && IsWindow(host.frame)) {
        MoveWindow(host.frame, 0, 0, LOWORD(lParam), HIWORD(lParam));
        InvalidateWindow(host.frame);  // the maximise button changes its glyph
    }
    return CallWindowProcA(host.previous, hwnd, message, wParam, lParam);
}

class WindowEx final : public Component {
public:
    ~WindowEx() override { ForgetHot(Handle()); }

    bool Create(const ComponentContext& context) {
        RECT client{};
        GetClientRect(context.parent, client);
        HWND handle = CreateWindowExA(0, kClass, {}, WS_CHILD | (context.visible ? WS_VISIBLE : 0), 0, 0,
                                      client.right, client.bottom, context.parent);
        if (handle == nullptr) return false;
        Attach(handle, context.ref);
        Host host;
        host.frame = handle;
        host.previous = SetWindowLongA(context.parent, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&HostProc));
        SetWindowExtra(context.parent, host);
        return true;
    }

    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
            case WM_MOUSEMOVE: {
                MarkHot(Handle());
                SetHot(PartAt(lParam));
                return 0;
            }
            case kHotLost: SetHot(CaptionPart::None); return 0;
            case WM_LBUTTONDOWN: {
                const CaptionPart part = PartAt(lParam);
                if (IsCaptionButton(part)) {
                    held_ = part;
                    SetHot(part);
                    SetCapture(Handle());
                    InvalidateWindow(Handle());
                } else if (part == CaptionPart::Caption) {
                    // The strip is the window's caption: it drags the window.
                    ReleaseCapture();
                    SendMessageA(GetParent(Handle()), WM_NCLBUTTONDOWN, HTCAPTION, 0);
                }
                return 0;
            }
            case WM_LBUTTONUP: {
                if (held_ == CaptionPart::None) return 0;
                const CaptionPart pressed = held_;
                const bool over = PartAt(lParam) == pressed;
                held_ = CaptionPart::None;
                ReleaseCapture();
                InvalidateWindow(Handle());
                // Last: closing the window ends this frame too.
                if (over) Perform(pressed);
                return 0;
            }
            case WM_CAPTURECHANGED:
                if (held_ != CaptionPart::None) {
                    held_ = CaptionPart::None;
                    InvalidateWindow(Handle());
                }
                return 0;
            case WM_PAINT: Paint(); return 0;
            default: return DefWindowProcA(Handle(), message, wParam, lParam);
        }
    }

private:
    static bool IsCaptionButton(CaptionPart part) {
        return part == CaptionPart::Minimize || part == CaptionPart::Maximize || part == CaptionPart::Close;
    }

    int ClientWidth() const {
        RECT client{};
        GetClientRect(Handle(), client);
        return client.right;
    }

    CaptionPart PartAt(LPARAM point) const {
        const gfx::Point p{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
        const int width = ClientWidth();
        for (CaptionPart part : {CaptionPart::Minimize, CaptionPart::Maximize, CaptionPart::Close}) {
            if (CaptionButtonRect(width, part).Contains(p)) return part;
        }
        if (p.x < 0 || p.x >= width || p.y < 0) return CaptionPart::None;
        return p.y < kCaptionHeight ? CaptionPart::Caption : CaptionPart::Body;
    }

    void SetHot(CaptionPart part) {
        if (!IsCaptionButton(part)) part = CaptionPart::None;
        if (part == hot_) return;
        hot_ = part;
        InvalidateWindow(Handle());
    }

    void Perform(CaptionPart part) {
        HWND window = GetParent(Handle());
        switch (part) {
            case CaptionPart::Minimize: ShowWindow(window, SW_MINIMIZE); break;
            case CaptionPart::Maximize: ShowWindow(window, IsZoomed(window) ? SW_RESTORE : SW_SHOWMAXIMIZED); break;
            case CaptionPart::Close: SendMessageA(window, WM_CLOSE, 0, 0); break;
            default: break;
        }
    }

    void Paint() {
        PAINTSTRUCT paint;
        BeginPaint(Handle(), paint);
        gfx::Image& surface = paint.surface;
        const int width = surface.width, height = surface.height;
        gfx::Fill(surface, {0, 0, width, height}, palette::kBody);
        gfx::Fill(surface, {0, 0, width, kCaptionHeight}, palette::kCaption);
        gfx::Fill(surface, {0, kCaptionHeight - 1, width, 1}, palette::kCaptionRule);
        for (CaptionPart part : {CaptionPart::Minimize, CaptionPart::Maximize, CaptionPart::Close}) PaintCaptionButton(surface, part);
        // A maximised window meets the screen's edges: no border there.
        if (!IsZoomed(GetParent(Handle()))) gfx::Outline(surface, {0, 0, width, height}, palette::kWindowBorder);
        EndPaint(Handle(), paint);
    }

    void PaintCaptionButton(gfx::Image& surface, CaptionPart part) {
        const gfx::Rect box = CaptionButtonRect(surface.width, part);
        const bool pressed = held_ == part && hot_ == part;
        const bool close = part == CaptionPart::Close;
        gfx::Pixel glyph = palette::kGlyph;
        if (pressed || hot_ == part) {
            gfx::Pixel face = close ? (pressed ? palette::kClosePressed : palette::kCloseHot)
                                    : (pressed ? palette::kCaptionButtonPressed : palette::kCaptionButtonHot);
            gfx::Fill(surface, box, face);
            if (close) glyph = palette::kWhite;
        }
        const int x = box.x + (box.width - kGlyph) / 2;
        const int y = box.y + (box.height - kGlyph) / 2;
        switch (part) {
            case CaptionPart::Minimize: gfx::Fill(surface, {x, y + kGlyph / 2, kGlyph, 1}, glyph); break;
            case CaptionPart::Maximize:
                if (IsZoomed(GetParent(Handle()))) {
                    // Restore: a window in front of another.
                    gfx::Fill(surface, {x + 2, y, kGlyph - 2, 1}, glyph);
                    gfx::Fill(surface, {x + kGlyph - 1, y, 1, kGlyph - 2}, glyph);
                    gfx::Outline(surface, {x, y + 2, kGlyph - 2, kGlyph - 2}, glyph);
                } else {
                    gfx::Outline(surface, {x, y, kGlyph, kGlyph}, glyph);
                }
                break;
            case CaptionPart::Close: {
                const float left = static_cast<float>(x), top = static_cast<float>(y);
                const float size = static_cast<float>(kGlyph);
                DrawSmoothLine(surface, left, top, left + size, top + size, 1.1f, glyph);
                DrawSmoothLine(surface, left + size, top, left, top + size, 1.1f, glyph);
                break;
            }
            default: break;
        }
    }

    CaptionPart hot_ = CaptionPart::None;   // the caption button under the pointer
    CaptionPart held_ = CaptionPart::None;  // the caption button a press began on, while the left button is down
};

}  // namespace

std::unique_ptr<Component> CreateSkinnedFrame(const ComponentContext& context) {
    RegisterKitClass(kClass, Component::WindowProc<WindowEx>, palette::kBody, false);
    auto frame = std::make_unique<WindowEx>();
    if (!frame->Create(context)) return nullptr;
    return frame;
}

}  // namespace tavrel::kit

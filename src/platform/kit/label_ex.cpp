// LabelEx: one line of text on whatever lies beneath it, left-aligned and
// vertically centred, cut off at the label's right edge. Every mouse movement
// over it raises event 1 with the pointer's position in the label.

#include "platform/kit/kit.h"
#include "platform/kit/skin.h"
#include "platform/kit/text_component.h"
#include "platform/text/codepage.h"
#include "platform/win/window.h"

namespace tavrel::kit {
namespace {

constexpr char kClass[] = "TavrelLabelEx";

class LabelEx final : public TextComponent {
public:
    bool Create(const ComponentContext& context) { return TextComponent::Create(context, kClass, "text"); }

    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
            case WM_MOUSEMOVE:
                MarkHot(Handle());
                RaiseEvent(1, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
                return 0;
            case WM_PAINT: Paint(); return 0;
            default: return DefWindowProcA(Handle(), message, wParam, lParam);
        }
    }

private:
    void Paint() {
        PAINTSTRUCT paint;
        BeginPaint(Handle(), paint);
        // One line: a line break shows as the end of what is drawn.
        std::string line = Utf8FromAnsi(CurrentText());
        if (auto end = line.find_first_of("\r\n"); end != std::string::npos) line.resize(end);
        KitFont().DrawLine(paint.surface, line, {0, 0, paint.surface.width, paint.surface.height}, palette::kText,
                           gfx::HorizontalAlign::Left);
        EndPaint(Handle(), paint);
    }

};

}  // namespace

std::unique_ptr<Component> CreateSkinnedLabel(const ComponentContext& context) {
    RegisterKitClass(kClass, Component::WindowProc<LabelEx>, palette::kBody, true);
    auto label = std::make_unique<LabelEx>();
    if (!label->Create(context)) return nullptr;
    return label;
}

}  // namespace tavrel::kit

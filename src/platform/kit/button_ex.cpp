// ButtonEx: the kit's push button in its accent look, raising event 0 at a click.

#include "platform/kit/kit.h"
#include "platform/kit/push_button.h"
#include "platform/kit/skin.h"
#include "platform/kit/text_component.h"
#include "platform/win/window.h"

namespace tavrel::kit {
namespace {

constexpr char kClass[] = "TavrelButtonEx";

class ButtonEx final : public TextComponent {
public:
    bool Create(const ComponentContext& context) { return TextComponent::Create(context, kClass, "caption"); }

    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        bool clicked = false;
        if (!button_.OnMessage(Handle(), message, lParam, CurrentText(), clicked)) {
            return DefWindowProcA(Handle(), message, wParam, lParam);
        }
        // Last: the program's handler may do anything, this button's end included.
        if (clicked) RaiseEvent(0);
        return 0;
    }

private:
    PushButton button_{ButtonLook::Accent};
};

}  // namespace

std::unique_ptr<Component> CreateSkinnedButton(const ComponentContext& context) {
    RegisterKitClass(kClass, Component::WindowProc<ButtonEx>, palette::kBody, true);
    auto button = std::make_unique<ButtonEx>();
    if (!button->Create(context)) return nullptr;
    return button;
}

}  // namespace tavrel::kit

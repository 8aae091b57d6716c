// ListboxEx: an empty list, drawn as a white field with a thin border.

#include "platform/kit/kit.h"
#include "platform/kit/skin.h"
#include "platform/win/window.h"

namespace tavrel::kit {
namespace {

constexpr char kClass[] = "TavrelListboxEx";

// A component with no text: it only takes the kit's hot window and paints its border.
class ListboxEx final : public Component {
public:
    // Drops this window as the hot window, so MarkHot never keeps the handle of a destroyed list.
    ~ListboxEx() override { ForgetHot(Handle()); }

    bool Create(const ComponentContext& context) {
        // The window has no title; WS_VISIBLE is set only when the context asks for it.
        HWND handle = CreateWindowExA(0, kClass, {}, WS_CHILD | (context.visible ? WS_VISIBLE : 0), context.rect.x,
                                      context.rect.y, context.rect.width, context.rect.height, context.parent);
        if (handle == nullptr) return false;
        Attach(handle, context.ref);
        return true;
    }

    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
            // Taking the hot window sends kHotLost to the previous one; the list itself leaves
            // that message to DefWindowProcA.
            case WM_MOUSEMOVE: MarkHot(Handle()); return 0;
            case WM_PAINT: {
                PAINTSTRUCT paint;
                BeginPaint(Handle(), paint);
                // The white field comes from the class background, so only the border is drawn.
                gfx::Outline(paint.surface, {0, 0, paint.surface.width, paint.surface.height}, palette::kFieldBorder);
                EndPaint(Handle(), paint);
                return 0;
            }
            default: return DefWindowProcA(Handle(), message, wParam, lParam);
        }
    }
};

}  // namespace

std::unique_ptr<Component> CreateSkinnedListBox(const ComponentContext& context) {
    RegisterKitClass(kClass, Component::WindowProc<ListboxEx>, palette::kWhite, false);
    auto list = std::make_unique<ListboxEx>();
    if (!list->Create(context)) return nullptr;
    return list;
}

}  // namespace tavrel::kit

#pragma once
// Component kinds: the controls a layout may place on a window.
//
// A kind is a factory registered by name ("PictureBox", "ButtonEx", ...). The run
// time calls it while it builds a window, in the layout's stored order; the
// factory creates the component's child window (WS_CHILD, a window class of its
// own, at context.rect in the window's client area, WS_VISIBLE when
// context.visible) and gives back the component object. The run time then puts
// the child below the ones made before it, so the first component is on top.
//
// The run time handles properties 0 left, 1 top, 2 width and 3 height of every
// component itself (moving the child window, which gets WM_MOVE / WM_SIZE);
// everything else goes to ReadProperty / WriteProperty. A component raises its
// events (click, mouse move, ...) with RaiseEvent; during the build of the window
// events reach nobody.
//
// An unknown kind in a layout is a run-time fault when the layouts are read.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gfx/image.h"
#include "platform/runtime/layout.h"
#include "platform/runtime/window_ref.h"
#include "platform/win/types.h"
#include "platform/win/window.h"

namespace tavrel {

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();
    HWND Handle() const { return handle_; }

    // The value of a property by number; empty when the kind has no such property.
    virtual PropertyValue ReadProperty(int number);
    // Sets a property; the value is the caller's (copy what you keep). False when
    // the kind has no such property.
    virtual bool WriteProperty(int number, const PropertyValue& value);

    // Hands the event to the program's handler bound in the layout, if any.
    void RaiseEvent(int event, std::int32_t first = 0, std::int32_t second = 0) const;

    // The component whose child window this is, or nullptr.
    static Component* FromHandle(HWND hwnd);

    // The window procedure of a component class whose kind handles its messages in
    // OnMessage: messages before the component is attached, or after it is gone,
    // get the default handling.
    template <typename Kind>
    static LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (auto* component = dynamic_cast<Kind*>(FromHandle(hwnd))) {
            return component->OnMessage(message, wParam, lParam);
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }

protected:
    // Components call this once their child window exists.
    void Attach(HWND handle, WindowRef ref);

private:
    HWND handle_ = nullptr;
    WindowRef ref_;
};

struct ComponentContext {
    const LayoutSection& section;  // the component's stored settings
    WindowRef ref;
    HWND parent;                   // the window's handle
    gfx::Rect rect;                // position 0 0 / size w h from the layout
    bool visible;                  // setting "visible", yes when absent
};

// Gives nullptr when the child window cannot be made (a run-time fault).
using ComponentFactory = std::function<std::unique_ptr<Component>(const ComponentContext&)>;

void RegisterComponentKind(const std::string& kind, ComponentFactory factory);
bool IsComponentKindRegistered(std::string_view kind);
std::unique_ptr<Component> CreateComponent(const ComponentContext& context);

}  // namespace tavrel

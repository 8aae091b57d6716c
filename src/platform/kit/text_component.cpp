/*
 * Keeps one text for a kit control: it is loaded from the control's stored setting when the
 * control is made, read and written as property 8, and each write repaints the window.
 */
#include "platform/kit/text_component.h"

#include "platform/kit/skin.h"
#include "platform/win/window.h"

namespace tavrel::kit {

namespace {
constexpr int kTextProperty = 8;
}

// Tells the hot-control tracking declared in skin.h that this control is going.
TextComponent::~TextComponent() { ForgetHot(Handle()); }

bool TextComponent::Create(const ComponentContext& context, const char* windowClass, const char* textSetting) {
    // The text is loaded before the window is made, so on failure text_ still holds it even though
    // no window is attached.
    text_ = context.section.TextValue(textSetting);
    HWND handle = CreateWindowExA(0, windowClass, {}, WS_CHILD | (context.visible ? WS_VISIBLE : 0), context.rect.x,
                                  context.rect.y, context.rect.width, context.rect.height, context.parent);
    if (handle == nullptr) return false;
    Attach(handle, context.ref);
    return true;
}

PropertyValue TextComponent::ReadProperty(int number) {
    // Any other property number gives an empty value.
    if (number == kTextProperty) return text_;
    return {};
}

bool TextComponent::WriteProperty(int number, const PropertyValue& value) {
    if (number != kTextProperty) return false;
    text_ = value.AsText();
    // Marks the window for repainting so the new text is drawn.
    InvalidateWindow(Handle());
    return true;
}

}  // namespace tavrel::kit

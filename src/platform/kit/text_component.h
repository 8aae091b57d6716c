#pragma once
// A kit control that shows one text, property 8: a button's caption, a label's text.

#include "platform/runtime/components.h"

namespace tavrel::kit {

class TextComponent : public Component {
public:
    ~TextComponent() override;

    // Makes the control's child window of the given class, its text taken from the
    // stored setting of that name. False when the window cannot be made.
    bool Create(const ComponentContext& context, const char* windowClass, const char* textSetting);

    PropertyValue ReadProperty(int number) override;
    // Property 8 takes a copy of the text and repaints.
    bool WriteProperty(int number, const PropertyValue& value) override;

protected:
    const Text& CurrentText() const { return text_; }

private:
    Text text_;
};

}  // namespace tavrel::kit

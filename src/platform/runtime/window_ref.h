#pragma once
// A window or control of the stored layouts, and the values of its properties.

#include <cstdint>
#include <variant>

#include "platform/text/text.h"

namespace tavrel {

// (window number, control number); control 0 is the window itself. The numbers
// are the ones the layouts give their window and component sections.
struct WindowRef {
    int window = 0;
    int control = 0;
    friend bool operator==(const WindowRef&, const WindowRef&) = default;
    friend auto operator<=>(const WindowRef&, const WindowRef&) = default;
};

// A property's value: a 32-bit number, a text or a byte buffer; empty when the
// property is unknown or the window is not loaded.
class PropertyValue {
public:
    PropertyValue() = default;
    PropertyValue(std::int32_t number) : value_(number) {}
    PropertyValue(Text text) : value_(std::move(text)) {}
    PropertyValue(const char* text) : value_(Text(text ? text : "")) {}
    PropertyValue(ByteBuffer bytes) : value_(std::move(bytes)) {}

    bool IsEmpty() const { return std::holds_alternative<std::monostate>(value_); }
    bool IsText() const { return std::holds_alternative<Text>(value_); }

    // Conversions as the run time makes them: a text or byte property read as a
    // number gives its decimal value (0 when it is none), a number read as a text
    // gives its decimal form, bytes read as a text stop at the first zero byte.
    std::int32_t AsNumber() const;
    Text AsText() const;
    ByteBuffer AsBytes() const;

private:
    std::variant<std::monostate, std::int32_t, Text, ByteBuffer> value_;
};

}  // namespace tavrel

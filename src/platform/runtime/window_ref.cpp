/*
 * Converts a property value between its three kinds. Each accessor returns the stored alternative
 * when it matches and otherwise derives its result from the other alternatives; an empty value
 * gives 0, an empty text or empty bytes.
 */
#include "platform/runtime/window_ref.h"

#include <charconv>

namespace tavrel {

std::int32_t PropertyValue::AsNumber() const {
    if (const auto* number = std::get_if<std::int32_t>(&value_)) return *number;
    Text text = AsText();
    std::int32_t number = 0;
    // from_chars leaves number at 0 when the text does not start with digits or overflows: "12ab"
    // gives 12, "ab" gives 0.
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

Text PropertyValue::AsText() const {
    if (const auto* text = std::get_if<Text>(&value_)) return *text;
    if (const auto* number = std::get_if<std::int32_t>(&value_)) return RtToText(*number);
    if (const auto* bytes = std::get_if<ByteBuffer>(&value_)) return RtToText(*bytes);
    return {};
}

ByteBuffer PropertyValue::AsBytes() const {
    if (const auto* bytes = std::get_if<ByteBuffer>(&value_)) return *bytes;
    if (const auto* text = std::get_if<Text>(&value_)) return ToBytes(*text);
    // A number has no byte form, so it gives empty bytes.
    return {};
}

}  // namespace tavrel

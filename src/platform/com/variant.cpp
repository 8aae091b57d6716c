/*
 * Implements the Variant queries over a std::variant by visiting each alternative, together with
 * the run time's array helpers over SafeArray. Arrays store every element as int64 whatever their
 * element type. VT_I4 arrays enforce the 32-bit range in Put and narrow back to 32 bits in
 * RtVariantGetElement. Element numbers become zero-based indices by subtracting the lower bound in
 * 64-bit arithmetic.
 */
#include "platform/com/variant.h"

#include <limits>

namespace tavrel {
namespace {

// The largest count RtVariantCreateArray accepts, 2^24 elements.
constexpr std::int32_t kMaxArrayElements = 1 << 24;

bool IsArrayElementType(std::int32_t type) { return type == VT_I4 || type == VT_I8; }

}  // namespace

// A count of 0 or below gives an empty array; otherwise every element starts at 0.
SafeArray::SafeArray(VARTYPE elementType, std::int32_t count, std::int32_t lowerBound)
    : elementType_(elementType), lowerBound_(lowerBound), elements_(count > 0 ? static_cast<std::size_t>(count) : 0) {}

bool SafeArray::Put(std::int32_t element, std::int64_t value) {
    // The subtraction runs in 64 bits, so extreme element numbers cannot overflow. With lower
    // bound 1, element 1 is index 0 and element 0 is index -1, which is rejected.
    std::int64_t index = static_cast<std::int64_t>(element) - lowerBound_;
    if (index < 0 || index >= Count()) return false;
    // For example, storing 2^31 in a VT_I4 array fails and leaves the element unchanged.
    if (elementType_ == VT_I4 &&
        (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())) {
        return false;
    }
    elements_[static_cast<std::size_t>(index)] = value;
    return true;
}

bool SafeArray::Get(std::int32_t element, std::int64_t* value) const {
    std::int64_t index = static_cast<std::int64_t>(element) - lowerBound_;
    if (index < 0 || index >= Count()) return false;
    *value = elements_[static_cast<std::size_t>(index)];
    return true;
}

Variant Variant::Bool(bool value) {
    Variant result;
    result.value_ = Truth{value};
    return result;
}

VARTYPE Variant::Type() const {
    struct {
        VARTYPE operator()(std::monostate) const { return VT_EMPTY; }
        VARTYPE operator()(std::int32_t) const { return VT_I4; }
        VARTYPE operator()(std::int64_t) const { return VT_I8; }
        VARTYPE operator()(double) const { return VT_R8; }
        VARTYPE operator()(Truth) const { return VT_BOOL; }
        // For example, an array of VT_I8 reports VT_ARRAY | VT_I8, which is 0x2014.
        VARTYPE operator()(const SafeArray& a) const { return static_cast<VARTYPE>(VT_ARRAY | a.ElementType()); }
    } typeOf;
    return std::visit(typeOf, value_);
}

bool Variant::ToDouble(double* number) const {
    struct {
        double* out;
        // The empty variant converts to 0 and counts as a success.
        bool operator()(std::monostate) const { return *out = 0, true; }
        bool operator()(std::int32_t v) const { return *out = v, true; }
        // An int64 above 2^53 may round in the conversion to double.
        bool operator()(std::int64_t v) const { return *out = static_cast<double>(v), true; }
        bool operator()(double v) const { return *out = v, true; }
        // True becomes -1, matching ToInteger.
        bool operator()(Truth t) const { return *out = t.value ? -1 : 0, true; }
        bool operator()(const SafeArray&) const { return false; }
    } convert{number};
    return std::visit(convert, value_);
}

bool Variant::ToInteger(std::int64_t* number) const {
    // Doubles are refused even when they hold whole numbers, so callers such as Key handle them
    // separately.
    if (const auto* i = std::get_if<std::int32_t>(&value_)) return *number = *i, true;
    if (const auto* i = std::get_if<std::int64_t>(&value_)) return *number = *i, true;
    if (const auto* t = std::get_if<Truth>(&value_)) return *number = t->value ? -1 : 0, true;
    return false;
}

bool RtVariantCreateArray(Variant& variant, std::int32_t elementType, std::int32_t count) {
    // The variant is emptied first, so every failure below leaves it empty.
    variant = Variant();
    if (!IsArrayElementType(elementType) || count < 0 || count > kMaxArrayElements) {
        return false;
    }
    // Arrays made here are numbered from 1.
    variant = SafeArray(static_cast<VARTYPE>(elementType), count, 1);
    return true;
}

bool RtVariantAssign(Variant& variant, std::int64_t value, std::int32_t element) {
    SafeArray* array = variant.Array();
    return array != nullptr && array->Put(element, value);
}

void RtVariantClear(Variant& variant) { variant = Variant(); }

std::int32_t RtVariantGetType(const Variant& variant) {
    switch (variant.Type()) {
        case VT_EMPTY: return kRtTypeEmpty;
        case VT_BOOL: return kRtTypeLogical;
        case VT_I4:
        case VT_I8:
        case VT_R8: return kRtTypeNumber;
        default: return kRtTypeNumberArray;  // every array we hold is one of integers
    }
}

std::int32_t RtVariantGetCount(const Variant& variant) {
    const SafeArray* array = variant.Array();
    // -1 tells "no array" apart from an empty array, whose count is 0.
    return array != nullptr ? array->Count() : -1;
}

Variant RtVariantGetElement(const Variant& variant, std::int32_t element) {
    const SafeArray* array = variant.Array();
    std::int64_t value = 0;
    if (array == nullptr || !array->Get(element, &value)) return Variant();
    // Put keeps VT_I4 elements within the 32-bit range, so this cast loses nothing.
    if (array->ElementType() == VT_I4) return Variant(static_cast<std::int32_t>(value));
    return Variant(value);
}

double RtVariantToNumber(const Variant& variant) {
    double number = 0;
    return variant.ToDouble(&number) ? number : 0;
}

}  // namespace tavrel

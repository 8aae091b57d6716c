#pragma once
// Variants: the values that travel through late-bound calls, and the run time's
// variant operations.
//
// A Variant is empty, a 32-bit or 64-bit integer, a double, a truth value, or a
// one-dimensional array of 32-bit or 64-bit integers. It is a value: copying it
// copies an array's elements.
//
// This is a 64-bit build: window handles and procedure addresses are 64-bit, so a
// record that keeps them is an array of 64-bit integers (VT_ARRAY | VT_I8). User
// addresses on x86-64 lie below 2^47 and so pass through RtVariantToNumber's
// double unchanged.

#include <cstdint>
#include <variant>
#include <vector>

namespace tavrel {

// Type codes of a Variant, as COM numbers them; an array is VT_ARRAY combined
// with its element type.
using VARTYPE = std::uint16_t;
inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_R8 = 5;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_I8 = 20;
inline constexpr VARTYPE VT_ARRAY = 0x2000;

// A one-dimensional array of VT_I4 or VT_I8 elements, numbered from its lower bound.
class SafeArray {
public:
    SafeArray(VARTYPE elementType, std::int32_t count, std::int32_t lowerBound);

    VARTYPE ElementType() const { return elementType_; }
    std::int32_t LowerBound() const { return lowerBound_; }
    std::int32_t Count() const { return static_cast<std::int32_t>(elements_.size()); }

    // False when the element number lies outside the array or the value does not
    // fit the element type; nothing is changed then.
    bool Put(std::int32_t element, std::int64_t value);
    // False when the element number lies outside the array.
    bool Get(std::int32_t element, std::int64_t* value) const;

    bool operator==(const SafeArray&) const = default;

private:
    VARTYPE elementType_;
    std::int32_t lowerBound_;
    std::vector<std::int64_t> elements_;
};

class Variant {
public:
    Variant() = default;
    Variant(std::int32_t value) : value_(value) {}
    Variant(std::int64_t value) : value_(value) {}
    Variant(double value) : value_(value) {}
    Variant(SafeArray array) : value_(std::move(array)) {}
    // A truth value is made with Bool, never by a silent conversion to a number.
    Variant(bool) = delete;
    static Variant Bool(bool value);

    VARTYPE Type() const;
    bool IsEmpty() const { return std::holds_alternative<std::monostate>(value_); }
    // The array, or null when the variant holds none.
    const SafeArray* Array() const { return std::get_if<SafeArray>(&value_); }
    SafeArray* Array() { return std::get_if<SafeArray>(&value_); }

    // The value as a number: integers and doubles as they are, a truth value as -1
    // or 0, the empty variant as 0. False for an array.
    bool ToDouble(double* number) const;
    // The value as an exact integer: 32-bit and 64-bit integers, a truth value as
    // -1 or 0. False for anything else.
    bool ToInteger(std::int64_t* number) const;

    bool operator==(const Variant&) const = default;

private:
    struct Truth {
        bool value;
        bool operator==(const Truth&) const = default;
    };
    std::variant<std::monostate, std::int32_t, std::int64_t, double, Truth, SafeArray> value_;
};

// The run time's own type codes, as RtVariantGetType gives them.
inline constexpr std::int32_t kRtTypeEmpty = 0;
inline constexpr std::int32_t kRtTypeNumber = 1;
inline constexpr std::int32_t kRtTypeLogical = 2;
inline constexpr std::int32_t kRtTypeNumberArray = 7;

// Makes the variant a one-dimensional array of count elements of the element type
// (VT_I4 or VT_I8), all 0, numbered from 1. False, leaving the variant empty, for
// another element type or a count below 0 or above 2^24.
bool RtVariantCreateArray(Variant& variant, std::int32_t elementType, std::int32_t count);
// Stores the value in the array's element (numbered from the lower bound). False
// when the variant holds no array, the element does not exist or the value does
// not fit the element type.
bool RtVariantAssign(Variant& variant, std::int64_t value, std::int32_t element);
// Empties the variant.
void RtVariantClear(Variant& variant);
// kRtTypeEmpty, kRtTypeNumber (integers and doubles), kRtTypeLogical or
// kRtTypeNumberArray.
std::int32_t RtVariantGetType(const Variant& variant);
// The number of elements of an array; -1 when the variant holds no array.
std::int32_t RtVariantGetCount(const Variant& variant);
// A copy of the array's element, as a variant of the element type; the empty
// variant when there is no such element.
Variant RtVariantGetElement(const Variant& variant, std::int32_t element);
// The value as a double (see Variant::ToDouble); 0 when it cannot be converted.
double RtVariantToNumber(const Variant& variant);

}  // namespace tavrel

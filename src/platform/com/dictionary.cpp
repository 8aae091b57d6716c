/*
 * Implements the Dictionary object that CreateDictionary makes. Invoke matches the method name
 * without regard to ASCII case and passes the arguments to Exists, Add, Item or Remove. Each of
 * these first reduces its key argument to a Key, which fails for an array, and then scans the
 * entries vector in order. Entries keep their insertion order, and Remove's erase shifts the later
 * entries down. Add refuses duplicates and Item adds only absent keys, so each Key appears at most
 * once.
 */
#include "platform/com/dictionary.h"

#include <cmath>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "platform/com/variant.h"

namespace tavrel {
namespace {

// The lengths are compared first, so the loop indexes only positions that exist in both views.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// A key reduced to what decides its equality. Integers stay exact (64-bit values
// above 2^53 would not survive a double); a double holding a whole number in range
// becomes that integer, so 5 and 5.0 are one key.
struct Key {
    enum class Kind { Empty, Integer, Fraction };
    Kind kind = Kind::Empty;
    std::int64_t integer = 0;
    double fraction = 0;

    bool operator==(const Key&) const = default;

    // No key for an array.
    static std::optional<Key> From(const Variant& v) {
        // The empty key has Kind::Empty, so it never equals the integer key 0 even though both
        // hold integer 0.
        if (v.IsEmpty()) return Key{};
        std::int64_t integer = 0;
        // Truth values arrive here as integers because ToInteger maps true to -1. Bool(true) and
        // the integer -1 are therefore one key.
        if (v.ToInteger(&integer)) return Key{Kind::Integer, integer, 0};
        double d = 0;
        if (!v.ToDouble(&d)) return std::nullopt;
        // -2^63 and 2^63 are exact doubles; an integral double in [-2^63, 2^63) is an int64.
        if (std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0) {
            // For example, 5.0 passes trunc(5.0) == 5.0 and becomes Integer 5, equal to the key
            // made from Variant(5). A double of 2^63 fails the upper bound and stays a Fraction.
            return Key{Kind::Integer, static_cast<std::int64_t>(d), 0};
        }
        // Fraction keys compare by double equality, so 2.5 matches only another 2.5.
        return Key{Kind::Fraction, 0, d};
    }
};

class Dictionary final : public RefCounted<IDispatch> {
public:
    HRESULT Invoke(std::string_view name, std::span<const Variant> arguments, Variant* result) override {
        // The result is cleared first, so failed calls and calls that produce no result leave it
        // empty.
        if (result != nullptr) *result = Variant();
        if (EqualsIgnoringAsciiCase(name, "Exists")) return Exists(arguments, result);
        if (EqualsIgnoringAsciiCase(name, "Add")) return Add(arguments);
        if (EqualsIgnoringAsciiCase(name, "Item")) return Item(arguments, result);
        if (EqualsIgnoringAsciiCase(name, "Remove")) return Remove(arguments);
        return DISP_E_UNKNOWNNAME;
    }

private:
    struct Entry {
        Key key;
        Variant item;
    };

    HRESULT Exists(std::span<const Variant> arguments, Variant* result) {
        if (arguments.size() != 1) return DISP_E_BADPARAMCOUNT;
        std::optional<Key> key = Key::From(arguments[0]);
        if (!key) return DISP_E_TYPEMISMATCH;
        // The result pointer may be null; the lookup still runs and the call answers S_OK.
        if (result != nullptr) *result = Variant::Bool(Find(*key) != entries_.end());
        return S_OK;
    }

    HRESULT Add(std::span<const Variant> arguments) {
        if (arguments.size() != 2) return DISP_E_BADPARAMCOUNT;
        std::optional<Key> key = Key::From(arguments[0]);
        if (!key) return DISP_E_TYPEMISMATCH;
        // The duplicate check comes before push_back, so a refused Add leaves the entries
        // untouched.
        if (Find(*key) != entries_.end()) return DISP_E_EXCEPTION;  // the key is taken
        entries_.push_back(Entry{*key, arguments[1]});
        return S_OK;
    }

    HRESULT Item(std::span<const Variant> arguments, Variant* result) {
        if (arguments.size() != 1) return DISP_E_BADPARAMCOUNT;
        std::optional<Key> key = Key::From(arguments[0]);
        if (!key) return DISP_E_TYPEMISMATCH;
        auto found = Find(*key);
        if (found == entries_.end()) {
            // Reading an absent key adds it with the empty item.
            entries_.push_back(Entry{*key, Variant()});
            return S_OK;
        }
        if (result != nullptr) *result = found->item;
        return S_OK;
    }

    HRESULT Remove(std::span<const Variant> arguments) {
        if (arguments.size() != 1) return DISP_E_BADPARAMCOUNT;
        std::optional<Key> key = Key::From(arguments[0]);
        if (!key) return DISP_E_TYPEMISMATCH;
        auto found = Find(*key);
        if (found == entries_.end()) return DISP_E_EXCEPTION;  // no such element
        entries_.erase(found);
        return S_OK;
    }

    // Returns the first entry whose key matches, found by a linear scan; end() when there is none.
    std::vector<Entry>::iterator Find(const Key& key) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->key == key) return it;
        }
        return entries_.end();
    }

    std::vector<Entry> entries_;
};

}  // namespace

HRESULT CreateDictionary(IDispatch** object) {
    if (object == nullptr) return E_POINTER;
    *object = new (std::nothrow) Dictionary();
    return *object != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace tavrel

#pragma once
// The hive's contents in memory and its text form.
//
// The text form, UTF-8, one item per line:
//
//   ; tavrel registry hive 1
//   [.tavrel]
//   @="tavrel"
//   [tavrel]
//   "BrowserFlags"=dword:00000008
//   [tavrel\shell\open\command]
//   @="/opt/tavrel/tavrel \"%1\""
//
// The first line names the format. "[key path]" opens a key ("[]" is the root
// itself); the lines after it are its values, "@" being the default value and
// "name" any other. Strings escape '"' and '\' with a backslash and other bytes
// as \xHH; key paths escape '%' and control bytes as %XX. Text that does not
// survive the trip through UTF-8 has its non-ASCII bytes escaped too, so every
// byte string comes back exactly. Lines beginning with ';' and blank lines are
// ignored; anything else that does not fit makes the whole text unreadable.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/text/text.h"

namespace tavrel::registry {

struct HiveValue {
    Text name;
    RegistryValue value;
};

struct HiveKey {
    Text path;  // parts joined by "\", as first written; empty for the root
    std::vector<HiveValue> values;
};

// The parts of a backslash-separated key path (none for the empty path), found
// two-byte-character aware; nothing when a part is empty.
std::optional<std::vector<Text>> SplitKeyPath(const Text& path);

// Names compared without regard to ASCII case; two-byte characters kept whole.
bool SameName(const Text& a, const Text& b);

class Hive {
public:
    Hive();  // just the root key

    // Nothing when the text is not a hive of this format.
    static std::optional<Hive> Parse(std::string_view text);
    std::string Format() const;

    const std::vector<HiveKey>& Keys() const { return keys_; }
    const HiveKey* FindKey(const Text& path) const;
    // The key of these parts, creating it and its missing parents.
    HiveKey& CreateKey(const std::vector<Text>& parts);

    static const RegistryValue* FindValue(const HiveKey& key, const Text& name);
    // Replaces the value of that name, or adds it; the first written name's case stays.
    static void SetValue(HiveKey& key, const Text& name, RegistryValue value);

private:
    HiveKey* Find(const Text& path);
    std::vector<HiveKey> keys_;  // parents before children; keys_[0] is the root
    // Each key's path, ASCII letters lowered, to its place in keys_: reading and
    // looking up take time in proportion to the keys, not to their square.
    std::unordered_map<Text, std::size_t> index_;
};

}  // namespace tavrel::registry

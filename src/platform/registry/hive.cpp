/*
 * Reads and writes a registry hive as a line-based text file: a header line, then "[key path]"
 * lines, each followed by its values as "name"=... or @=... lines, with DWORDs as hex and all else
 * as quoted strings. Keys sit in a flat list in creation order, with an index from case-folded
 * path to list position, so lookups ignore ASCII case while the spelling first given is kept. Text
 * is written as UTF-8 where that converts back unchanged and escaped byte by byte where it does
 * not; Unescape reverses Escape. Parse rejects the whole file on any malformed line, repeated key
 * or repeated value name.
 */
#include "platform/registry/hive.h"

#include <cstdio>
#include <set>
#include <unordered_set>

#include "platform/text/codepage.h"

namespace tavrel::registry {
namespace {

constexpr std::string_view kHeader = "; tavrel registry hive 1";

char FoldByte(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The name with ASCII letters lowered; second bytes of two-byte characters kept.
Text Folded(const Text& name) {
    Text folded = name;
    // A lead byte skips itself and its second byte; a lead byte in the last position steps past
    // the end, which just ends the loop. Folding never changes the size.
    for (std::size_t i = 0; i < folded.size();) {
        if (IsLeadByte(static_cast<unsigned char>(folded[i]))) {
            i += 2;
        } else {
            folded[i] = FoldByte(folded[i]);
            ++i;
        }
    }
    return folded;
}

// ---- writing -------------------------------------------------------------

enum class Style { Quoted, KeyPath };

// Quoted style writes \xHH and key-path style %HH, in upper-case hex; for example byte 0x0A
// becomes "\x0A" or "%0A".
void AppendHex(std::string& out, char prefix, unsigned char byte) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", byte);
    out += prefix;
    if (prefix == '\\') out += 'x';
    out += digits;
}

// The text as UTF-8 with the style's escapes. When the text does not come back
// unchanged from UTF-8, its bytes are written as they are, non-ASCII escaped.
std::string Escape(const Text& text, Style style) {
    std::string utf8 = Utf8FromAnsi(text);
    bool lossless = AnsiFromUtf8(utf8) == text;
    const std::string& source = lossless ? utf8 : text;
    char prefix = style == Style::Quoted ? '\\' : '%';
    std::string out;
    for (char c : source) {
        auto byte = static_cast<unsigned char>(c);
        // When the text is written as raw bytes, every byte from 0x80 is escaped, so the output is
        // pure ASCII and passes unchanged through AnsiFromUtf8 when read back.
        bool control = byte < 0x20 || byte == 0x7F || (!lossless && byte >= 0x80);
        if (style == Style::Quoted && (c == '"' || c == '\\')) {
            out += '\\';
            out += c;
        } else if (control || (style == Style::KeyPath && c == '%')) {
            AppendHex(out, prefix, byte);
        } else {
            out += c;
        }
    }
    return out;
}

std::string FormatValue(const HiveValue& value) {
    // An empty name, the key's default value, is written as @.
    std::string line = value.name.empty() ? "@" : "\"" + Escape(value.name, Style::Quoted) + "\"";
    line += '=';
    if (value.value.type == REG_DWORD) {
        char digits[16];
        // For example 42 gives "dword:0000002A". Every other type is written as quoted text, which
        // ParseValue reads back as REG_SZ.
        std::snprintf(digits, sizeof digits, "dword:%08X", static_cast<unsigned>(value.value.number));
        line += digits;
    } else {
        line += "\"" + Escape(value.value.text, Style::Quoted) + "\"";
    }
    return line;
}

// ---- reading -------------------------------------------------------------

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<unsigned char> HexByte(std::string_view digits) {
    // An escape cut off at the end of the text has fewer than two digits left and fails here.
    if (digits.size() < 2) return std::nullopt;
    int high = HexDigit(digits[0]);
    int low = HexDigit(digits[1]);
    if (high < 0 || low < 0) return std::nullopt;
    return static_cast<unsigned char>(high * 16 + low);
}

// Undoes Escape: the UTF-8 goes back to program text first (escapes are ASCII
// and pass unchanged), then the escapes become their bytes.
std::optional<Text> Unescape(std::string_view escaped, Style style) {
    Text text = AnsiFromUtf8(escaped);
    Text out;
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i];
        // A lead byte with its second byte is copied as a pair, so the second byte is never taken
        // for a backslash or percent sign.
        if (IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < text.size()) {
            out.append(text, i, 2);
            i += 2;
        } else if (style == Style::Quoted && c == '\\') {
            if (i + 1 >= text.size()) return std::nullopt;
            char next = text[i + 1];
            if (next == '"' || next == '\\') {
                out += next;
                i += 2;
            } else if (next == 'x') {
                auto byte = HexByte(std::string_view(text).substr(i + 2));
                if (!byte) return std::nullopt;
                out += static_cast<char>(*byte);
                // Steps over the backslash, the x and both digits.
                i += 4;
            } else {
                return std::nullopt;
            }
        } else if (style == Style::KeyPath && c == '%') {
            auto byte = HexByte(std::string_view(text).substr(i + 1));
            if (!byte) return std::nullopt;
            out += static_cast<char>(*byte);
            i += 3;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// A quoted string at the start of rest: its escaped inside, and rest moved past
// the closing quote.
std::optional<std::string_view> TakeQuoted(std::string_view& rest) {
    if (rest.empty() || rest[0] != '"') return std::nullopt;
    // In UTF-8 every byte below 0x80 is a character of its own, so scanning for
    // the closing quote byte by byte is safe.
    for (std::size_t i = 1; i < rest.size(); ++i) {
        // The byte after a backslash is skipped so that an escaped quote does not end the string;
        // the escapes stay in the returned view for Unescape.
        if (rest[i] == '\\') {
            ++i;
        } else if (rest[i] == '"') {
            std::string_view inside = rest.substr(1, i - 1);
            rest.remove_prefix(i + 1);
            return inside;
        }
    }
    return std::nullopt;
}

std::optional<HiveValue> ParseValue(std::string_view line) {
    HiveValue value;
    if (!line.empty() && line[0] == '@') {
        line.remove_prefix(1);
    } else {
        auto name = TakeQuoted(line);
        if (!name) return std::nullopt;
        auto unescaped = Unescape(*name, Style::Quoted);
        if (!unescaped) return std::nullopt;
        value.name = *unescaped;
    }
    if (line.empty() || line[0] != '=') return std::nullopt;
    line.remove_prefix(1);
    constexpr std::string_view kDword = "dword:";
    if (line.substr(0, kDword.size()) == kDword) {
        std::string_view digits = line.substr(kDword.size());
        // One to eight hex digits and nothing after them, so the number always fits in 32 bits:
        // "dword:2A" gives 42, while "dword:" and "dword:123456789" fail.
        if (digits.empty() || digits.size() > 8) return std::nullopt;
        std::uint32_t number = 0;
        for (char c : digits) {
            int digit = HexDigit(c);
            if (digit < 0) return std::nullopt;
            number = number * 16 + static_cast<std::uint32_t>(digit);
        }
        value.value.type = REG_DWORD;
        value.value.number = number;
        return value;
    }
    auto data = TakeQuoted(line);
    // The quoted data must end the line.
    if (!data || !line.empty()) return std::nullopt;
    auto unescaped = Unescape(*data, Style::Quoted);
    if (!unescaped) return std::nullopt;
    value.value.type = REG_SZ;
    value.value.text = *unescaped;
    return value;
}

}  // namespace

// An empty path gives no parts, meaning the root. An empty part from a leading, trailing or
// doubled backslash fails: "a\b" gives {"a", "b"}, "a\" gives nullopt.
std::optional<std::vector<Text>> SplitKeyPath(const Text& path) {
    std::vector<Text> parts;
    if (path.empty()) return parts;
    Text part;
    for (std::size_t i = 0; i < path.size();) {
        if (IsLeadByte(static_cast<unsigned char>(path[i]))) {
            part.append(path, i, 2);
            i += 2;
        } else if (path[i] == '\\') {
            if (part.empty()) return std::nullopt;
            parts.push_back(std::move(part));
            part.clear();
            ++i;
        } else {
            part += path[i];
            ++i;
        }
    }
    if (part.empty()) return std::nullopt;
    parts.push_back(std::move(part));
    return parts;
}

// Sizes are compared first as a cheap rejection; folding keeps the size.
bool SameName(const Text& a, const Text& b) { return a.size() == b.size() && Folded(a) == Folded(b); }

// The root key has the empty path and sits at index 0, found by the empty folded path.
Hive::Hive() {
    keys_.push_back(HiveKey{});
    index_.emplace(Text(), 0);
}

HiveKey* Hive::Find(const Text& path) {
    const auto found = index_.find(Folded(path));
    return found == index_.end() ? nullptr : &keys_[found->second];
}

const HiveKey* Hive::FindKey(const Text& path) const { return const_cast<Hive*>(this)->Find(path); }

// Walks the path prefix by prefix and creates each missing ancestor, so every key's parent exists
// and comes before it in keys_. With an existing "Foo", parts {"foo", "Bar"} find "Foo" and then
// create "Foo\Bar". Empty parts return the root.
HiveKey& Hive::CreateKey(const std::vector<Text>& parts) {
    Text path;  // the existing parent's spelling, then the new parts as given
    std::size_t index = 0;
    for (std::size_t depth = 1; depth <= parts.size(); ++depth) {
        Text wanted = (path.empty() ? Text() : path + "\\") + parts[depth - 1];
        HiveKey* existing = Find(wanted);
        if (existing == nullptr) {
            index_.emplace(Folded(wanted), keys_.size());
            keys_.push_back(HiveKey{wanted, {}});
            existing = &keys_.back();
        }
        // The prefix is taken from the key found, so an existing key's spelling wins over the one
        // given.
        path = existing->path;
        index = static_cast<std::size_t>(existing - keys_.data());
    }
    return keys_[index];
}

const RegistryValue* Hive::FindValue(const HiveKey& key, const Text& name) {
    for (const HiveValue& value : key.values) {
        if (SameName(value.name, name)) return &value.value;
    }
    return nullptr;
}

// A match is replaced in place and keeps its first spelling of the name; otherwise the value is
// appended.
void Hive::SetValue(HiveKey& key, const Text& name, RegistryValue value) {
    for (HiveValue& existing : key.values) {
        if (SameName(existing.name, name)) {
            existing.value = std::move(value);
            return;
        }
    }
    key.values.push_back(HiveValue{name, std::move(value)});
}

std::optional<Hive> Hive::Parse(std::string_view text) {
    Hive hive;
    std::set<Text> opened;  // folded paths of the keys seen as "[...]" lines
    std::unordered_set<Text> valueNames;  // folded names of the current key's values
    HiveKey* current = nullptr;
    bool first = true;
    // The "|| first" lets empty text still reach the header check, which then fails.
    while (!text.empty() || first) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (first) {
            if (line != kHeader) return std::nullopt;
            first = false;
            continue;
        }
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            if (line.size() < 2 || line.back() != ']') return std::nullopt;
            auto path = Unescape(line.substr(1, line.size() - 2), Style::KeyPath);
            if (!path) return std::nullopt;
            auto parts = SplitKeyPath(*path);
            if (!parts) return std::nullopt;
            // A key opened twice fails, but a key created only as an ancestor of an earlier
            // section may still be opened later.
            if (!opened.insert(Folded(*path)).second) return std::nullopt;  // a key twice
            current = &hive.CreateKey(*parts);
            valueNames.clear();
            continue;
        }
        // A value line before any key line fails.
        if (current == nullptr) return std::nullopt;
        auto value = ParseValue(line);
        // Names are compared folded and only against the current section; values are appended
        // directly rather than through SetValue.
        if (!value || !valueNames.insert(Folded(value->name)).second) return std::nullopt;  // a value twice
        current->values.push_back(std::move(*value));
    }
    return hive;
}

std::string Hive::Format() const {
    std::string out(kHeader);
    out += "\n; The registry's classes root, written whole by tavrel at every change.\n";
    for (const HiveKey& key : keys_) {
        // Keys made only as ancestors are still written, as sections with no values. A root with
        // values is written as "[]", which Parse reads back as the root.
        if (key.path.empty() && key.values.empty()) continue;  // the root is implied
        out += "\n[" + Escape(key.path, Style::KeyPath) + "]\n";
        for (const HiveValue& value : key.values) out += FormatValue(value) + "\n";
    }
    return out;
}

}  // namespace tavrel::registry

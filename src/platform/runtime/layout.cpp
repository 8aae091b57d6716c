/*
 * Parses the layout text line by line into a WindowLayout and gives typed access to each section's
 * settings. Tokenize splits a line into bare words and quoted strings. ParseLayout groups the
 * tokens into the window section, component sections, event bindings and settings. The
 * LayoutSection getters convert the stored strings on demand. A getter returns its fallback when
 * the key is absent and nothing when the key is present in the wrong shape, so validation and
 * later use make the same calls.
 */
#include "platform/runtime/layout.h"

#include <charconv>
#include <set>

#include "platform/text/codepage.h"

namespace tavrel {
namespace {

// Splits one line into values; false on an unclosed quote or a bad escape.
bool Tokenize(std::string_view line, std::vector<std::string>& tokens) {
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            std::string value;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                // The only escapes are backslash-quote and backslash-backslash; a backslash before
                // anything else, or at the end of the line, fails the line.
                if (d == '\\') {
                    if (i >= line.size() || (line[i] != '"' && line[i] != '\\')) return false;
                    d = line[i++];
                }
                value.push_back(d);
            }
            if (!closed) return false;
            tokens.push_back(std::move(value));
        } else {
            // A bare word also ends at a quote, so ab"cd" gives two tokens, ab and cd.
            std::size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '"') ++i;
            tokens.emplace_back(line.substr(start, i - start));
        }
    }
    return true;
}

// Accepts an optional minus, then decimal digits or 0x/0X hex digits, and nothing else. Empty
// text, a lone 0x and trailing characters give nothing. Values from -2147483648 up to 4294967295
// are accepted and wrapped into 32 bits, so 0xFFFFFFFF and 4294967295 both become -1, and -0x10
// gives -16.
std::optional<int> ParseInt(std::string_view text) {
    bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    long long value = 0;
    auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || status != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (negative) value = -value;
    if (value < -2147483648LL || value > 4294967295LL) return std::nullopt;
    return static_cast<int>(static_cast<long long>(static_cast<std::int32_t>(value)));
}

}  // namespace

bool LayoutSection::Has(std::string_view key) const { return settings.find(std::string(key)) != settings.end(); }

// value picks which of the key's values to read: on "size 857 558", Int("size", 0, 1) gives 558.
// Too few values, or a non-number, gives nothing.
std::optional<int> LayoutSection::Int(std::string_view key, int fallback, std::size_t value) const {
    auto it = settings.find(std::string(key));
    if (it == settings.end()) return fallback;
    if (value >= it->second.size()) return std::nullopt;
    return ParseInt(it->second[value]);
}

// Needs exactly one value, yes or no; a flag key with no values or with two values gives nothing.
std::optional<bool> LayoutSection::Flag(std::string_view key, bool fallback) const {
    auto it = settings.find(std::string(key));
    if (it == settings.end()) return fallback;
    if (it->second.size() != 1) return std::nullopt;
    if (it->second[0] == "yes") return true;
    if (it->second[0] == "no") return false;
    return std::nullopt;
}

// Unlike the other getters, this one never fails: an absent key or a key with no values gives the
// fallback, and extra values are ignored.
std::string LayoutSection::Word(std::string_view key, std::string_view fallback) const {
    auto it = settings.find(std::string(key));
    if (it == settings.end() || it->second.empty()) return std::string(fallback);
    return it->second[0];
}

Text LayoutSection::TextValue(std::string_view key) const { return AnsiFromUtf8(Word(key)); }

// Named colours are matched first. Otherwise the word must parse as a number and begin with
// lowercase 0x, so 255 and 0X00FF00 are refused. The value is ORed with 0xFF000000, so 0x3366CC
// becomes 0xFF3366CC.
std::optional<gfx::Pixel> LayoutSection::Color(std::string_view key, gfx::Pixel fallback) const {
    auto it = settings.find(std::string(key));
    if (it == settings.end()) return fallback;
    if (it->second.size() != 1) return std::nullopt;
    const std::string& word = it->second[0];
    if (word == "buttonface") return gfx::kButtonFace;
    if (word == "window" || word == "white") return gfx::Rgb(0xFF, 0xFF, 0xFF);
    if (word == "windowtext" || word == "black") return gfx::Rgb(0, 0, 0);
    std::optional<int> value = ParseInt(word);
    if (!value || !word.starts_with("0x")) return std::nullopt;
    return static_cast<gfx::Pixel>(*value) | 0xFF000000u;
}

// Lines are numbered from 1, and current points at the section that settings and on lines go to.
// Components are appended to a vector, and current is re-pointed after each push_back, which keeps
// it valid while the vector grows.
std::optional<WindowLayout> ParseLayout(std::string_view text, std::string& error) {
    WindowLayout layout;
    LayoutSection* current = nullptr;
    bool haveWindow = false;
    std::set<int> controlNumbers;
    int lineNumber = 0;
    std::size_t start = 0;
    // After a final newline, start equals text.size(). That yields one empty line, which ends the
    // loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNumber) + ": " + why;
            return std::nullopt;
        };
        std::vector<std::string> tokens;
        if (!Tokenize(line, tokens)) return fail("unclosed quote or bad escape");
        if (tokens.empty()) {
            if (end == text.size()) break;
            continue;
        }
        const std::string& key = tokens[0];
        if (key == "window") {
            if (haveWindow) return fail("a second window section");
            std::optional<int> number = tokens.size() == 3 ? ParseInt(tokens[1]) : std::nullopt;
            if (!number || *number <= 0) return fail("expected: window <number> <name>");
            layout.window.number = *number;
            layout.window.name = tokens[2];
            layout.window.line = lineNumber;
            current = &layout.window;
            haveWindow = true;
        } else if (key == "component") {
            if (!haveWindow) return fail("a component before the window section");
            std::optional<int> number = tokens.size() == 4 ? ParseInt(tokens[1]) : std::nullopt;
            if (!number || *number <= 0) return fail("expected: component <number> <name> <kind>");
            // Control numbers must be unique within one layout; the window's own number is counted
            // separately.
            if (!controlNumbers.insert(*number).second) return fail("control number used twice");
            LayoutSection section;
            section.number = *number;
            section.name = tokens[2];
            section.kind = tokens[3];
            section.line = lineNumber;
            layout.components.push_back(std::move(section));
            current = &layout.components.back();
        } else if (current == nullptr) {
            return fail("a setting outside a section");
        } else if (key == "on") {
            std::optional<int> event = tokens.size() == 3 ? ParseInt(tokens[1]) : std::nullopt;
            if (!event || *event < 0) return fail("expected: on <event number> <handler>");
            current->events[*event] = tokens[2];
        } else {
            if (current->settings.count(key) != 0) return fail("setting \"" + key + "\" given twice");
            // A key with no values is stored with an empty list, which Int and Flag treat as the
            // wrong shape and Word treats as absent.
            current->settings[key] = std::vector<std::string>(tokens.begin() + 1, tokens.end());
        }
        if (end == text.size()) break;
    }
    if (!haveWindow) {
        error = "no window section";
        return std::nullopt;
    }
    return layout;
}

}  // namespace tavrel

#pragma once
// Stored window layouts: a small line-based text format of our own
// (resources/*.layout, UTF-8).
//
//     # comment
//     window 1 ViewerWindow            -- window number, program name
//         size 857 558                 -- setting: a key and its values
//         caption ""                   -- quoted; inside, a backslash escapes " or a backslash
//         on 0 OnViewerCreated         -- event number bound to a program handler
//     component 1 ViewerPicture PictureBox   -- control number, name, kind
//         position 0 0
//
// One window section first, then its components in stored order (the first is
// on top). Values are bare words, integers (decimal or 0x hex, may be negative)
// or quoted strings. What each key means is up to the window loader (window
// settings) and the component kinds (component settings).

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/image.h"
#include "platform/text/text.h"

namespace tavrel {

struct LayoutSection {
    int number = 0;         // window number, or control number (1, 2, ...)
    std::string name;       // the program's name for it
    std::string kind;       // component kind; empty for the window
    std::map<std::string, std::vector<std::string>> settings;  // key -> values (UTF-8, unquoted)
    std::map<int, std::string> events;                         // event number -> handler name
    int line = 0;           // where the section starts, for messages

    bool Has(std::string_view key) const;
    // The value'th value of a key, or fallback when absent; nothing when present
    // but not of that type.
    std::optional<int> Int(std::string_view key, int fallback, std::size_t value = 0) const;
    std::optional<bool> Flag(std::string_view key, bool fallback) const;  // yes / no
    std::string Word(std::string_view key, std::string_view fallback = {}) const;
    Text TextValue(std::string_view key) const;  // code page 936 (from UTF-8)
    // buttonface, window, windowtext, white, black, or 0xRRGGBB.
    std::optional<gfx::Pixel> Color(std::string_view key, gfx::Pixel fallback) const;
};

struct WindowLayout {
    LayoutSection window;
    std::vector<LayoutSection> components;  // stored order
};

// Nothing, with error set to a message naming the line, when the text is not a
// layout: unknown section, setting outside a section, unclosed quote, bad number,
// control number 0 or repeated, no window section.
std::optional<WindowLayout> ParseLayout(std::string_view text, std::string& error);

}  // namespace tavrel

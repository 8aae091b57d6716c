/*
 * Picks the local file paths out of dropped text, one line at a time. Each line loses a trailing
 * CR, spaces and zero bytes. Comment and empty lines are skipped. A "file:" URI is kept only when
 * its host is empty, "localhost" or hostName, and its path is percent-decoded by PercentDecoded. A
 * bare absolute path is kept unchanged.
 */
#include "platform/display/uri_list.h"

namespace tavrel {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A "%" without two hex digits after it stays a plain character: "a%2" ends too early and stays
// "a%2", and "%zz" stays "%zz".
std::string PercentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = HexValue(text[i + 1]);
            int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                // For example "%2F" gives 2*16+15 = 47, a "/" byte.
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// Only the text's ASCII letters are folded to lower case, so the prefix must be written in lower
// case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> PathsFromUriList(std::string_view text, std::string_view hostName) {
    std::vector<std::string> paths;
    std::size_t start = 0;
    // "<=" lets a last line with no newline be read. The loop ends through the breaks once end
    // reaches the text's size, so empty text stops after one pass.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\0')) {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == '#') {
            if (end == text.size()) break;
            continue;
        }
        if (StartsWithNoCase(line, "file:")) {
            std::string_view rest = line.substr(5);
            if (rest.starts_with("//")) {
                rest.remove_prefix(2);
                std::size_t slash = rest.find('/');
                // A host with no path after it names no file.
                if (slash == std::string_view::npos) continue;
                std::string_view host = rest.substr(0, slash);
                if (!host.empty() && host != "localhost" && host != hostName) continue;
                rest.remove_prefix(slash);
            }
            std::string path = PercentDecoded(rest);
            // Names are bytes and come through as they are (%E9 is the byte 0xE9),
            // but no name holds a zero byte: one would end the path early and name
            // another file.
            if (!path.empty() && path.front() == '/' && path.find('\0') == std::string::npos) {
                paths.push_back(std::move(path));
            }
        } else if (line.front() == '/') {
            // Bare paths are not percent-decoded.
            paths.emplace_back(line);
        }
        if (end == text.size()) break;
    }
    return paths;
}

}  // namespace tavrel

#include "platform/runtime/command_line.h"

namespace tavrel {
namespace {

constexpr char kQuote = '"';

bool IsSeparator(unsigned char b) { return b >= 0x01 && b <= 0x20; }

// Reads the bytes of one argument from position at, up to (not including) a double
// quote, a separator when unquoted, or the end of the line; a byte of 0x80 or above
// takes the next byte along. False when the line ended on such a byte, which is
// then dropped and ends the split.
bool ReadArgument(std::string_view line, std::size_t& at, bool quoted, Text& argument) {
    while (at < line.size()) {
        const auto b = static_cast<unsigned char>(line[at]);
        if (b == kQuote || (!quoted && IsSeparator(b))) return true;
        if (IsLeadByte(b)) {
            if (at + 1 == line.size()) {
                at = line.size();
                return false;
            }
            argument.append(line.substr(at, 2));
            at += 2;
        } else {
            argument.push_back(static_cast<char>(b));
            ++at;
        }
    }
    return true;
}

// Where the arguments begin, after the program's own path. Single bytes only.
std::size_t SkipProgramPath(std::string_view line) {
    if (!line.empty() && line[0] == kQuote) {
        const std::size_t close = line.find(kQuote, 1);
        if (close == std::string_view::npos) return line.size();
        std::size_t at = close + 1;
        if (at < line.size() && line[at] == ' ') ++at;
        return at;
    }
    const std::size_t space = line.find(' ');
    return space == std::string_view::npos ? line.size() : space + 1;
}

// The argument's bytes that a quoted argument can carry: whole two-byte
// characters and every other byte but the double quote and the zero byte.
Text Expressible(const Text& argument) {
    Text kept;
    for (std::size_t at = 0; at < argument.size();) {
        const auto b = static_cast<unsigned char>(argument[at]);
        if (IsLeadByte(b)) {
            if (at + 1 < argument.size() && argument[at + 1] != '\0') {
                kept.append(argument, at, 2);
                at += 2;
            } else {
                ++at;  // a lone byte: it would take the closing quote along
            }
        } else {
            if (b != kQuote && b != '\0') kept.push_back(static_cast<char>(b));
            ++at;
        }
    }
    return kept;
}

}  // namespace

ArgumentList SplitCommandLine(std::string_view line) {
    line = line.substr(0, line.find('\0'));
    ArgumentList arguments;
    std::size_t at = SkipProgramPath(line);
    while (at < line.size()) {
        const auto b = static_cast<unsigned char>(line[at]);
        if (IsSeparator(b)) {
            ++at;
            continue;
        }
        const bool quoted = b == kQuote;
        if (quoted) ++at;
        Text argument;
        const bool goesOn = ReadArgument(line, at, quoted, argument);
        // A quoted argument counts even without bytes; an unquoted one has at
        // least one, unless its only byte was the dropped last byte of the line.
        if (quoted || !argument.empty()) arguments.push_back(std::move(argument));
        if (!goesOn) break;
        if (quoted && at < line.size()) ++at;  // the closing quote
    }
    return arguments;
}

Text JoinCommandLine(const Text& programPath, const std::vector<Text>& arguments) {
    Text line(1, kQuote);
    for (char c : programPath) {
        if (c != kQuote && c != '\0') line.push_back(c);
    }
    line.push_back(kQuote);
    for (const Text& argument : arguments) {
        line += ' ';
        line += kQuote;
        line += Expressible(argument);
        line += kQuote;
    }
    return line;
}

}  // namespace tavrel

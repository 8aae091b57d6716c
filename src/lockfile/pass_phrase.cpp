/*
 * Finds, parses and caches the pass phrase. SettingsFilePath picks the file. ReadPassPhraseSetting
 * reads its bytes and hands the text to ParsePassPhraseSetting, which needs exactly one
 * pass_phrase line with a valid UTF-8 value and converts that value to the program code page. Each
 * failure gives an empty phrase plus a reason from Problem. LoadedSetting runs that chain once, on
 * the first call, so PassPhrase and PassPhraseProblem share one result, and later changes to the
 * file or variable go unseen.
 */
#include "lockfile/pass_phrase.h"

#include <cstdlib>
#include <optional>

#include "platform/files/files.h"
#include "platform/text/codepage.h"

namespace tavrel {
namespace {

constexpr std::string_view kPassPhraseName = "pass_phrase";
constexpr std::string_view kSettingsFileName = "tavrel.settings";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Only spaces and tabs are trimmed; a trailing carriage return is removed before this is called.
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Well-formed UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text) {
    // Lead bytes 0x80 to 0xC1 and 0xF5 and above are refused outright. For some leads, the second
    // byte's range is narrowed so that overlong, surrogate or out-of-range forms fail.
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;   // no overlong forms
            if (lead == 0xED) high = 0x9F;  // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
        } else {
            return false;
        }
        // A sequence cut short by the end of the text is invalid.
        if (text.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return false;
        }
        i += length;
    }
    return true;
}

PassPhraseSetting Problem(std::string_view settingsName, std::string_view what) {
    // The reason holds only the file name and a fixed description, never the value read.
    return {{}, AnsiFromUtf8("The settings file \"" + std::string(settingsName) + "\" " + std::string(what))};
}

}  // namespace

PassPhraseSetting ParsePassPhraseSetting(std::string_view settingsText, std::string_view settingsName) {
    // The byte order mark is dropped so that a pass_phrase name on the first line still matches.
    if (settingsText.substr(0, kByteOrderMark.size()) == kByteOrderMark) settingsText.remove_prefix(kByteOrderMark.size());

    std::string_view value;
    bool found = false;
    int lineNumber = 0;
    while (!settingsText.empty()) {
        const std::size_t end = settingsText.find('\n');
        std::string_view line = settingsText.substr(0, end);
        // The last line counts even without a final newline.
        settingsText.remove_prefix(end == std::string_view::npos ? settingsText.size() : end + 1);
        ++lineNumber;
        // Lines ending in CRLF read the same as LF lines.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        const std::string_view content = TrimBlanks(line);
        if (content.empty() || content.front() == '#') continue;
        const std::size_t equals = content.find('=');
        // Any malformed line fails the whole file, even when pass_phrase is set elsewhere. Line
        // numbers start at 1 and include comment and empty lines.
        if (equals == std::string_view::npos) {
            return Problem(settingsName, "has a line that is not name=value (line " + std::to_string(lineNumber) + ").");
        }
        // The split is at the first '=', so a value may itself contain '='.
        if (TrimBlanks(content.substr(0, equals)) != kPassPhraseName) continue;
        // A second pass_phrase line is an error even when it repeats the same value.
        if (found) return Problem(settingsName, "sets pass_phrase more than once.");
        found = true;
        value = TrimBlanks(content.substr(equals + 1));
    }

    if (!found) return Problem(settingsName, "has no pass_phrase line.");
    if (value.empty()) return Problem(settingsName, "sets an empty pass_phrase.");
    // IsValidUtf8 accepts zero bytes as ASCII, and FoldKey would stop at one, so zero bytes are
    // refused here.
    if (!IsValidUtf8(value) || value.find('\0') != std::string_view::npos) {
        return Problem(settingsName, "sets a pass_phrase that is not valid UTF-8 text.");
    }
    return {AnsiFromUtf8(value), {}};
}

std::string SettingsFilePath() {
    const char* overridden = std::getenv("TAVREL_SETTINGS");
    // A set but empty TAVREL_SETTINGS counts as unset.
    if (overridden != nullptr && *overridden != '\0') return overridden;
    // The run directory's exact bytes: a folder whose name is not UTF-8 still names
    // the settings file beside the executable. Without an exact form the path names
    // nothing, and the read reports the setting as missing.
    const std::optional<std::string> folder = NativePath(RtGetRunDirectory());
    return folder ? *folder + "/" + std::string(kSettingsFileName) : std::string();
}

PassPhraseSetting ReadPassPhraseSetting(const std::string& settingsPath) {
    // Read by its native path as given: a "\" in it is part of a name, not a separator.
    const std::optional<ByteBuffer> bytes = ReadNativeRegularFile(settingsPath);
    // An empty file gets the same reason as a missing one.
    if (!bytes || bytes->empty()) return Problem(settingsPath, "is missing, empty or cannot be read.");
    return ParsePassPhraseSetting(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                                  settingsPath);
}

namespace {

const PassPhraseSetting& LoadedSetting() {
    // The function-local static is built once, on the first call, even with several threads
    // calling.
    static const PassPhraseSetting setting = ReadPassPhraseSetting(SettingsFilePath());
    return setting;
}

}  // namespace

const Text& PassPhrase() { return LoadedSetting().phrase; }

Text PassPhraseProblem() { return LoadedSetting().problem; }

}  // namespace tavrel

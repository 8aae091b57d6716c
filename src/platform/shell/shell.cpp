/*
 * Finds the user's desktop folder and opens folders for the user. RtGetSpecialFolder resolves the
 * desktop through DesktopFolder, which tries an environment override, then user-dirs.dirs, then
 * the home folder's Desktop, and converts the result to program text. RtShellExecute either gives
 * the folder to a test handler or starts an opener program without waiting, passing the native
 * path as its only argument.
 */
#include "platform/shell/shell.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>

#include "platform/files/files.h"
#include "platform/shell/shell_testing.h"
#include "platform/shell/spawn.h"
#include "platform/shell/xdg_paths.h"
#include "platform/text/codepage.h"

namespace tavrel {
namespace {

// A function-local static, so the handler exists before its first use; an empty function means no
// test hook is installed.
std::function<void(const Text&)>& ShellExecuteHandler() {
    static std::function<void(const Text&)> handler;
    return handler;
}

// The value of XDG_DESKTOP_DIR in user-dirs.dirs, whose lines read
// XDG_DESKTOP_DIR="$HOME/Desktop" or XDG_DESKTOP_DIR="/absolute/path"
// (a backslash escapes the next character). Empty when it has no usable line.
std::string DesktopFromUserDirs(const std::string& home) {
    std::string config = XdgConfigHome();
    if (config.empty()) return {};
    const std::optional<ByteBuffer> contents = ReadNativeRegularFile(config + "/user-dirs.dirs");
    if (!contents) return {};
    std::istringstream lines(std::string(contents->begin(), contents->end()));
    std::string line;
    std::string found;
    constexpr std::string_view kKey = "XDG_DESKTOP_DIR=\"";
    while (std::getline(lines, line)) {
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, kKey.size(), kKey) != 0) continue;
        std::string value;
        bool closed = false;
        // Copies the value up to the closing quote, dropping each backslash and keeping the
        // character it escapes; a line without a closing quote is ignored.
        for (std::size_t i = start + kKey.size(); i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                value += line[++i];
            } else if (line[i] == '"') {
                closed = true;
                break;
            } else {
                value += line[i];
            }
        }
        if (!closed) continue;
        constexpr std::string_view kHome = "$HOME";
        // $HOME counts only as a whole first component: "$HOME/Desktop" becomes home plus
        // "/Desktop", while "$HOMEX" stays literal and then fails the absolute-path test.
        if (value.compare(0, kHome.size(), kHome) == 0 && (value.size() == kHome.size() || value[kHome.size()] == '/')) {
            if (home.empty()) continue;
            value = home + value.substr(kHome.size());
        }
        if (!value.empty() && value[0] == '/') found = value;  // the last valid line counts
    }
    return found;
}

std::string DesktopFolder() {
    if (const char* desktop = std::getenv("TAVREL_DESKTOP_DIR"); desktop != nullptr && desktop[0] != '\0') {
        return desktop;
    }
    std::string home = HomeFolder();
    std::string desktop = DesktopFromUserDirs(home);
    if (!desktop.empty()) return desktop;
    // A home of "/" yields "/Desktop" rather than "//Desktop".
    return home.empty() ? std::string() : (home == "/" ? std::string() : home) + "/Desktop";
}

}  // namespace

Text RtGetSpecialFolder(int folder) {
    if (folder != SPECIAL_FOLDER_DESKTOP) return {};
    std::string desktop = DesktopFolder();
    if (desktop.empty()) return {};
    if (desktop.back() != '/') desktop += '/';
    // Backslash escaping is on, so path bytes that have no program-text form survive as escapes.
    return AnsiFromSystemName(desktop);
}

void RtShellExecute(const Text& folder) {
    if (ShellExecuteHandler()) {
        ShellExecuteHandler()(folder);
        return;
    }
    std::optional<std::string> native = NativePath(folder);
    if (!native || native->empty()) return;  // names no folder
    std::string path = std::move(*native);
    // A path such as "-x" becomes "./-x", so the opener reads it as a relative file and not as an
    // option.
    if (path[0] == '-') path = "./" + path;  // never taken for an option
    const char* opener = std::getenv("TAVREL_OPEN_COMMAND");
    StartProgram({opener != nullptr && opener[0] != '\0' ? opener : "xdg-open", path});
}

void SetShellExecuteHandlerForTesting(std::function<void(const Text&)> handler) {
    ShellExecuteHandler() = std::move(handler);
}

}  // namespace tavrel

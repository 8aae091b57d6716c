/*
 * Exports one file-type association to the freedesktop desktop. From the association's extension
 * and open command it derives the id "tavrel-<ext>" and the MIME type "application/x-<ext>". It
 * then writes a shared-mime-info package and a hidden desktop entry under the user's XDG data
 * folder, plus a PNG when the icon names the running program's first icon. Each file is rewritten
 * only when its contents differ. The database tools run only after a change or when their cache is
 * missing, and xdg-mime then makes the entry the default handler. An unusable extension, command
 * or executable path writes nothing.
 */
#include "platform/shell/file_type_export.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/files/files.h"
#include "platform/shell/program_icon.h"
#include "platform/shell/spawn.h"
#include "platform/shell/xdg_paths.h"
#include "platform/text/codepage.h"

namespace tavrel {
namespace {

constexpr auto kToolTimeout = std::chrono::seconds(30);

// The extension without its dot, lower-cased, when it can name a MIME type
// and a file: letters, digits and "+-_." only.
std::optional<std::string> ExtensionName(const Text& extension) {
    // A lone "." or a text without a leading dot names nothing. ".TXT" gives "txt", ".tar.gz"
    // gives "tar.gz", and ".a b" gives nothing.
    if (extension.size() < 2 || extension[0] != '.') return std::nullopt;
    std::string name;
    for (char c : extension.substr(1)) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        // Only ASCII letters are lowered. Any other byte, non-ASCII ones included, rejects the
        // whole extension.
        bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '_' || c == '.';
        if (!allowed) return std::nullopt;
        name += c;
    }
    return name;
}

bool EndsWith(const Text& text, std::string_view end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

Text TrimmedRight(Text text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The executable of an open command of the forms the classes root uses:
//   executable "%1"      executable %1      "executable" "%1"      "executable" %1
// (an unquoted executable may hold spaces). Nothing for any other form.
std::optional<Text> CommandExecutable(const Text& command) {
    Text rest = TrimmedRight(command);
    Text executable;
    // For "\"/opt/my app/run\" \"%1\"" the quoted part gives /opt/my app/run. The rest, with its
    // leading spaces removed, must then be exactly %1 or "%1".
    if (!rest.empty() && rest[0] == '"') {
        std::size_t close = rest.find('"', 1);
        // An unclosed quote names no executable.
        if (close == Text::npos) return std::nullopt;
        executable = rest.substr(1, close - 1);
        rest = rest.substr(close + 1);
        std::size_t start = rest.find_first_not_of(' ');
        rest = start == Text::npos ? Text() : rest.substr(start);
        if (rest != "\"%1\"" && rest != "%1") return std::nullopt;
    } else if (EndsWith(rest, " \"%1\"")) {
        // 5 is the length of a space followed by "%1" in quotes. For `run prog "%1"` the
        // executable is `run prog`.
        executable = TrimmedRight(rest.substr(0, rest.size() - 5));
    } else if (EndsWith(rest, " %1")) {
        // 3 is the length of " %1".
        executable = TrimmedRight(rest.substr(0, rest.size() - 3));
    } else {
        return std::nullopt;
    }
    // An empty name, as in `"" %1` or a command that is only " %1", yields nothing.
    if (executable.empty()) return std::nullopt;
    return executable;
}

// A desktop entry string value: backslash and control characters escaped.
std::string DesktopValue(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    // Only a leading space becomes the \s escape; later spaces stay as they are.
    if (!out.empty() && out[0] == ' ') out.replace(0, 1, "\\s");
    return out;
}

// One Exec argument: quoted when it holds a reserved character, with '"', '`',
// '$' and '\' escaped inside the quotes, and every '%' doubled.
std::string ExecArgument(std::string_view argument) {
    constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    // An empty argument is quoted so that it still counts as one argument. "/opt/my app/run" comes
    // out in quotes, while "/usr/bin/run" stays bare.
    bool quote = argument.empty() || argument.find_first_of(kReserved) != std::string_view::npos;
    std::string out = quote ? "\"" : "";
    for (char c : argument) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
        out += c;
        // A percent sign is doubled both inside and outside quotes, because Exec reads % as the
        // start of a field code.
        if (c == '%') out += '%';
    }
    if (quote) out += '"';
    return out;
}

std::string XmlEscaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default:
                if (byte >= 0x20 || c == '\t' || c == '\n') out += c;  // XML allows no other controls
        }
    }
    return out;
}

std::string MimePackage(const std::string& mimeType, const std::string& extension, const std::string& description,
                        const std::string& iconName) {
    // Only the description is XML-escaped. The MIME type, extension and icon name are built from
    // ExtensionName's restricted characters or the derived id.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"" + mimeType + "\">\n"
           "    <comment>" + XmlEscaped(description) + "</comment>\n" +
           (iconName.empty() ? "" : "    <icon name=\"" + iconName + "\"/>\n") +
           "    <glob pattern=\"*." + extension + "\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

std::string DesktopEntry(const std::string& name, const std::string& executable, const std::string& mimeType,
                         const std::string& iconName) {
    // NoDisplay keeps the entry out of menus, while it still serves as a handler for its MIME
    // type.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" + DesktopValue(name) + "\n"
           "Exec=" + DesktopExecLine(executable) + "\n" +
           (iconName.empty() ? "" : "Icon=" + iconName + "\n") +
           "MimeType=" + mimeType + ";\n"
           "NoDisplay=true\n"
           "Terminal=false\n";
}

// Writes the file when its contents differ. True when it now differs from before.
bool Refresh(const std::string& path, const std::string& contents, bool& failed) {
    // Comparing first leaves unchanged files alone, and lets the caller skip the database tools
    // when nothing changed.
    const std::optional<ByteBuffer> existing = ReadNativeRegularFile(path);
    if (existing && std::string_view(reinterpret_cast<const char*>(existing->data()), existing->size()) == contents) {
        return false;
    }
    std::error_code ignored;
    // Errors here are not checked; only the write's result sets failed.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    // The user may keep these files as links into a folder of their own.
    if (!WriteNativeFileAtomically(path, contents, LinkPolicy::WriteThrough)) failed = true;
    // Returns true even when the write failed, so the caller reads the result together with
    // failed.
    return true;
}

// True when the icon text, "path,index", names the running executable's first icon.
bool NamesProgramIcon(const Text& icon) {
    // The last comma splits the text, so a path that contains commas still works. "/opt/app/run,0"
    // matches when it gives the same native path as the run directory plus the executable name;
    // any index other than 0 never matches.
    std::size_t comma = icon.rfind(',');
    if (comma == Text::npos || icon.substr(comma + 1) != "0") return false;
    const std::optional<std::string> path = NativePath(icon.substr(0, comma));
    // Both paths must convert: a failed conversion of the icon's path never matches.
    return path && path == NativePath(RtGetRunDirectory() + "/" + RtGetExecutableName());
}

bool Exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

}  // namespace

std::string DesktopExecLine(const std::string& executable) {
    // The executable is quoted for Exec first and then escaped as a string value, so a backslash
    // inside the quotes ends up as four. %f passes one file path.
    return DesktopValue(ExecArgument(executable) + " %f");
}

void ExportFileTypeAssociation(const FileTypeAssociation& association) {
    auto extension = ExtensionName(association.extension);
    auto executable = CommandExecutable(association.command);
    std::string data = XdgDataHome();
    // No XDG data folder, or an extension or command of another form, exports nothing.
    if (!extension || !executable || data.empty()) return;
    const std::string executablePath = NativePath(*executable).value_or(std::string());
    // Only an absolute native path goes into the Exec line.
    if (executablePath.empty() || executablePath[0] != '/') return;

    const std::string id = "tavrel-" + *extension;
    const std::string mimeType = "application/x-" + *extension;
    const std::string mimeFolder = data + "/mime";
    const std::string applications = data + "/applications";
    bool failed = false;

    std::string iconName;
    // The PNG goes to the hicolor theme at its pixel size; for example, size 48 gives
    // icons/hicolor/48x48/apps/tavrel-<ext>.png.
    if (auto icon = NamesProgramIcon(association.icon) ? ProgramIconPng() : std::nullopt) {
        std::string size = std::to_string(icon->size);
        bool iconFailed = false;  // the type still goes out, without its icon
        Refresh(data + "/icons/hicolor/" + size + "x" + size + "/apps/" + id + ".png", icon->bytes, iconFailed);
        // The package and the entry name the icon only when it was written.
        if (!iconFailed) iconName = id;
    }
    bool mimeChanged = Refresh(mimeFolder + "/packages/" + id + ".xml",
                               MimePackage(mimeType, *extension, Utf8FromAnsi(association.className), iconName), failed);
    bool entryChanged =
        Refresh(applications + "/" + id + ".desktop",
                DesktopEntry(Utf8FromAnsi(association.className), executablePath, mimeType, iconName), failed);
    // A failed package or entry write runs no tool; files already written stay in place.
    if (failed) return;

    // A missing cache is rebuilt even when both files already matched, for example on a fresh data
    // folder.
    if (mimeChanged || !Exists(mimeFolder + "/mime.cache")) {
        RunProgram({"update-mime-database", mimeFolder}, kToolTimeout);
    }
    if (entryChanged || !Exists(applications + "/mimeinfo.cache")) {
        RunProgram({"update-desktop-database", applications}, kToolTimeout);
    }
    // The default handler is set on every export, whether or not anything changed.
    RunProgram({"xdg-mime", "default", id + ".desktop", mimeType}, kToolTimeout);
}

}  // namespace tavrel

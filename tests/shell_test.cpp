/*
 * Checks the shell layer of the platform: desktop folder lookup, launching a path with
 * RtShellExecute, quoting of Desktop Entry Exec lines, the export that mirrors a registered
 * ".tavrel" association into desktop entries, the MIME default and a program icon, and the
 * conversion of ICO images to PNG. WriteArgumentRecorder writes a shell script that stands in for
 * a launched program and records its arguments in a file, which AppearsSoon polls for. ExpandExec
 * parses an Exec value as a launcher would, so the tests check what arguments arrive rather than
 * the exact quoting. Several tests run the real xdg-mime, xdg-open and gio tools against the
 * isolated home.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/files/files.h"
#include "platform/files/files_testing.h"
#include "platform/registry/registry.h"
#include "platform/shell/file_type_export.h"
#include "platform/shell/program_icon.h"
#include "platform/shell/shell.h"
#include "platform/text/codepage.h"
#include "support/file_contents.h"
#include "support/isolated_home.h"
#include "support/picture_fixtures.h"

namespace tavrel {
namespace {

namespace fs = std::filesystem;

// A program that writes each of its arguments on a line of its own into out.
void WriteArgumentRecorder(const std::string& path, const std::string& out) {
    // The arguments are written to a ".part" file and then renamed, so a poller never reads a
    // half-written output file.
    WriteWhole(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + out + ".part'\nmv '" + out +
                         ".part' '" + out + "'\n");
    // owner_all gives the owner read, write and execute rights, so the script can be run directly.
    fs::permissions(path, fs::perms::owner_all);
}

// Waits up to ten seconds for the file to appear.
bool AppearsSoon(const std::string& path) {
    // At most 1000 checks 10 ms apart, about ten seconds in all.
    for (int i = 0; i < 1000 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(path);
}

// Children of this process that have ended but were not reaped.
int ZombieChildren() {
    // Each entry of /proc is read for its stat line. The command name sits in parentheses and may
    // itself hold spaces or ')', so fields are read after the last ')'; close + 2 skips ") " to
    // reach the state and then the parent pid. Entries with no ')' are skipped.
    int zombies = 0;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::string stat = ReadWhole(entry.path().string() + "/stat");
        std::size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 2));
        char state = 0;
        int parent = 0;
        fields >> state >> parent;
        if (parent == ::getpid() && state == 'Z') ++zombies;
    }
    return zombies;
}

// An Exec value read back as the Desktop Entry format says: string escapes
// first, then quoted arguments, then %f expanded to the file.
std::vector<std::string> ExpandExec(const std::string& value, const std::string& file) {
    std::string unescaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            char c = value[++i];
            unescaped += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
        } else {
            unescaped += value[i];
        }
    }
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    for (std::size_t i = 0; i < unescaped.size(); ++i) {
        char c = unescaped[i];
        if (c == '"') {
            inArgument = true;
            for (++i; i < unescaped.size() && unescaped[i] != '"'; ++i) {
                if (unescaped[i] == '\\' && i + 1 < unescaped.size()) ++i;
                current += unescaped[i];
            }
        } else if (c == ' ') {
            if (inArgument) arguments.push_back(current);
            current.clear();
            inArgument = false;
        } else {
            inArgument = true;
            current += c;
        }
    }
    if (inArgument) arguments.push_back(current);
    for (std::string& argument : arguments) {
        std::string expanded;
        for (std::size_t i = 0; i < argument.size(); ++i) {
            if (argument[i] == '%' && i + 1 < argument.size()) {
                char code = argument[++i];
                expanded += code == 'f' ? file : code == '%' ? "%" : "";
            } else {
                expanded += argument[i];
            }
        }
        argument = expanded;
    }
    return arguments;
}

// A missing result means the command did not run. Trailing newlines and spaces are removed from
// command output before it is compared.
std::string Trimmed(std::optional<std::string> text) {
    if (!text) return "<did not run>";
    while (!text->empty() && (text->back() == '\n' || text->back() == ' ')) text->pop_back();
    return *text;
}

// The desktop folder comes from TAVREL_DESKTOP_DIR, then from XDG_DESKTOP_DIR in user-dirs.dirs,
// then from the home's "Desktop", and always ends in one slash. $HOME is expanded, an absolute
// path keeps its single trailing slash, UTF-8 is converted to the program's code page, escaped
// quotes are unescaped, and unquoted or unterminated lines are ignored, falling back to the home's
// "Desktop".
TEST(ShellDesktop, FollowsTheOverrideThenUserDirsThenHome) {
    IsolatedHome home;
    const std::string h = home.Home();
    struct Case {
        const char* userDirs;  // nullptr: no user-dirs.dirs
        std::string expected;
    } cases[] = {
        {nullptr, h + "/Desktop/"},
        {"XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", h + "/Schreibtisch/"},
        {"# comment\nXDG_DOWNLOAD_DIR=\"$HOME/dl\"\n  XDG_DESKTOP_DIR=\"/srv/desk/\"\n", "/srv/desk/"},
        {"XDG_DESKTOP_DIR=\"$HOME/\xE6\xA1\x8C\xE9\x9D\xA2\"\n", h + "/\xD7\xC0\xC3\xE6/"},  // 桌面 as GBK
        {"XDG_DESKTOP_DIR=\"$HOME/a \\\"q\\\"\"\n", h + "/a \"q\"/"},
        {"XDG_DESKTOP_DIR=relative\nXDG_DESKTOP_DIR=\"unterminated\n", h + "/Desktop/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userDirs ? c.userDirs : "(none)");
        // The file is removed before each case so one case's setting cannot carry into the next.
        fs::remove(home.ConfigHome() + "/user-dirs.dirs");
        if (c.userDirs) WriteWhole(home.ConfigHome() + "/user-dirs.dirs", c.userDirs);
        EXPECT_EQ(RtGetSpecialFolder(SPECIAL_FOLDER_DESKTOP), c.expected);
    }
    home.Set("TAVREL_DESKTOP_DIR", "/tmp/some desk");
    EXPECT_EQ(RtGetSpecialFolder(SPECIAL_FOLDER_DESKTOP), "/tmp/some desk/");
    EXPECT_EQ(RtGetSpecialFolder(5), "") << "no other folder is known";
}

TEST(ShellExecute, HandsThePathOverAsOneArgumentAndLeavesNoZombie) {
    IsolatedHome home;
    std::string recorder = home.Home() + "/opener";
    std::string out = home.Home() + "/opened.txt";
    WriteArgumentRecorder(recorder, out);
    home.Set("TAVREL_OPEN_COMMAND", recorder);
    // The folder is program text with a doubled backslash separator and shell metacharacters. It
    // must reach the opener as one UTF-8 argument with '/' separators and the metacharacters
    // untouched.
    Text folder = AnsiFromUtf8(home.Home()) + "\\\\a folder; $(x) \"q\" \xD6\xD0";  // program text, 中
    RtShellExecute(folder);
    ASSERT_TRUE(AppearsSoon(out));
    EXPECT_EQ(ReadWhole(out), home.Home() + "/a folder; $(x) \"q\" \xE4\xB8\xAD\n") << "no doubled separator";

    // The launched child is given up to five seconds to be reaped before the count must be zero.
    for (int i = 0; i < 500 && ZombieChildren() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ZombieChildren(), 0);
    home.Set("TAVREL_OPEN_COMMAND", home.Home() + "/no such program");
    RtShellExecute(folder);  // nothing to report, nothing to crash
}

// Each path must come back from ExpandExec as exactly one argument followed by the file. The line
// must hold no raw newline, which would end the entry's line.
TEST(DesktopExec, QuotesAsTheDesktopEntryFormatSays) {
    const std::string paths[] = {
        "/usr/bin/tavrel", "/opt/my apps/tavrel", "/x/a\"b`c$d\\e", "/x/50%/t", "/x/tab\there", "/x/new\nline",
        "/x/'single'", "/x/\xE4\xB8\xAD",
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        std::string exec = DesktopExecLine(path);
        EXPECT_EQ(ExpandExec(exec, "/f/a b.tavrel"), (std::vector<std::string>{path, "/f/a b.tavrel"})) << exec;
        EXPECT_EQ(exec.find('\n'), std::string::npos);
    }
    EXPECT_EQ(DesktopExecLine("/usr/bin/tavrel"), "/usr/bin/tavrel %f") << "plain paths stay unquoted";
}

// Register writes the four values the registration writes for ".tavrel", leaving out the two
// flags. The export reacts to these writes and produces the desktop entry that Entry points at.
class FileTypeExport : public ::testing::Test {
protected:
    IsolatedHome home;

    // Registers ".tavrel" as the registration does, for an executable at exe.
    void Register(const std::string& exe, const Text& className) {
        Text program = AnsiFromUtf8(exe);
        ASSERT_TRUE(RtWriteRegistryValue(HKEY_CLASSES_ROOT, ".tavrel\\", className));
        ASSERT_TRUE(RtWriteRegistryValue(HKEY_CLASSES_ROOT, className + "\\DefaultIcon\\", program + ",0"));
        ASSERT_TRUE(RtWriteRegistryValue(HKEY_CLASSES_ROOT, className + "\\shell\\", Text("open")));
        ASSERT_TRUE(RtWriteRegistryValue(HKEY_CLASSES_ROOT, className + "\\shell\\open\\command\\", program + " \"%1\""));
    }
    std::string Entry() const { return home.DataHome() + "/applications/tavrel-tavrel.desktop"; }
};

// xdg-mime reads the isolated data home, so it must map the file to application/x-tavrel and that
// type to the exported entry.
TEST_F(FileTypeExport, ADoubleClickedFileReachesTheRegisteredExecutable) {
    std::string exe = home.Home() + "/my apps/my.viewer";
    std::string out = home.Home() + "/args.txt";
    WriteArgumentRecorder(exe, out);
    Register(exe, "my.viewer");

    std::string file = home.Home() + "/some pics/a b.tavrel";
    WriteWhole(file, "locked");
    EXPECT_EQ(Trimmed(CaptureOutput({"xdg-mime", "query", "filetype", file})), "application/x-tavrel");
    EXPECT_EQ(Trimmed(CaptureOutput({"xdg-mime", "query", "default", "application/x-tavrel"})), "tavrel-tavrel.desktop");

    std::string entry = ReadWhole(Entry());
    std::size_t exec = entry.find("\nExec=");
    ASSERT_NE(exec, std::string::npos) << entry;
    // exec + 6 skips "\nExec=" and the value ends at the next newline.
    std::string execValue = entry.substr(exec + 6, entry.find('\n', exec + 1) - exec - 6);
    EXPECT_EQ(ExpandExec(execValue, file), (std::vector<std::string>{exe, file}));
    EXPECT_NE(entry.find("\nMimeType=application/x-tavrel;\n"), std::string::npos) << entry;

    // GLib's own launcher reads the entry as a file manager does.
    CaptureOutput({"gio", "launch", Entry(), file});
    ASSERT_TRUE(AppearsSoon(out));
    EXPECT_EQ(ReadWhole(out), file + "\n");
}

TEST_F(FileTypeExport, XdgOpenStartsThePlainInstalledExecutable) {
    home.Set("DISPLAY", ":99");  // xdg-open asks the MIME database only on a desktop; nothing draws here
    // BROWSER is removed from the environment for this test.
    home.Set("BROWSER", std::nullopt);
    std::string exe = home.Home() + "/bin/tavrel";
    std::string out = home.Home() + "/args.txt";
    WriteArgumentRecorder(exe, out);
    Register(exe, "tavrel");
    std::string file = home.Home() + "/x.tavrel";
    WriteWhole(file, "locked");
    CaptureOutput({"xdg-open", file});
    ASSERT_TRUE(AppearsSoon(out));
    EXPECT_EQ(ReadWhole(out), file + "\n");
}

// Registering a second class for ".tavrel" repoints the same entry's Exec line at the new
// executable.
TEST_F(FileTypeExport, FollowsANewRegistrationAndStaysSilentWhenItCannotExport) {
    Register(home.Home() + "/old/tavrel", "tavrel");
    Register(home.Home() + "/new/viewer", "viewer");
    EXPECT_NE(ReadWhole(Entry()).find("Exec=" + home.Home() + "/new/viewer %f"), std::string::npos) << ReadWhole(Entry());

    // Commands of other shapes and extensions that name no MIME type are left alone.
    ASSERT_TRUE(RtWriteRegistryValue(HKEY_CLASSES_ROOT, ".odd ext\\", Text("viewer")));
    ASSERT_TRUE(RtWriteRegistryValue(HKEY_CLASSES_ROOT, ".abc\\", Text("other")));
    ASSERT_TRUE(RtWriteRegistryValue(HKEY_CLASSES_ROOT, "other\\shell\\open\\command\\", Text("relative \"%1\"")));
    ASSERT_TRUE(RtWriteRegistryValue(HKEY_CLASSES_ROOT, "other\\shell\\open\\command\\", Text("/bin/x /c \"%1\" y")));
    // The extension with a space, the relative command and the command with an argument after "%1"
    // add no entries, so the folder keeps just these two.
    EXPECT_EQ(std::distance(fs::directory_iterator(home.DataHome() + "/applications"), {}), 2)
        << "the .tavrel entry and the desktop database only";

    // The export's failures never reach the registry write.
    home.Set("TAVREL_REGISTRY_FILE", home.Home() + "/hive");
    WriteWhole(home.Home() + "/plain", "x");
    // XDG_DATA_HOME now names a regular file, so the export cannot create its folders, yet the
    // registry write, sent to a hive elsewhere, still reports success.
    home.Set("XDG_DATA_HOME", home.Home() + "/plain");
    EXPECT_TRUE(RtWriteRegistryValue(HKEY_CLASSES_ROOT, "viewer\\shell\\open\\command\\", Text("/v \"%1\"")));
}

// A 4 x 4 icon of 16 colours: red, with the top-left pixel masked out.
std::vector<std::uint8_t> SmallIcon() {
    std::vector<std::uint8_t> ico = {0, 0, 1, 0, 1, 0,                           // icon directory, one image
                                     4, 4, 16, 0, 1, 0, 4, 0, 0, 0, 0, 0, 22, 0, 0, 0};  // its entry
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) ico.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    std::size_t start = ico.size();
    u32(40), u32(4), u32(8);                       // header size, width, height of colours and mask
    ico.insert(ico.end(), {1, 0, 4, 0});           // planes, bits per pixel
    for (int i = 0; i < 6; ++i) u32(0);            // no compression, sizes and colour counts
    u32(0), u32(0xFF0000);                         // palette: black, red (0x00RRGGBB)
    for (int i = 2; i < 16; ++i) u32(0);
    for (int row = 0; row < 4; ++row) ico.insert(ico.end(), {0x11, 0x11, 0, 0});  // all red, bottom row first
    for (int row = 0; row < 4; ++row) ico.insert(ico.end(), {std::uint8_t(row == 3 ? 0x80 : 0), 0, 0, 0});
    std::uint32_t size = static_cast<std::uint32_t>(ico.size() - start);
    for (int i = 0; i < 4; ++i) ico[14 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    return ico;
}

// Decodes PNG bytes into 8-bit RGBA with libpng's simplified API, reporting the width through the
// out parameter. Failure yields an empty vector, which the size checks then catch.
std::vector<std::uint8_t> RgbaOfPng(const std::string& png, int& width) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    width = static_cast<int>(image.width);
    return pixels;
}

TEST(ProgramIcon, KeepsTheIconsTransparency) {
    auto icon = IconPngFromIco(SmallIcon());
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->size, 4);
    int width = 0;
    std::vector<std::uint8_t> rgba = RgbaOfPng(icon->bytes, width);
    ASSERT_EQ(rgba.size(), 4u * 4 * 4);
    // The PNG rows run from the top, so bytes 0 to 3 are the top-left pixel and byte 3 is its
    // alpha; the next pixel is opaque red.
    EXPECT_EQ(rgba[3], 0) << "the masked pixel is transparent";
    EXPECT_EQ((std::vector<std::uint8_t>(rgba.begin() + 4, rgba.begin() + 8)), (std::vector<std::uint8_t>{255, 0, 0, 255}));
    // A four-byte header with no image entry is rejected.
    EXPECT_FALSE(IconPngFromIco(std::vector<std::uint8_t>{0, 0, 1, 0})) << "not an icon";

    // Partial opacity comes through exactly, colour and alpha alike.
    gfx::Image translucent(2, 2, gfx::Rgb(0x12, 0x34, 0x56, 0xFF));
    translucent.At(0, 0) = gfx::Rgb(0x80, 0x40, 0x20, 0x33);
    // A 32-bit image with an all-clear mask must keep its per-pixel alpha, and its colour must
    // come through unchanged at alpha 0x33.
    const auto deep = IconPngFromIco(picture::fixtures::MakeIconFile(
        1, {{2, 2, 32, picture::fixtures::MakeIconDib(translucent, 32, std::vector<bool>(4, false))}}));
    ASSERT_TRUE(deep);
    rgba = RgbaOfPng(deep->bytes, width);
    ASSERT_EQ(rgba.size(), 2u * 2 * 4);
    EXPECT_EQ((std::vector<std::uint8_t>(rgba.begin(), rgba.begin() + 8)),
              (std::vector<std::uint8_t>{0x80, 0x40, 0x20, 0x33, 0x12, 0x34, 0x56, 0xFF}));
}

TEST_F(FileTypeExport, ThePrograms48PixelIconGoesWithTheType) {
    auto programIcon = ProgramIconPng();
    if (!programIcon) GTEST_SKIP() << "no program icon embedded";
    EXPECT_EQ(programIcon->size, 48);
    std::string exe = home.Home() + "/bin/tavrel";
    // The executable path is set only around Register, because this fixture has no destructor to
    // clear the process-wide hook afterwards.
    SetExecutablePathForTesting(AnsiFromUtf8(exe));
    Register(exe, "tavrel");
    SetExecutablePathForTesting("");
    EXPECT_EQ(ReadWhole(home.DataHome() + "/icons/hicolor/48x48/apps/tavrel-tavrel.png"), programIcon->bytes);
    EXPECT_NE(ReadWhole(Entry()).find("\nIcon=tavrel-tavrel\n"), std::string::npos);
}

}  // namespace
}  // namespace tavrel

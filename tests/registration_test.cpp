/*
 * Checks the first-start file-type registration against an isolated home, a registry kept in a
 * hive file, and a headless display. RegisterFileType writes six classes-root values for the
 * running executable and an applications desktop entry. Its result follows only the last of those
 * writes. PrepareDataFolder makes a "Tavrel" folder beside the executable, registers, shows a
 * message box and leaves an empty "losk.gb" marker there that silences later starts. The
 * Registration fixture sets the executable path and a registry write fault through process-wide
 * test hooks, and clears both in its destructor. DataFolder records and closes each message box
 * from the display's idle handler, and a death test runs the whole program in a child process.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "app/program.h"
#include "platform/display/driver.h"
#include "platform/display/headless.h"
#include "platform/files/files.h"
#include "platform/files/files_testing.h"
#include "platform/kit/message_box.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_testing.h"
#include "platform/runtime/program.h"
#include "platform/text/codepage.h"
#include "registration/registration.h"
#include "support/file_contents.h"
#include "support/headless_session.h"
#include "support/isolated_home.h"
#include "support/temp_dir.h"
#include "support/whole_program.h"

namespace tavrel {
namespace {

namespace fs = std::filesystem;

// Reads the default (unnamed) value of a classes-root key. A missing or non-string value yields
// the placeholder, so EXPECT_EQ prints a readable mismatch instead of touching an empty optional.
Text StringValue(const Text& key) {
    auto value = ReadRegistryValue(HKEY_CLASSES_ROOT, key, "");
    return value && value->type == REG_SZ ? value->text : "<no string>";
}

// Yields nullopt for a missing or non-DWORD value, so EXPECT_EQ against a number such as 8u fails
// cleanly when the value is absent.
std::optional<std::uint32_t> NumberValue(const Text& key, const Text& name) {
    auto value = ReadRegistryValue(HKEY_CLASSES_ROOT, key, name);
    if (!value || value->type != REG_DWORD) return std::nullopt;
    return value->number;
}

class Registration : public ::testing::Test {
protected:
    // Both hooks are process-wide, so each test must reset them or the next test would run with
    // this test's executable path or write fault.
    ~Registration() override {
        SetExecutablePathForTesting("");
        SetRegistryWriteFaultForTesting({});
    }
    // Stands the program at run folder / name; the folder is made (native path).
    Text PlaceExecutable(const std::string& folder, const Text& name) {
        // The folder is a UTF-8 path for std::filesystem, while the program's Text is in the ANSI
        // code page, hence AnsiFromUtf8 before building the executable path.
        fs::create_directories(folder);
        Text runDirectory = AnsiFromUtf8(folder);
        SetExecutablePathForTesting(runDirectory + "/" + name);
        return runDirectory;
    }
    IsolatedHome home;
};

// Each case pairs an executable name with the class name the registration derives from it: the
// last extension is dropped ("my.viewer.exe" gives "my.viewer", "x.v1.bin" gives "x.v1") and a
// name without a dot, or with a space, stays whole.
TEST_F(Registration, WritesTheClassesRootForTheRunningExecutable) {
    struct Case {
        Text name;
        Text className;
    } cases[] = {
        {"tavrel", "tavrel"},
        {"my.viewer.exe", "my.viewer"},
        {"my viewer", "my viewer"},
        {"\xB2\xE9\xBF\xB4\xC6\xF7.v1.bin", "\xB2\xE9\xBF\xB4\xC6\xF7.v1"},  // 查看器.v1.bin
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8FromAnsi(c.name));
        Text run = PlaceExecutable(home.Home() + "/Program Files/apps", c.name);
        // PlaceExecutable joined the name with '/', but the registry values are expected with a
        // backslash before the name.
        Text executable = run + "\\" + c.name;
        // A result of 1 means the registration succeeded.
        ASSERT_EQ(RegisterFileType("*.tavrel"), 1);

        EXPECT_EQ(StringValue(".tavrel"), c.className);
        EXPECT_EQ(NumberValue(c.className, "BrowserFlags"), 8u);
        EXPECT_EQ(NumberValue(c.className, "EditFlags"), 0u);
        EXPECT_EQ(StringValue(c.className + "\\DefaultIcon"), executable + ",0");
        EXPECT_EQ(StringValue(c.className + "\\shell"), "open");
        // The executable is written unquoted even when its folder holds spaces ("Program Files"),
        // and only the file argument is quoted.
        EXPECT_EQ(StringValue(c.className + "\\shell\\open\\command"), executable + " \"%1\"");
        // Without an explicit MIME type no "Content Type" value is written, unlike the
        // four-argument call in GivenArgumentsReplaceTheDefaults.
        EXPECT_FALSE(ReadRegistryValue(HKEY_CLASSES_ROOT, ".tavrel", "Content Type"));

        // The desktop learns the same command, as a native path.
        std::string entry = ReadWhole(home.DataHome() + "/applications/tavrel-tavrel.desktop");
        // value_or("?") turns a failed conversion into a failed find rather than dereferencing an
        // empty optional.
        EXPECT_NE(entry.find(NativePath(executable).value_or("?")), std::string::npos) << entry;
    }
}

// Every case must see the same six writes in the same order, so the registration carries on after
// a failed write. Only the last write, the open command, sets the result: with the first five
// failing and the last succeeding the call still returns 1.
TEST_F(Registration, EveryWriteIsMadeAndOnlyTheLastDecides) {
    PlaceExecutable(home.Home() + "/bin", "viewer.exe");
    const std::vector<Text> expectedPaths = {
        ".tavrel\\", "viewer\\BrowserFlags", "viewer\\EditFlags", "viewer\\DefaultIcon\\", "viewer\\shell\\",
        "viewer\\shell\\open\\command\\",
    };
    struct Case {
        const char* what;
        std::function<bool(std::size_t index)> fails;
        std::int32_t result;
    } cases[] = {
        {"all fail", [](std::size_t) { return true; }, 0},
        {"only the last succeeds", [](std::size_t i) { return i != 5; }, 1},
        {"only the last fails", [](std::size_t i) { return i == 5; }, 0},
        {"none fails", [](std::size_t) { return false; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Text> paths;
        // The hook sees each write before it happens and returning true makes that write fail.
        // paths.size() - 1 is the 0-based position of the current write, matching the indexes used
        // by the cases.
        SetRegistryWriteFaultForTesting([&](int root, const Text& path) {
            EXPECT_EQ(root, HKEY_CLASSES_ROOT);
            paths.push_back(path);
            return c.fails(paths.size() - 1);
        });
        EXPECT_EQ(RegisterFileType("*.tavrel"), c.result);
        EXPECT_EQ(paths, expectedPaths);
    }
}

// The arguments are the pattern, the executable, the icon and the MIME type. "*.tar.gz" becomes
// the key ".targz", and the class name "arc" comes from the part after the last backslash of
// "/opt/x\\arc.tool", with its extension dropped.
TEST_F(Registration, GivenArgumentsReplaceTheDefaults) {
    std::vector<Text> paths;
    // Returning false lets every write through while recording its path.
    SetRegistryWriteFaultForTesting([&](int, const Text& path) {
        paths.push_back(path);
        return false;
    });
    EXPECT_EQ(RegisterFileType("*.tar.gz", Text("/opt/x\\arc.tool"), Text("/i.ico,3"), Text("application/x-arc")), 1);
    EXPECT_EQ(paths.at(0), ".targz\\") << "every dot of the pattern goes";
    EXPECT_EQ(paths.at(1), ".targz\\Content Type");
    // Seven writes: the usual six plus "Content Type", which comes second, right after the
    // extension's default value.
    EXPECT_EQ(paths.size(), 7u);
    auto type = ReadRegistryValue(HKEY_CLASSES_ROOT, ".targz", "Content Type");
    ASSERT_TRUE(type);
    EXPECT_EQ(type->text, "application/x-arc");
    EXPECT_EQ(StringValue("arc\\DefaultIcon"), "/i.ico,3");
    // A given executable is used exactly as passed, without the path rebuilding done for the
    // running program.
    EXPECT_EQ(StringValue("arc\\shell\\open\\command"), "/opt/x\\arc.tool \"%1\"");
}

// What the user saw of a start: each message box's text, and whether the marker
// existed while it was open. Every box is closed as soon as it shows.
struct Seen {
    // One entry per message box, in the order the boxes appeared; markerWhileShown runs in
    // parallel with messages.
    std::vector<std::string> messages;
    std::vector<bool> markerWhileShown;
};

class DataFolder : public Registration {
protected:
    // Any top-level window with an OK button counts as a message box, and each box is closed as
    // soon as it is seen. The idle handler captures seen by reference, so it must be removed
    // before Start returns or it would outlive that local.
    Seen Start(const std::string& markerPath) {
        Seen seen;
        HeadlessDisplay& display = session.Display();
        display.SetIdleHandler([&] {
            for (HWND window : GetTopLevelWindows()) {
                if (MessageBoxOkButton(window) == nullptr) continue;
                seen.messages.push_back(MessageBoxText(window));
                seen.markerWhileShown.push_back(fs::exists(markerPath));
                display.RequestClose(window);
            }
        });
        PrepareDataFolder();
        display.SetIdleHandler({});
        EXPECT_TRUE(GetTopLevelWindows().empty()) << "every box is gone when the step returns";
        return seen;
    }
    // The hive file's whole text, so a later start can be checked to leave it byte for byte
    // unchanged.
    std::string Hive() const { return ReadWhole(home.DataHome() + "/tavrel/registry.hive"); }

    HeadlessSession session;
    // The two texts the start may show, as UTF-8 literals compared with MessageBoxText.
    const std::string kSuccess = "已关联格式：*.tavrel";
    const std::string kFailure = "格式关联失败！";
};

// The data folder is "Tavrel" beside the executable and the marker is an empty file named
// "losk.gb" inside it.
TEST_F(DataFolder, FirstStartRegistersOnceAndTheMarkerSilencesLaterStarts) {
    // A run folder with spaces and non-ASCII characters, an executable name with several dots.
    std::string run = home.Home() + "/Program Files/\xE6\x9F\xA5\xE7\x9C\x8B \xE5\x99\xA8";  // 查看 器
    PlaceExecutable(run, "my.viewer.exe");
    std::string data = run + "/Tavrel";
    std::string marker = data + "/losk.gb";

    Seen first = Start(marker);
    EXPECT_TRUE(fs::is_directory(data));
    ASSERT_TRUE(fs::exists(marker));
    EXPECT_EQ(fs::file_size(marker), 0u);
    EXPECT_EQ(first.messages, std::vector<std::string>{kSuccess});
    EXPECT_EQ(first.markerWhileShown, std::vector<bool>{true}) << "the marker is written before the message";
    EXPECT_EQ(StringValue(".tavrel"), "my.viewer");
    EXPECT_EQ(StringValue("my.viewer\\shell\\open\\command"), AnsiFromUtf8(run) + "\\my.viewer.exe \"%1\"");

    std::string hive = Hive();
    // Removing the applications folder lets the second start show whether it exported again, since
    // an export would recreate it.
    fs::remove_all(home.DataHome() + "/applications");
    Seen second = Start(marker);
    EXPECT_TRUE(second.messages.empty());
    EXPECT_EQ(Hive(), hive);
    EXPECT_FALSE(fs::exists(home.DataHome() + "/applications")) << "no export either";
}

// A marker of any kind, a file with content or a folder, skips the registration entirely, so no
// hive file is ever created.
TEST_F(DataFolder, AnyMarkerCountsAndTouchesNothing) {
    std::string run = home.Home() + "/app";
    PlaceExecutable(run, "tavrel");
    fs::create_directories(run + "/Tavrel");
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"a file with content", [](const std::string& p) { std::ofstream(p) << "anything"; }},
        {"a folder", [](const std::string& p) { fs::create_directory(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string marker = run + "/Tavrel/losk.gb";
        // remove_all clears the previous case's marker whether it was a file or a folder.
        fs::remove_all(marker);
        c.make(marker);
        EXPECT_TRUE(Start(marker).messages.empty());
        EXPECT_FALSE(fs::exists(home.DataHome() + "/tavrel/registry.hive")) << "the registry is not touched";
    }
}

// A regular file named "Tavrel" keeps the data folder from being made. Registration still succeeds
// and shows its message, but no marker can be left, so every start registers again, and the
// blocking file's content is kept.
TEST_F(DataFolder, AFileInTheDataFoldersPlaceStillRegistersButLeavesNoMarker) {
    std::string run = home.Home() + "/app";
    PlaceExecutable(run, "tavrel");
    std::ofstream(run + "/Tavrel") << "in the way";
    for (int start = 0; start < 2; ++start) {
        Seen seen = Start(run + "/Tavrel/losk.gb");
        EXPECT_EQ(seen.messages, std::vector<std::string>{kSuccess}) << "start " << start << ": asked again";
        EXPECT_EQ(StringValue(".tavrel"), "tavrel");
    }
    EXPECT_EQ(ReadWhole(run + "/Tavrel"), "in the way");
}

TEST_F(DataFolder, OnlyTheLastWriteDecidesTheMessageAndTheMarker) {
    std::string run = home.Home() + "/app";
    PlaceExecutable(run, "tavrel");
    std::string marker = run + "/Tavrel/losk.gb";

    // This fault stays in force until it is replaced below or cleared by the fixture destructor.
    SetRegistryWriteFaultForTesting([](int, const Text&) { return true; });
    Seen allFail = Start(marker);
    EXPECT_EQ(allFail.messages, std::vector<std::string>{kFailure});
    // With every write failing the failure message is shown and no marker is left, but the data
    // folder is still created.
    EXPECT_TRUE(fs::is_directory(run + "/Tavrel")) << "the data folder is made all the same";
    EXPECT_FALSE(fs::exists(marker));

    // Only the command write succeeds. Because the first start left no marker, this start
    // registers again, shows success and writes the marker even though the extension's default
    // value was never written.
    SetRegistryWriteFaultForTesting([](int, const Text& path) { return path != "tavrel\\shell\\open\\command\\"; });
    Seen lastSucceeds = Start(marker);
    EXPECT_EQ(lastSucceeds.messages, std::vector<std::string>{kSuccess});
    EXPECT_TRUE(fs::exists(marker));
    EXPECT_FALSE(ReadRegistryValue(HKEY_CLASSES_ROOT, ".tavrel", ""));
}

// A start without arguments in a folder of its own that also serves as home:
// reports on stderr every message box with the number of top-level windows
// while it was open, closing each window the program shows.
[[noreturn]] void StartWithoutArguments() {
    // Runs inside the death test's child process and reports only through stderr and the exit
    // code, which EXPECT_EXIT matches.
    int code = 0;
    bool marker = false;
    {
        // The inner scope removes the temporary folder before _exit, which would skip its
        // destructor. The marker is therefore checked inside the scope while the folder still
        // exists.
        TempDir place;
        PlaceWholeProgram(place.Path());
        // windows.size() counts every top-level window at that idle moment, the box included.
        // Every window, not only boxes, is asked to close, so the program can finish.
        code = RunWholeProgram({"tavrel"}, [](HeadlessDisplay& headless) {
            std::vector<HWND> windows = GetTopLevelWindows();
            for (HWND window : windows) {
                if (MessageBoxOkButton(window) != nullptr) {
                    std::fprintf(stderr, "<%s with %zu windows>", MessageBoxText(window).c_str(), windows.size());
                }
                headless.RequestClose(window);
            }
        });
        marker = fs::exists(place.Path() + "/Tavrel/losk.gb");
    }
    std::fprintf(stderr, "<marker %s>", marker ? "written" : "missing");
    // _exit does not flush stdio buffers, so everything written to stderr is flushed first.
    std::fflush(nullptr);
    ::_exit(code);
}

TEST(StartWithoutArgumentsTest, TheMessageComesAndGoesBeforeTheBatchWindowExists) {
    // The "threadsafe" death test style makes the child re-run the test binary rather than just
    // fork, so the child does not inherit the parent's threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Only the hidden viewer window and the box exist while the box is open.
    EXPECT_EXIT(StartWithoutArguments(), ::testing::ExitedWithCode(0),
                "^<已关联格式：\\*\\.tavrel with 2 windows><marker written>$");
}

}  // namespace
}  // namespace tavrel

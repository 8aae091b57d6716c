// The program's start and end as a whole, in child processes: exit codes, the exit
// routines, faults; and the command line's round trip.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/program.h"
#include "app/window_refs.h"
#include "lockfile/locked_data.h"
#include "lockfile/pass_phrase.h"
#include "platform/display/headless.h"
#include "platform/files/files.h"
#include "platform/kit/message_box.h"
#include "platform/runtime/exit.h"
#include "platform/runtime/forms.h"
#include "platform/runtime/program.h"
#include "platform/runtime/program_testing.h"
#include "platform/text/codepage.h"
#include "platform/win/window.h"
#include "support/death_test_dir.h"
#include "support/temp_dir.h"
#include "support/whole_program.h"

namespace tavrel {
namespace {

std::string markerPath;

void FirstExitRoutine() {
    std::fputs("<first>", stderr);
    if (!markerPath.empty()) std::fclose(std::fopen(markerPath.c_str(), "w"));
}
void SecondExitRoutine() { std::fputs("<second>", stderr); }

// Runs the whole program as main does, the user closing every window it shows.
// Before closing, it writes which of the program's main windows it found shown
// ("<viewer>", "<batch>"), once each. A start without arguments registers the file
// type, so the program stands in a folder of its own that also serves as its home.
[[noreturn]] void RunProgramClosingWindows(std::vector<std::string> arguments) {
    int code = 0;
    {
        TempDir place;
        PlaceWholeProgram(place.Path());
        RtRegisterExitRoutine(FirstExitRoutine);
        RtRegisterExitRoutine(SecondExitRoutine);
        RtRegisterExitRoutine(FirstExitRoutine);  // once only
        code = RunWholeProgram(std::move(arguments), [](HeadlessDisplay& headless) {
            static bool viewerSeen = false, batchSeen = false;
            for (HWND window : GetTopLevelWindows()) {
                if (!IsWindowVisible(window)) continue;
                if (window == RtGetWindowHandle(ViewerWindow) && !std::exchange(viewerSeen, true)) {
                    std::fputs("<viewer>", stderr);
                }
                if (window == RtGetWindowHandle(BatchWindow) && !std::exchange(batchSeen, true)) {
                    std::fputs("<batch>", stderr);
                }
                headless.RequestClose(window);
            }
        });
    }
    std::fflush(nullptr);
    ::_exit(code);
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ProgramTest, ClosingTheLastWindowEndsWithZeroAfterTheExitRoutinesInOrder) {
    EXPECT_EXIT(RunProgramClosingWindows({"/opt/tavrel/tavrel", "picture.tavrel"}), ::testing::ExitedWithCode(0),
                "^<viewer><first><second>$");
}

TEST_F(ProgramTest, WithoutArgumentsTheBatchWindowOpensInPlaceOfTheViewerAndClosingItEndsWithZero) {
    EXPECT_EXIT(RunProgramClosingWindows({"/opt/tavrel/tavrel"}), ::testing::ExitedWithCode(0),
                "^<batch><first><second>$");
}

// A display number no local X server has taken: neither its socket nor its lock
// file exists. Other tests start servers of their own, so a fixed number may answer.
std::string UnusedDisplay() {
    for (int number = 4000;; ++number) {
        const std::string n = std::to_string(number);
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + n) && !std::filesystem::exists("/tmp/.X" + n + "-lock")) {
            return ":" + n;
        }
    }
}

TEST_F(ProgramTest, NoDisplayIsAFaultWithMinusOneAndNoExitRoutines) {
    // A missing display, and a named one where no server answers (the message
    // names it rather than claiming DISPLAY is unset).
    const std::string dead = UnusedDisplay();
    const std::string deadMessage = "tavrel: The display \"" + dead + "\" \\(DISPLAY\\) did not answer";
    const struct {
        const char* display;
        const char* message;
    } cases[] = {
        {nullptr, "tavrel: No display is available \\(DISPLAY is not set"},
        {dead.c_str(), deadMessage.c_str()},
    };
    for (const auto& c : cases) {
        DeathTestDir folder;  // the child leaves its marker where this process looks
        markerPath = folder.Path() + "/exit-routine-ran";
        EXPECT_EXIT(
            {
                ::setenv("TAVREL_DISPLAY_DRIVER", "sdl", 1);
                if (c.display != nullptr) {
                    ::setenv("DISPLAY", c.display, 1);
                } else {
                    ::unsetenv("DISPLAY");
                }
                ::unsetenv("WAYLAND_DISPLAY");
                ::unsetenv("SDL_VIDEODRIVER");
                StopDisplay();
                RtRegisterExitRoutine(FirstExitRoutine);
                RtProgramInit();
                std::_Exit(3);
            },
            ::testing::ExitedWithCode(255), c.message);
        EXPECT_FALSE(std::filesystem::exists(markerPath));
        markerPath.clear();
    }
}

[[noreturn]] void RunProgramWithoutSettings() {
    ::setenv("TAVREL_SETTINGS", "/nonexistent/tavrel.settings", 1);
    InstallDisplayDriver(std::make_unique<HeadlessDisplay>());
    char program[] = "/opt/tavrel/tavrel";
    char* argv[] = {program, nullptr};
    std::_Exit(RtRunProgram(1, argv, [] {
        RegisterComponentKinds();
        RegisterEventHandlers();
        return ProgramMain();
    }));
}

TEST_F(ProgramTest, AnUnusablePassPhraseSettingIsAFault) {
    EXPECT_EXIT(RunProgramWithoutSettings(), ::testing::ExitedWithCode(255), "tavrel: .*settings");
}

// The whole program viewing a file on a display that refuses the start-up window;
// a user answers the error box with Enter after writing what it says (and closes
// any other window, so that a start that goes on ends too).
[[noreturn]] void RunProgramWithoutAStartupWindow(const std::string& folder) {
    PlaceWholeProgram(folder);
    auto display = std::make_unique<HeadlessDisplay>();
    HeadlessDisplay* headless = display.get();
    headless->SetInteractive(true);
    headless->FailNextWindowCreation();
    headless->SetIdleHandler([headless] {
        for (HWND window : GetTopLevelWindows()) {
            if (!IsWindowVisible(window)) continue;
            if (MessageBoxOkButton(window) == nullptr) {
                headless->RequestClose(window);
                continue;
            }
            std::fprintf(stderr, "<%s: %s>", headless->Native(window)->titleUtf8.c_str(), MessageBoxText(window).c_str());
            headless->PressKey(window, VK_RETURN);
        }
    });
    InstallDisplayDriver(std::move(display));
    RtRegisterExitRoutine(FirstExitRoutine);
    char program[] = "/opt/tavrel/tavrel";
    char argument[] = "picture.tavrel";
    char* argv[] = {program, argument, nullptr};
    std::_Exit(RtRunProgram(2, argv, [] {
        RtSetFaultBox(ShowErrorBox);
        RegisterComponentKinds();
        RegisterEventHandlers();
        return ProgramMain();
    }));
}

TEST_F(ProgramTest, AStartupWindowThatCannotBeMadeIsAFaultShownInTheErrorBox) {
    DeathTestDir folder;
    markerPath = folder.Path() + "/exit-routine-ran";
    EXPECT_EXIT(RunProgramWithoutAStartupWindow(folder.Path()), ::testing::ExitedWithCode(255),
                "^tavrel: The start-up window cannot be created\\.\n"
                "<运行时错误: 无法创建启动窗口。>$");
    EXPECT_FALSE(std::filesystem::exists(markerPath)) << "the exit routines are dropped";
    markerPath.clear();
}

// The run time makes the program's folder current before the viewer reads its
// argument; a relative one still names the file in the folder the user was in.
[[noreturn]] void RunProgramFromAnotherFolder() {
    int code = 0;
    {
        TempDir place;
        TempDir start;
        PlaceWholeProgram(place.Path());
        const ByteBuffer picture = ToBytes("not even a picture");
        if (!RtWriteFile(start.Path() + "/cat.tavrel", RtEncryptData(picture, PassPhrase(), kLockedDataSelector))) {
            ::_exit(2);
        }
        if (::chdir(start.Path().c_str()) != 0) ::_exit(2);
        static std::string expectedTitle;
        static std::string programFolder;
        expectedTitle = start.Path() + "/cat.tavrel ";
        programFolder = place.Path();
        code = RunWholeProgram({"/opt/tavrel/tavrel", "cat.tavrel"}, [picture](HeadlessDisplay& headless) {
            HWND viewer = RtGetWindowHandle(ViewerWindow);
            if (viewer == nullptr) return;
            const std::string title = Utf8FromAnsi(GetWindowTextA(viewer));
            if (title.rfind(expectedTitle, 0) == 0) std::fputs("<titled>", stderr);
            if (RtReadProperty(ViewerPicture, 10).AsBytes() == picture) std::fputs("<read>", stderr);
            if (std::filesystem::current_path() == programFolder) std::fputs("<in its folder>", stderr);
            headless.RequestClose(viewer);
        });
    }
    std::fflush(nullptr);
    ::_exit(code);
}

TEST_F(ProgramTest, ARelativeArgumentNamesTheFileInTheFolderTheProgramStartedIn) {
    EXPECT_EXIT(RunProgramFromAnotherFolder(), ::testing::ExitedWithCode(0), "^<titled><read><in its folder>$");
}

// Each process argument is one argument whatever bytes it holds, and names the
// same file on the way back out; relative ones are read from the start folder.
TEST(CommandLineTest, ProcessArgumentsArriveWholeAndNameTheSameFiles) {
    struct Case {
        std::vector<std::string> argv;
        std::vector<std::string> expectedNative;  // the arguments as the system gets them back
    };
    const Case cases[] = {
        {{"/opt/my tavrel/tavrel"}, {}},
        {{"tavrel", "/x/a b", "", "/x/c"}, {"/x/a b", "", "/x/c"}},
        {{"tavrel", "/x/a\"b.tavrel", "/x/pic\xE9.tavrel"}, {"/x/a\"b.tavrel", "/x/pic\xE9.tavrel"}},
        {{"tavrel", "/home/u/\xE5\x9B\xBE/\xF0\x9F\x98\x80 1.tavrel"}, {"/home/u/\xE5\x9B\xBE/\xF0\x9F\x98\x80 1.tavrel"}},
        {{"tavrel", "/d/..\\.ssh\\id_rsa", "/d/-x"}, {"/d/..\\.ssh\\id_rsa", "/d/-x"}},
        {{"tavrel", "cat.tavrel", "./sub/d.tavrel", "-n"}, {"/start/cat.tavrel", "/start/sub/d.tavrel", "/start/-n"}},
    };
    for (const Case& c : cases) {
        SetProcessArgumentsForTesting(c.argv, "/start");
        ArgumentList list{"stale"};
        RtGetCommandLine(list);
        std::vector<std::string> native;
        for (const Text& argument : list) native.push_back(NativePath(argument).value_or("<none>"));
        EXPECT_EQ(native, c.expectedNative) << c.argv.back();
    }
    SetProcessArgumentsForTesting({});
}

}  // namespace
}  // namespace tavrel

// The run time's message box: the ways a user answers it (its OK button, its close
// button, Enter, Space, Escape), what does not answer it, how it presents itself
// to the desktop, and the program going on once it is answered.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/window_refs.h"
#include "platform/kit/message_box.h"
#include "platform/runtime/forms.h"
#include "platform/win/window.h"
#include "support/headless_session.h"
#include "support/temp_dir.h"
#include "support/whole_program.h"

namespace tavrel {
namespace {

struct Answer {
    const char* name;
    std::function<void(HeadlessDisplay&, HWND box)> give;
};

void ClickOk(HeadlessDisplay& display, HWND box) {
    RECT ok{};
    GetWindowRect(MessageBoxOkButton(box), ok);
    POINT client = HeadlessSession::ScreenToClient(box, ok.left + 5, ok.top + 5);
    display.Click(box, client.x, client.y);
}

const std::vector<Answer>& Answers() {
    static const std::vector<Answer> answers = {
        {"Enter", [](HeadlessDisplay& d, HWND box) { d.PressKey(box, VK_RETURN); }},
        {"Space", [](HeadlessDisplay& d, HWND box) { d.PressKey(box, VK_SPACE); }},
        {"Escape", [](HeadlessDisplay& d, HWND box) { d.PressKey(box, VK_ESCAPE); }},
        {"the OK button", ClickOk},
        {"the close button", [](HeadlessDisplay& d, HWND box) { d.RequestClose(box); }},
    };
    return answers;
}

LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class MessageBoxTest : public ::testing::Test {
protected:
    // Opens a box; the user's turns run on the idle handler, numbered from 0, until
    // the box is gone (or, if it stays, the sixth turn closes it from its frame so
    // the test ends). Gives whether the box was still open after those turns.
    bool ShowAndPlay(std::function<void(int turn, HWND box)> turns) {
        HeadlessDisplay& display = session.Display();
        int turn = 0;
        bool stayed = false;
        display.SetIdleHandler([&] {
            HWND box = GetTopLevelWindows().back();
            if (turn == 5) {
                stayed = true;
                display.RequestClose(box);
                return;
            }
            turns(turn++, box);
        });
        EXPECT_EQ(RtMessageBox("\xD2\xD1\xB9\xD8\xC1\xAA", MB_OK), IDOK);
        display.SetIdleHandler({});
        return stayed;
    }

    HeadlessSession session;
};

TEST_F(MessageBoxTest, EveryAnswerClosesTheBox) {
    for (const Answer& answer : Answers()) {
        bool stayed = ShowAndPlay([&](int turn, HWND box) {
            if (turn == 0) answer.give(session.Display(), box);
        });
        EXPECT_FALSE(stayed) << answer.name;
        EXPECT_TRUE(GetTopLevelWindows().empty()) << answer.name;
    }
}

TEST_F(MessageBoxTest, OtherKeysKeysForOtherWindowsAndAReleaseOffTheButtonLeaveItOpen) {
    RegisterWindowClass(WindowClass{"PlainTestWindow", PlainProc, gfx::Rgb(0xFF, 0xFF, 0xFF), false});
    HWND other = CreateWindowExA(0, "PlainTestWindow", "other", WS_CAPTION | WS_SYSMENU, 10, 10, 200, 100, nullptr);
    ASSERT_NE(other, nullptr);
    bool stayed = ShowAndPlay([&](int turn, HWND) {
        if (turn == 0) session.Display().PressKey(other, VK_RETURN);  // disabled behind the box
        if (turn == 1) session.Display().PressKey(GetTopLevelWindows().back(), 'A');
        if (turn == 2) {
            // A press on the OK button released off it.
            HWND box = GetTopLevelWindows().back();
            RECT ok{};
            GetWindowRect(MessageBoxOkButton(box), ok);
            POINT on = HeadlessSession::ScreenToClient(box, ok.left + 5, ok.top + 5);
            POINT off = HeadlessSession::ScreenToClient(box, ok.left - 20, ok.top + 5);
            session.Display().PressLeft(box, on.x, on.y);
            session.Display().MovePointer(box, off.x, off.y);
            session.Display().ReleaseLeft(box, off.x, off.y);
        }
    });
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(IsWindow(other));
    DestroyWindow(other);
}

TEST_F(MessageBoxTest, TheDesktopIsToldItIsADialogOfFixedSizeCentredOnTheScreen) {
    HeadlessDisplay& display = session.Display();
    display.SetScreenSize(1280, 1024);
    HeadlessDisplay::NativeWindow native;
    ShowAndPlay([&](int turn, HWND box) {
        if (turn != 0) return;
        native = *display.Native(box);
        display.PressKey(box, VK_ESCAPE);
    });
    EXPECT_TRUE(native.spec.dialog);
    EXPECT_TRUE(native.spec.framed);
    EXPECT_FALSE(native.spec.sizable);
    EXPECT_FALSE(native.spec.minimizeBox);
    EXPECT_FALSE(native.spec.maximizeBox);
    const gfx::Rect frame = native.spec.frame;
    EXPECT_NEAR(frame.x + frame.width / 2, 640, 1);
    EXPECT_NEAR(frame.y + frame.height / 2, 512, 1);
}

// The whole program started without arguments, the user answering the
// registration's box with the answer and closing the batch window that follows.
[[noreturn]] void AnswerTheFirstStartsBox(const Answer& answer) {
    int code = 0;
    {
        TempDir place;
        PlaceWholeProgram(place.Path());
        code = RunWholeProgram({"/opt/tavrel/tavrel"}, [&answer](HeadlessDisplay& headless) {
            static HWND answered = nullptr;
            static int turnsSinceAnswer = 0;
            for (HWND window : GetTopLevelWindows()) {
                if (!IsWindowVisible(window)) continue;
                if (MessageBoxOkButton(window) != nullptr) {
                    if (window != answered) {
                        answered = window;
                        std::fputs("<box>", stderr);
                        answer.give(headless, window);
                    } else if (++turnsSinceAnswer == 5) {
                        std::fputs("<the box stayed>", stderr);  // closed, so that the run ends
                        headless.RequestClose(window);
                    }
                } else if (window == RtGetWindowHandle(BatchWindow)) {
                    std::fputs("<batch>", stderr);
                    headless.RequestClose(window);
                }
            }
        });
    }
    std::fflush(nullptr);
    ::_exit(code);
}

TEST(FirstStartTest, AfterTheBoxIsAnsweredTheBatchWindowOpens) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Answer& answer : Answers()) {
        EXPECT_EXIT(AnswerTheFirstStartsBox(answer), ::testing::ExitedWithCode(0), "^<box><batch>$") << answer.name;
    }
}

}  // namespace
}  // namespace tavrel

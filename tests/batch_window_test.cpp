// The batch window with the program's own handlers, through the headless display:
// the drop hook attached at creation, the mode toggle, the label's caption press
// and drag, and the per-file callback's copies.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/program.h"
#include "app/window_refs.h"
#include "batch/batch_window.h"
#include "platform/com/initialization.h"
#include "platform/display/headless.h"
#include "platform/runtime/forms.h"
#include "platform/runtime/forms_testing.h"
#include "platform/shell/shell.h"
#include "platform/shell/shell_testing.h"
#include "platform/win/window.h"
#include "support/headless_session.h"
#include "support/isolated_home.h"

namespace tavrel {
namespace {

constexpr char kLock[] = "\xBC\xD3\xC3\xDC\xC4\xA3\xCA\xBD";     // 加密模式
constexpr char kUnlock[] = "\xBD\xE2\xC3\xDC\xC4\xA3\xCA\xBD";   // 解密模式
constexpr char kRunning[] = "\xD6\xB4\xD0\xD0\xD6\xD0\xA3\xBA";  // 执行中：

// The mode button's centre and a point on the status label, in client coordinates.
constexpr POINT kModeButton{584, 52};
constexpr POINT kLabel{100, 16};

// What reaches the batch window's procedure, seen from above the drop hook.
struct Call {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Call> windowCalls;
LONG_PTR procedureBelow = 0;

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    windowCalls.push_back({message, wParam, lParam});
    return CallWindowProcA(procedureBelow, hwnd, message, wParam, lParam);
}

class BatchWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        windowCalls.clear();
        std::filesystem::create_directories(home.Home() + "/Desktop");
        home.Set("TAVREL_DESKTOP_DIR", home.Home() + "/Desktop");
        SetShellExecuteHandlerForTesting([this](const Text& folder) { opened.push_back(folder); });
        OleInitialize();
        DropHook = std::make_unique<FileDropHook>();
        std::string error;
        ASSERT_TRUE(ReadStoredLayouts(error)) << error;
        RegisterComponentKinds();
        RegisterEventHandlers();
        ASSERT_TRUE(RtLoadWindow(BatchWindow));
        window = RtGetWindowHandle(BatchWindow);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        session.Display().SetIdleHandler({});
        ResetFormsForTesting();
        DropHook->Destroy();
        DropHook.reset();
        OleUninitialize();
        SetShellExecuteHandlerForTesting({});
    }

    template <typename F>
    void Do(F inject) {
        inject();
        session.Display().ProcessQueued();
    }
    void ClickModeButton() { Do([&] { session.Display().Click(window, kModeButton.x, kModeButton.y); }); }
    Text Caption() { return RtReadProperty(ModeButton, 8).AsText(); }

    IsolatedHome home;
    std::vector<Text> opened;
    HeadlessSession session;
    HWND window = nullptr;
};

TEST_F(BatchWindowTest, StartsInLockModeWithAnEmptyLabelAndAcceptsDrops) {
    EXPECT_EQ(Caption(), kLock);
    EXPECT_EQ(RtReadProperty(StatusLabel, 8).AsText(), "");
    EXPECT_TRUE(IsWindowVisible(window));
    // Created attached: the window takes drops and hands them to the callback.
    EXPECT_NE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
    EXPECT_EQ(GetWindowLongA(window, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&FileDropWindowProcEntry));
    EXPECT_EQ(GetPropA(window, "Subaddress"), reinterpret_cast<HANDLE>(&DroppedFileCallback));
    // Attached once only.
    EXPECT_EQ(DropHook->Attach(window, DroppedFileCallback), 0);
}

TEST_F(BatchWindowTest, EachClickTogglesTheModeAndAnyOtherCaptionBecomesLock) {
    ClickModeButton();
    EXPECT_EQ(Caption(), kUnlock);
    ClickModeButton();
    EXPECT_EQ(Caption(), kLock);

    const struct {
        Text before;
        Text after;
    } table[] = {
        {kLock, kUnlock},
        {kUnlock, kLock},
        {"", kLock},
        {"anything", kLock},
        {std::string(kLock) + " ", kLock},            // a blank after it: not the lock caption
        {std::string(kLock, 6), kLock},               // cut short
        {std::string(kLock) + std::string(1, '\0'), kLock},  // a zero byte after it
        {"\xBC\xD3\xC3\xDC", kLock},                  // 加密
    };
    for (const auto& row : table) {
        RtWriteProperty(ModeButton, 8, row.before);
        ClickModeButton();
        EXPECT_EQ(Caption(), row.after) << "before: " << row.before;
    }
}

TEST_F(BatchWindowTest, APressReleasedOutsideTheButtonChangesNothing) {
    HeadlessDisplay& display = session.Display();
    Do([&] { display.PressLeft(window, kModeButton.x, kModeButton.y); });
    Do([&] { display.MovePointer(window, 300, 200); });
    Do([&] { display.ReleaseLeft(window, 300, 200); });
    EXPECT_EQ(Caption(), kLock);
    // The button lies over the list and takes the click there.
    Do([&] { display.Click(window, 554, 42); });
    EXPECT_EQ(Caption(), kUnlock);
}

TEST_F(BatchWindowTest, EveryMovementOverTheLabelPressesTheCaptionOnce) {
    procedureBelow = SetWindowLongA(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingProc));
    RECT before{};
    GetWindowRect(window, before);
    HeadlessDisplay& display = session.Display();
    for (int x : {20, 21, 60, 495}) Do([&] { display.MovePointer(window, x, kLabel.y); });
    Do([&] { display.MovePointer(window, 300, 200); });  // over the list
    std::vector<Call> presses;
    for (const Call& call : windowCalls) {
        if (call.message == WM_NCLBUTTONDOWN) presses.push_back(call);
    }
    ASSERT_EQ(presses.size(), 4u);
    for (const Call& call : presses) {
        EXPECT_EQ(call.wParam, HTCAPTION);
        EXPECT_EQ(call.lParam, 0);
    }
    // Without the button held nothing moves.
    RECT after{};
    GetWindowRect(window, after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    SetWindowLongA(window, GWL_WNDPROC, procedureBelow);
}

TEST_F(BatchWindowTest, PressingOnTheLabelAndMovingDragsTheWindow) {
    RtWriteProperty(StatusLabel, 8, "status");
    RECT before{};
    GetWindowRect(window, before);
    HeadlessDisplay& display = session.Display();
    Do([&] { display.PressLeft(window, kLabel.x, kLabel.y); });
    // The hand while the window follows: two movements with the button held, then
    // the release.
    session.PlayDrag(window, {{25, 10}, {25, 10}});
    // The first movement over the label starts the drag.
    Do([&] { display.MovePointer(window, kLabel.x + 1, kLabel.y); });
    display.SetIdleHandler({});
    RECT after{};
    GetWindowRect(window, after);
    EXPECT_EQ(after.left, before.left + 50);
    EXPECT_EQ(after.top, before.top + 20);
    EXPECT_EQ(after.right - after.left, 631);
    EXPECT_EQ(RtReadProperty(StatusLabel, 8).AsText(), "status");
    EXPECT_EQ(Caption(), kLock);
    EXPECT_FALSE(IsLeftButtonDown());
}

TEST_F(BatchWindowTest, DroppedFileCallbackHandsOnCopiesAndLeavesTheCallersTextsAlone) {
    char path[] = "/tmp/no such folder/\xC3\xA8.jpg";  // 猫
    char extension[] = "jpg";
    const std::string pathBefore = path, extensionBefore = extension;
    CallWindowProcA(&DroppedFileCallback, reinterpret_cast<HWND>(std::intptr_t{2}), 1,
                    reinterpret_cast<WPARAM>(path), reinterpret_cast<LPARAM>(extension));
    EXPECT_EQ(std::string(path), pathBefore);
    EXPECT_EQ(std::string(extension), extensionBefore);
    EXPECT_EQ(RtReadProperty(StatusLabel, 8).AsText(), std::string(kRunning) + pathBefore);
    EXPECT_TRUE(opened.empty());  // index 1 of 2: not the last

    // Missing texts arrive as empty ones; the index equal to the count is the last.
    CallWindowProcA(&DroppedFileCallback, reinterpret_cast<HWND>(std::intptr_t{2}), 2, 0, 0);
    EXPECT_EQ(RtReadProperty(StatusLabel, 8).AsText(), kRunning);
    EXPECT_EQ(opened.size(), 1u);
}

TEST(CopyTextOrEmpty, CopiesUpToTheFirstZeroAndGivesEmptyForNothing) {
    EXPECT_EQ(CopyTextOrEmpty(nullptr), "");
    EXPECT_EQ(CopyTextOrEmpty(""), "");
    const char bytes[] = "ab\xC3\xA8\0tail";
    const Text copy = CopyTextOrEmpty(bytes);
    EXPECT_EQ(copy, "ab\xC3\xA8");
    EXPECT_NE(static_cast<const void*>(copy.data()), static_cast<const void*>(bytes));
}

}  // namespace
}  // namespace tavrel

// Windows loaded from layouts: load order, requested destruction, the message
// loop, properties by number, faults of layouts, the modal message box.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kit/message_box.h"
#include "platform/runtime/forms.h"
#include "platform/runtime/layout.h"
#include "platform/text/codepage.h"
#include "platform/win/window.h"
#include "support/headless_session.h"

namespace tavrel {
namespace {

// Window 9 from kTestLayout, and its component 1.
constexpr WindowRef kTestWindow{9, 0};
constexpr WindowRef kTestBox{9, 1};

// Events 0, 3 and 4 are bound by name to the handlers registered in SetUp, so the layout must be
// installed and the names registered before a load.
constexpr char kTestLayout[] = R"(
# A window for the tests.
window 9 TestWindow
    size 300 200
    position 5 5
    start-position centered
    frame sizable
    caption "测试"
    on 0 TestCreated
    on 3 TestMoved
    on 4 TestSized
component 1 TestBox PictureBox
    stored-name "图片框"
    position 0 0
    size 160 216
)";

// Shared between the handlers and the tests; SetUp resets events and destroyWhenCreated.
std::vector<std::string> events;
bool destroyWhenCreated = false;
LONG_PTR formProcedure = 0;

// Logs the WM_SHOWWINDOW that shows the window, then passes every message on to the form's own
// procedure.
LRESULT ShowLoggingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SHOWWINDOW && wParam == 1) events.push_back("shown");
    return CallWindowProcA(formProcedure, hwnd, message, wParam, lParam);
}

// Runs during the load. It records whether the window is already visible, then subclasses the
// window so the later show is logged. When destroyWhenCreated is set, it asks for destruction from
// inside creation.
void TestCreated() {
    events.push_back(IsWindowVisible(RtGetWindowHandle(kTestWindow)) ? "created visible" : "created");
    HWND hwnd = RtGetWindowHandle(kTestWindow);
    formProcedure = SetWindowLongA(hwnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&ShowLoggingProc));
    if (destroyWhenCreated) RtDestroyWindow(kTestWindow);
}
void TestMoved() { events.push_back("moved"); }
// Logs the client size, which excludes the frame.
void TestSized() {
    events.push_back("sized " + std::to_string(RtGetClientWidth(kTestWindow)) + "x" +
                     std::to_string(RtGetClientHeight(kTestWindow)));
}

class FormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        events.clear();
        destroyWhenCreated = false;
        std::string error;
        ASSERT_TRUE(InstallLayout(kTestLayout, error)) << error;
        RtRegisterEventHandler("TestCreated", TestCreated);
        RtRegisterEventHandler("TestMoved", TestMoved);
        RtRegisterEventHandler("TestSized", TestSized);
    }
    HeadlessSession session;
};

TEST_F(FormsTest, LoadRaisesCreatedMovedSizedThenShowsCentred) {
    session.Display().SetScreenSize(1000, 700);
    ASSERT_TRUE(RtLoadWindow(kTestWindow));
    FrameInsets insets = FrameInsetsForStyle(WS_CAPTION | WS_THICKFRAME);
    std::string sized = "sized " + std::to_string(300 - insets.left - insets.right) + "x" +
                        std::to_string(200 - insets.top - insets.bottom);
    // The order expected is created, moved, sized, then shown, with the window still hidden during
    // creation. The size is 300x200 less the frame insets of a sizable captioned window.
    EXPECT_EQ(events, (std::vector<std::string>{"created", "moved", sized, "shown"}));
    HWND hwnd = RtGetWindowHandle(kTestWindow);
    RECT rect{};
    GetWindowRect(hwnd, rect);
    // Centred on a 1000x700 screen: (1000 - 300) / 2 = 350 and (700 - 200) / 2 = 250.
    EXPECT_EQ(rect.left, (1000 - 300) / 2);
    EXPECT_EQ(rect.top, (700 - 200) / 2);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_EQ(session.Display().Native(hwnd)->titleUtf8, "测试");
}

TEST_F(FormsTest, RequestedDestructionLeavesTheWindowForTheLoadAndTheLoopEndsWithIt) {
    destroyWhenCreated = true;
    ASSERT_TRUE(RtLoadWindow(kTestWindow));
    // Destruction requested during creation does not cut the load short: all four events still
    // happen and the window stays loaded until the loop runs.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events.back(), "shown");
    EXPECT_TRUE(IsWindowLoaded(kTestWindow));
    RtMessageLoop();  // destroys the window, then takes the quit
    EXPECT_FALSE(IsWindowLoaded(kTestWindow));
    EXPECT_TRUE(GetTopLevelWindows().empty());
}

TEST_F(FormsTest, MessageLoopReturnsAtOnceWithoutWindowsAndOnQuitWhenTheLastCloses) {
    // With no top-level window, the loop returns at once instead of waiting.
    RtMessageLoop();
    ASSERT_TRUE(RtLoadWindow(kTestWindow));
    HWND hwnd = RtGetWindowHandle(kTestWindow);
    // The idle handler closes the window from inside the loop; closing the last window ends the
    // second loop.
    session.Display().SetIdleHandler([&] { session.Display().RequestClose(hwnd); });
    RtMessageLoop();
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(FormsTest, PropertiesByNumber) {
    ASSERT_TRUE(RtLoadWindow(kTestWindow));
    const Text caption = "\xCD\xBC\xC6\xAC";  // 图片
    // Property 8 of the window is its caption, which is also its window text.
    RtWriteProperty(kTestWindow, 8, caption);
    EXPECT_EQ(RtReadProperty(kTestWindow, 8).AsText(), caption);
    EXPECT_EQ(GetWindowTextA(RtGetWindowHandle(kTestWindow)), caption);

    struct Case {
        int number;
        std::int32_t written;
        std::int32_t read;
    };
    // Writes and reads go in order on the same box. Writing 40000 to property 2 reads back 32627,
    // and writing -7 to property 3 reads back 0.
    for (Case c : {Case{2, 120, 120}, Case{3, 80, 80}, Case{2, 40000, 32627}, Case{3, -7, 0}, Case{2, 0, 0}}) {
        RtWriteProperty(kTestBox, c.number, c.written);
        EXPECT_EQ(RtReadProperty(kTestBox, c.number).AsNumber(), c.read) << c.number << " " << c.written;
    }
    // Width and height change alone; the position stays.
    RtWriteProperty(kTestBox, 2, 50);
    EXPECT_EQ(RtReadProperty(kTestBox, 0).AsNumber(), 0);
    EXPECT_EQ(RtReadProperty(kTestBox, 1).AsNumber(), 0);
    EXPECT_EQ(RtReadProperty(kTestBox, 3).AsNumber(), 0);

    const ByteBuffer picture{0x89, 'P', 'N', 'G', 0, 1};
    RtWriteProperty(kTestBox, 10, picture);
    EXPECT_EQ(RtReadProperty(kTestBox, 10).AsBytes(), picture);

    // Nothing loaded: empty values, no crash.
    EXPECT_TRUE(RtReadProperty(WindowRef{7, 0}, 8).IsEmpty());
    RtWriteProperty(WindowRef{7, 1}, 2, 5);
    EXPECT_EQ(RtGetWindowHandle(WindowRef{7, 0}), nullptr);
}

TEST_F(FormsTest, ClientSizeIsZeroWhileMinimisedAndSizeChangedFollowsEveryWmSize) {
    ASSERT_TRUE(RtLoadWindow(kTestWindow));
    events.clear();
    HWND hwnd = RtGetWindowHandle(kTestWindow);
    ShowWindow(hwnd, SW_MINIMIZE);
    ShowWindow(hwnd, SW_RESTORE);
    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    // Every WM_SIZE raises the sized event. While minimised, the client size reads 0x0, and after
    // restoring it does not.
    ASSERT_EQ(events.size(), 4u);  // minimised, restored, maximised (with its move)
    EXPECT_EQ(events[0], "sized 0x0");
    EXPECT_NE(events[1], "sized 0x0");
}

TEST(LayoutTest, BrokenLayoutsAreRefusedWithTheirLine) {
    HeadlessSession session;
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "no window section"},
        {"component 1 A PictureBox\n", "line 1"},
        {"window 1 A\n  caption \"open\n", "line 2"},
        {"window 1 A\n  size 10\n", "size needs two numbers"},
        {"window 1 A\n  size x 10\n", "size needs two numbers"},
        {"window 1 A\n  colour red\n", "unknown window setting"},
        {"window 1 A\n  frame round\n", "frame is"},
        {"window 1 A\ncomponent 1 B NoSuchKind\n", "unknown component kind \"NoSuchKind\""},
        {"window 1 A\ncomponent 1 B PictureBox\ncomponent 1 C PictureBox\n", "line 3"},
        {"window 1 A\ncomponent 0 B PictureBox\n", "line 2"},
        {"window 1 A\n  caption \"a\" \n  caption \"b\"\n", "given twice"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(InstallLayout(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
    }
}

TEST(LayoutTest, ValuesQuotesAndComments) {
    std::string error;
    auto layout = ParseLayout("window 3 W # the window\n  caption \"a \\\"b\\\" # c\\\\\"\n  size 0x10 -2\n", error);
    ASSERT_TRUE(layout) << error;
    EXPECT_EQ(layout->window.Word("caption"), "a \"b\" # c\\");
    EXPECT_EQ(layout->window.Int("size", 0, 0), 16);
    EXPECT_EQ(layout->window.Int("size", 0, 1), -2);
    // A missing key gives the default passed in, here 7.
    EXPECT_EQ(layout->window.Int("absent", 7), 7);
}

TEST(LayoutTest, TheStoredLayoutsRead) {
    HeadlessSession session;
    std::string error;
    // Reads the layouts stored with the program; window 1 is expected to be 857x558 with a single
    // component.
    ASSERT_TRUE(ReadStoredLayouts(error)) << error;
    const WindowLayout* viewer = FindLayout(1);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->window.Int("size", 0, 0), 857);
    EXPECT_EQ(viewer->window.Int("size", 0, 1), 558);
    ASSERT_EQ(viewer->components.size(), 1u);
    EXPECT_EQ(viewer->components[0].TextValue("stored-name"), "\xCD\xBC\xC6\xAC\xBF\xF2");  // 图片框
}

TEST_F(FormsTest, MessageBoxKeepsInputFromOtherWindowsUntilClosed) {
    ASSERT_TRUE(RtLoadWindow(kTestWindow));
    HWND form = RtGetWindowHandle(kTestWindow);
    HeadlessDisplay& display = session.Display();
    HWND box = nullptr;
    int step = 0;
    bool formAliveWhileBoxOpen = false;
    // RtMessageBox runs its own loop, so the test drives it from the idle handler, one step per
    // idle call. Step 0 tries to close and click the form, which the modal box must refuse. Step 1
    // checks that the form survived, then clicks 5 pixels inside the OK button, converted to the
    // box's client coordinates.
    display.SetIdleHandler([&] {
        switch (step++) {
            case 0:
                box = GetTopLevelWindows().back();
                display.RequestClose(form);  // refused: the box is modal
                display.Click(form, 5, 5);
                break;
            case 1: {
                formAliveWhileBoxOpen = IsWindow(form) && IsWindowVisible(box);
                HWND ok = MessageBoxOkButton(box);
                RECT okRect{};
                GetWindowRect(ok, okRect);
                POINT client = HeadlessSession::ScreenToClient(box, okRect.left + 5, okRect.top + 5);
                display.Click(box, client.x, client.y);
                break;
            }
            default: break;
        }
    });
    EXPECT_EQ(RtMessageBox("\xD2\xD1\xB9\xD8\xC1\xAA", MB_OK), IDOK);
    display.SetIdleHandler({});
    EXPECT_TRUE(formAliveWhileBoxOpen);
    EXPECT_FALSE(IsWindow(box));
    ASSERT_NE(box, form);
    EXPECT_TRUE(IsWindow(form));
    // Input reaches the window again.
    display.RequestClose(form);
    display.ProcessQueued();
    EXPECT_FALSE(IsWindow(form));
}

TEST_F(FormsTest, MessageBoxHasItsCaptionAndClosesFromItsFrameToo) {
    HeadlessDisplay& display = session.Display();
    std::string title;
    // The box is taken as the last top-level window. Its title is recorded, its canvas is saved as
    // a PNG in the test temp folder, and it is closed from its frame.
    display.SetIdleHandler([&] {
        HWND box = GetTopLevelWindows().back();
        title = display.Native(box)->titleUtf8;
        HeadlessDisplay::SaveCanvasPng(box, ::testing::TempDir() + "/message_box.png");
        display.RequestClose(box);
    });
    EXPECT_EQ(RtMessageBox("hello", MB_OK), IDOK);
    display.SetIdleHandler({});
    // The title is this fixed caption, not the message text, and closing from the frame still
    // returns IDOK.
    EXPECT_EQ(title, "信息：");
    EXPECT_TRUE(GetTopLevelWindows().empty());
}

}  // namespace
}  // namespace tavrel

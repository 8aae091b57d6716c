// The window manager through the headless display: procedures and subclassing,
// long values, properties, mouse routing, the system move, show states, drops.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/display/driver.h"
#include "platform/win/input.h"
#include "platform/win/window.h"
#include "support/headless_session.h"
#include "support/window_calls.h"

namespace tavrel {
namespace {

// Logged by the base and the subclass procedures; they are globals, so they are cleared in SetUp
// and again before each checked step.
std::vector<Call> baseCalls;
std::vector<Call> subclassCalls;
// Set by the subclassing test to what SetWindowLongA gave back; the subclass forwards every
// message to it.
LONG_PTR previousProcedure = 0;

LRESULT LoggingBaseProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    baseCalls.push_back({hwnd, message, wParam, lParam});
    // The result shows both arguments arrived: wParam 7 and lParam 1 give 7 * 3 + 1 = 22.
    if (message == WM_USER + 1) return static_cast<LRESULT>(wParam * 3 + lParam);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT LoggingSubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    subclassCalls.push_back({hwnd, message, wParam, lParam});
    // Forwards every argument unchanged, so the base log must equal the subclass log.
    return CallWindowProcA(previousProcedure, hwnd, message, wParam, lParam);
}

class WindowManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        baseCalls.clear();
        subclassCalls.clear();
        // The two classes paint different backgrounds, kButtonFace and blue, so the overlap test
        // can tell which child was drawn where.
        RegisterWindowClass({"LoggingWindow", LoggingBaseProc, gfx::kButtonFace, false});
        RegisterWindowClass({"PlainWindow", DefWindowProcA, gfx::Rgb(0, 0, 0xFF), false});
    }
    HWND MakeTopLevel(LONG_PTR style = WS_CAPTION | WS_THICKFRAME, LONG_PTR exStyle = 0) {
        // The sizing test relies on this place, 100,50, and this 400×300 size.
        HWND hwnd = CreateWindowExA(exStyle, "LoggingWindow", "", style, 100, 50, 400, 300, nullptr);
        ShowWindow(hwnd, SW_SHOW);
        return hwnd;
    }
    HeadlessSession session;
};

TEST_F(WindowManagerTest, ReplacedProcedureSeesEveryMessageAndReachesThePreviousOneUnchanged) {
    HWND hwnd = MakeTopLevel();
    // Before subclassing, the procedure read back is the class's base procedure.
    LONG_PTR base = GetWindowLongA(hwnd, GWL_WNDPROC);
    previousProcedure = SetWindowLongA(hwnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&LoggingSubclassProc));
    EXPECT_EQ(previousProcedure, base);
    EXPECT_EQ(GetWindowLongA(hwnd, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&LoggingSubclassProc));
    // Drops the creation and showing messages so only the messages sent below are compared.
    baseCalls.clear();

    // Pointer-sized values with the top bit set pass unchanged, and so does the result.
    const WPARAM wide = static_cast<WPARAM>(0x8000000012345678ull);
    const LPARAM negative = -5;
    EXPECT_EQ(SendMessageA(hwnd, WM_USER + 1, 7, 1), 22);
    SendMessageA(hwnd, WM_USER + 2, wide, negative);
    // The posted message reaches the procedure only once it is taken from the queue and
    // dispatched.
    PostMessageA(hwnd, WM_USER + 3, 1, 2);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(msg));
    DispatchMessageA(msg);
    // The pointer move arrives as WM_MOUSEMOVE with no buttons in wParam and client 5,6 packed
    // into lParam.
    session.Display().MovePointer(hwnd, 5, 6);
    session.Display().ProcessQueued();

    std::vector<Call> expected = {{hwnd, WM_USER + 1, 7, 1},
                                  {hwnd, WM_USER + 2, wide, negative},
                                  {hwnd, WM_USER + 3, 1, 2},
                                  {hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 6)}};
    EXPECT_EQ(subclassCalls, expected);
    EXPECT_EQ(baseCalls, expected);

    // Putting the old procedure back gives the subclass's address back.
    EXPECT_EQ(SetWindowLongA(hwnd, GWL_WNDPROC, previousProcedure), reinterpret_cast<LONG_PTR>(&LoggingSubclassProc));
    subclassCalls.clear();
    // With the base procedure back in place, the subclass no longer sees messages.
    SendMessageA(hwnd, WM_USER + 2, 0, 0);
    EXPECT_TRUE(subclassCalls.empty());
}

TEST_F(WindowManagerTest, ExtendedStyleGivesBackThePreviousValue) {
    HWND hwnd = MakeTopLevel(WS_POPUP, WS_EX_APPWINDOW);
    LONG_PTR style = GetWindowLongA(hwnd, GWL_EXSTYLE);
    EXPECT_EQ(style, WS_EX_APPWINDOW);
    // SetWindowLongA returns the old extended style, not the new one.
    EXPECT_EQ(SetWindowLongA(hwnd, GWL_EXSTYLE, style | WS_EX_ACCEPTFILES), WS_EX_APPWINDOW);
    EXPECT_EQ(GetWindowLongA(hwnd, GWL_EXSTYLE), WS_EX_APPWINDOW | WS_EX_ACCEPTFILES);
    // A null window reads as 0.
    EXPECT_EQ(GetWindowLongA(nullptr, GWL_EXSTYLE), 0);
}

TEST_F(WindowManagerTest, PropertiesAreSetReadAndRemoved) {
    HWND hwnd = MakeTopLevel();
    // The top bit and the low bit are both set, so any truncation or sign change of the stored
    // value would show.
    const LONG_PTR value = static_cast<LONG_PTR>(0xF00DBEEF80000001ull);
    EXPECT_EQ(GetPropA(hwnd, "NewWindowsProc"), nullptr);
    EXPECT_TRUE(SetPropA(hwnd, "NewWindowsProc", value));
    EXPECT_TRUE(SetPropA(hwnd, "Subaddress", LONG_PTR{42}));
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(GetPropA(hwnd, "NewWindowsProc")), value);
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(GetPropA(hwnd, "subADDRESS")), 42);  // names ignore case
    // Setting an existing name replaces its value.
    EXPECT_TRUE(SetPropA(hwnd, "Subaddress", LONG_PTR{43}));
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(GetPropA(hwnd, "Subaddress")), 43);
    // Removing returns the value that was stored; removing the same name again returns null.
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(RemovePropA(hwnd, "NewWindowsProc")), value);
    EXPECT_EQ(GetPropA(hwnd, "NewWindowsProc"), nullptr);
    EXPECT_EQ(RemovePropA(hwnd, "NewWindowsProc"), nullptr);
    EXPECT_EQ(GetPropA(nullptr, "Subaddress"), nullptr);
}

// Per-window data of the layers above: a counted value whose copies all share
// one count of the live ones.
struct Tracked {
    // Shared by every copy, so it counts the copies still alive.
    std::shared_ptr<int> live;
    int value = 0;
    Tracked(std::shared_ptr<int> count, int v) : live(std::move(count)), value(v) { ++*live; }
    Tracked(const Tracked& other) : live(other.live), value(other.value) { ++*live; }
    // With assignment deleted, a stored value cannot be assigned over; replacing it must destroy
    // the old one and make a new one.
    Tracked& operator=(const Tracked&) = delete;
    ~Tracked() { --*live; }
};
struct OtherExtra {
    int value = 0;
};
// -1 means the procedure never saw WM_NCDESTROY; 0 means it saw it but found no Tracked.
int extraSeenAtNcDestroy = -1;

LRESULT ExtraReadingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCDESTROY) {
        // Read during the window's last message, to show the data is still there then.
        const Tracked* tracked = FindWindowExtra<Tracked>(hwnd);
        extraSeenAtNcDestroy = tracked ? tracked->value : 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(WindowManagerTest, ExtrasAreKeptPerTypeAndGoWithTheWindowAfterItsLastMessage) {
    RegisterWindowClass({"ExtraReadingWindow", ExtraReadingProc, gfx::kButtonFace, false});
    HWND top = MakeTopLevel(WS_POPUP);
    HWND child = CreateWindowExA(0, "ExtraReadingWindow", "", WS_CHILD, 0, 0, 5, 5, top);
    auto live = std::make_shared<int>(0);

    EXPECT_EQ(FindWindowExtra<Tracked>(child), nullptr);
    // The temporary is destroyed at the end of the statement, so the count of 2 below is one
    // stored copy on the child and one on the top window.
    ASSERT_TRUE(SetWindowExtra(child, Tracked(live, 1)));
    ASSERT_TRUE(SetWindowExtra(child, OtherExtra{7}));
    ASSERT_TRUE(SetWindowExtra(top, Tracked(live, 2)));
    EXPECT_EQ(*live, 2);
    EXPECT_EQ(FindWindowExtra<Tracked>(child)->value, 1);
    EXPECT_EQ(FindWindowExtra<OtherExtra>(child)->value, 7);  // one slot per type
    EXPECT_EQ(FindWindowExtra<Tracked>(top)->value, 2);       // and per window

    // The old child value 1 is freed and the temporary dies, so the count stays at 2.
    ASSERT_TRUE(SetWindowExtra(child, Tracked(live, 3)));  // replacing frees the old value
    EXPECT_EQ(*live, 2);
    RemoveWindowExtra<OtherExtra>(child);
    EXPECT_EQ(FindWindowExtra<OtherExtra>(child), nullptr);
    EXPECT_EQ(FindWindowExtra<Tracked>(child)->value, 3);

    // Destroying the top window also destroys the child, whose procedure records the value 3 it
    // still finds.
    DestroyWindow(top);
    EXPECT_EQ(extraSeenAtNcDestroy, 3) << "the window's last message still finds its data";
    EXPECT_EQ(*live, 0) << "the data goes with the windows";
    EXPECT_EQ(FindWindowExtra<Tracked>(child), nullptr);
    // A destroyed handle takes no new extra.
    EXPECT_FALSE(SetWindowExtra(child, OtherExtra{1}));
}

TEST_F(WindowManagerTest, TheFirstChildIsOnTopAndTakesTheMouseWhereChildrenOverlap) {
    HWND top = MakeTopLevel(WS_POPUP);
    // Created in stored order, each put at the bottom: the first stays on top.
    HWND upper = CreateWindowExA(0, "LoggingWindow", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top);
    // Each new child goes to the bottom, so the first one created ends up on top and is listed
    // first.
    SetWindowZOrderBottom(upper);
    HWND lower = CreateWindowExA(0, "PlainWindow", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 200, top);
    SetWindowZOrderBottom(lower);
    EXPECT_EQ(GetChildren(top), (std::vector<HWND>{upper, lower}));
    baseCalls.clear();

    // Top-level point 20,30 lies in both children; the upper one, placed at 10,10, receives it as
    // client 10,20.
    session.Display().PressLeft(top, 20, 30);
    session.Display().ProcessQueued();
    // A single logged call shows neither the top window, which also logs, nor any other window
    // took the press.
    ASSERT_EQ(baseCalls.size(), 1u);
    EXPECT_EQ(baseCalls[0], (Call{upper, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20)}));

    // The upper child is painted over the lower one.
    const gfx::Image* canvas = GetWindowCanvas(top);
    ASSERT_NE(canvas, nullptr);
    // Point 20,30 lies inside the upper child, drawn in kButtonFace; 100,100 lies only inside the
    // lower one, drawn blue.
    EXPECT_EQ(canvas->At(20, 30), gfx::kButtonFace);
    EXPECT_EQ(canvas->At(100, 100), gfx::Rgb(0, 0, 0xFF));
}

TEST_F(WindowManagerTest, CaptureSendsTheMouseToItsHolderWherever) {
    HWND top = MakeTopLevel(WS_POPUP);
    HWND child = CreateWindowExA(0, "LoggingWindow", "", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, top);
    SetCapture(child);
    baseCalls.clear();
    // The pointer is at 300,5 in the top window; less the child's origin 10,10 this is 290,-5,
    // outside the 20×20 child, yet the holder gets it.
    session.Display().MovePointer(top, 300, 5);
    session.Display().ProcessQueued();
    ASSERT_EQ(baseCalls.size(), 1u);
    EXPECT_EQ(baseCalls[0], (Call{child, WM_MOUSEMOVE, 0, MAKELPARAM(290, -5)}));
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowManagerTest, SystemMoveFollowsThePointerOnlyWhileTheButtonIsHeld) {
    HWND hwnd = MakeTopLevel(WS_POPUP);
    RECT start{};
    GetWindowRect(hwnd, start);

    // Without the button held the move ends at once.
    SendMessageA(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    RECT after{};
    GetWindowRect(hwnd, after);
    EXPECT_EQ(after.left, start.left);

    HeadlessDisplay& display = session.Display();
    // Presses and processes the press, so the button is down when the move starts.
    display.PressLeft(hwnd, 10, 10);
    display.ProcessQueued();
    // The user's hand, played while the move runs: two steps with the button held,
    // then the release, then a movement after it.
    std::vector<POINT> seen;
    // The steps are offsets: 30 then -50 across and 20 then 5 down, ending 20 left and 25 lower,
    // as checked below.
    session.PlayDrag(hwnd, {{30, 20}, {-50, 5}}, [&] {
        RECT now{};
        GetWindowRect(hwnd, now);
        seen.push_back({now.left, now.top});
    });
    // Runs the move with the button held; it returns once the release is played.
    SendMessageA(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    display.SetIdleHandler({});
    GetWindowRect(hwnd, after);
    EXPECT_EQ(after.left, start.left - 20);
    EXPECT_EQ(after.top, start.top + 25);
    // Only the place changes; the width stays the same.
    EXPECT_EQ(after.right - after.left, start.right - start.left);
    // The window stood at the first step's place on the way.
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(),
                            [&](POINT p) { return p.x == start.left + 30 && p.y == start.top + 20; }));

    // Released: movements go to the window again, which stays where it is.
    display.MovePointer(hwnd, 200, 200);
    display.ProcessQueued();
    RECT last{};
    GetWindowRect(hwnd, last);
    EXPECT_EQ(last.left, after.left);
    EXPECT_EQ(last.top, after.top);
    EXPECT_FALSE(IsLeftButtonDown());
}

TEST_F(WindowManagerTest, MinimiseMaximiseRestoreSendSizeKindsAndTheClientRectFollows) {
    // Sets the size a maximised window takes.
    session.Display().SetScreenSize(1000, 800);
    HWND hwnd = MakeTopLevel();
    // The client size is the window size less these frame insets.
    FrameInsets insets = FrameInsetsForStyle(WS_CAPTION | WS_THICKFRAME);
    baseCalls.clear();
    // Gathers the WM_SIZE kinds with their packed client sizes and clears the log, so each step
    // checks only its own messages.
    auto sizes = [] {
        std::vector<std::pair<WPARAM, LPARAM>> out;
        for (const Call& call : baseCalls) {
            if (call.message == WM_SIZE) out.emplace_back(call.wParam, call.lParam);
        }
        baseCalls.clear();
        return out;
    };
    RECT client{};
    ShowWindow(hwnd, SW_MINIMIZE);
    // Minimising reports a zero size and leaves a zero client rectangle.
    EXPECT_EQ(sizes(), (std::vector<std::pair<WPARAM, LPARAM>>{{SIZE_MINIMIZED, 0}}));
    GetClientRect(hwnd, client);
    EXPECT_EQ(client.right, 0);
    EXPECT_EQ(client.bottom, 0);

    ShowWindow(hwnd, SW_RESTORE);
    // The 400×300 window of MakeTopLevel less its frame.
    int w = 400 - insets.left - insets.right, h = 300 - insets.top - insets.bottom;
    EXPECT_EQ(sizes(), (std::vector<std::pair<WPARAM, LPARAM>>{{SIZE_RESTORED, MAKELPARAM(w, h)}}));

    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    // The maximised window fills the 1000×800 screen set above.
    int mw = 1000 - insets.left - insets.right, mh = 800 - insets.top - insets.bottom;
    EXPECT_EQ(sizes(), (std::vector<std::pair<WPARAM, LPARAM>>{{SIZE_MAXIMIZED, MAKELPARAM(mw, mh)}}));
    EXPECT_TRUE(IsZoomed(hwnd));

    ShowWindow(hwnd, SW_RESTORE);
    EXPECT_EQ(sizes(), (std::vector<std::pair<WPARAM, LPARAM>>{{SIZE_RESTORED, MAKELPARAM(w, h)}}));
    RECT rect{};
    GetWindowRect(hwnd, rect);
    // Restoring after maximising puts the window back at its first place, 100,50.
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.top, 50);

    // The desktop's own buttons give the same messages.
    session.Display().DesktopMinimize(hwnd);
    session.Display().DesktopRestore(hwnd);
    session.Display().ProcessQueued();
    EXPECT_EQ(sizes(), (std::vector<std::pair<WPARAM, LPARAM>>{{SIZE_MINIMIZED, 0}, {SIZE_RESTORED, MAKELPARAM(w, h)}}));
}

// A global, so the handler lambda can record drops without capturing anything.
std::vector<std::pair<HWND, std::vector<std::string>>> drops;

TEST_F(WindowManagerTest, DropsReachTheHookOnlyForWindowsThatAcceptFiles) {
    drops.clear();
    SetFileDropHandler([](HWND window, const std::vector<std::string>& paths) { drops.emplace_back(window, paths); });
    HWND plain = MakeTopLevel(WS_POPUP);
    HWND accepting = MakeTopLevel(WS_POPUP, WS_EX_ACCEPTFILES);
    // This window lacks WS_EX_ACCEPTFILES, so its drop must not reach the handler.
    session.Display().DropFiles(plain, {"/tmp/a"});
    session.Display().DropFiles(accepting, {"/tmp/a b/中文.png", "/tmp/c"});
    session.Display().ProcessQueued();
    // Cleared, so later tests record no drops.
    SetFileDropHandler(nullptr);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].first, accepting);
    EXPECT_EQ(drops[0].second, (std::vector<std::string>{"/tmp/a b/中文.png", "/tmp/c"}));
}

TEST_F(WindowManagerTest, DestroyingTheLastWindowAfterTheLoopStartedPostsQuitZero) {
    HWND first = MakeTopLevel();
    HWND second = MakeTopLevel();
    // No quit is posted for the last window unless the loop is marked as entered.
    MarkMessageLoopEntered();
    session.Display().RequestClose(first);
    session.Display().ProcessQueued();
    EXPECT_FALSE(IsWindow(first));
    auto quitCodes = [] {
        std::vector<WPARAM> codes;
        MSG msg;
        // Empties the queue, keeping only the WM_QUIT codes.
        while (PeekMessageA(msg)) {
            if (msg.message == WM_QUIT) codes.push_back(msg.wParam);
        }
        return codes;
    };
    // One window is still open, so nothing has been posted yet.
    EXPECT_TRUE(quitCodes().empty());
    DestroyWindow(second);
    // Destroying the last window posts exactly one WM_QUIT, with code 0.
    EXPECT_EQ(quitCodes(), std::vector<WPARAM>{0});
}

TEST_F(WindowManagerTest, DestroyGoesToTheParentFirstAndEveryHandleDies) {
    HWND top = MakeTopLevel(WS_POPUP);
    HWND child = CreateWindowExA(0, "LoggingWindow", "", WS_CHILD, 0, 0, 5, 5, top);
    baseCalls.clear();
    DestroyWindow(top);
    std::vector<std::pair<HWND, UINT>> order;
    for (const Call& call : baseCalls) order.emplace_back(call.hwnd, call.message);
    // WM_DESTROY goes parent first, WM_NCDESTROY child first.
    EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{
                         {top, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {top, WM_NCDESTROY}}));
    EXPECT_FALSE(IsWindow(child));
    // The base procedure would answer 1 * 3 + 1 = 4, so 0 shows the dead handle reaches no
    // procedure.
    EXPECT_EQ(SendMessageA(child, WM_USER + 1, 1, 1), 0);
}

TEST_F(WindowManagerTest, EveryTopLevelWindowGetsTheProgramIcon) {
    HWND hwnd = MakeTopLevel();
    const HeadlessDisplay::NativeWindow* native = session.Display().Native(hwnd);
    ASSERT_NE(native, nullptr);
    // The program icon is given at 16, 32 and 48 pixels.
    EXPECT_EQ(native->iconSizes, (std::vector<int>{16, 32, 48}));
}

}  // namespace
}  // namespace tavrel

namespace tavrel {
namespace {

TEST(WindowManagerWithoutDisplay, AWindowMadeBeforeTheDisplayStartsStopsLoudly) {
    // The threadsafe style runs the death test's child by running the test binary again instead of
    // forking the current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child stops the display and then creates a window; it must die with this message.
    EXPECT_DEATH(
        {
            StopDisplay();
            RegisterWindowClass({"PlainWindow", DefWindowProcA, gfx::Rgb(0, 0, 0xFF), false});
            CreateWindowExA(0, "PlainWindow", "", WS_CAPTION, 0, 0, 100, 100, nullptr);
        },
        "display is used before it was started");
}

}  // namespace
}  // namespace tavrel

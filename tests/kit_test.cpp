// The skinned-UI kit on the batch window's stored layout, through the headless
// display: placement and properties, the button's click rule, the label's
// movements, the frame's buttons and strip, and the look.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/window_refs.h"
#include "platform/display/headless.h"
#include "platform/kit/skin.h"
#include "platform/runtime/forms.h"
#include "platform/win/window.h"
#include "support/headless_session.h"

namespace tavrel {
namespace {

int clicks = 0;
std::vector<EventArgs> labelMoves;

void CountClick() { ++clicks; }
void RecordLabelMove(std::int32_t x, std::int32_t y) { labelMoves.push_back({x, y}); }

constexpr char kLockCaption[] = "\xBC\xD3\xC3\xDC\xC4\xA3\xCA\xBD";  // 加密模式

class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        clicks = 0;
        labelMoves.clear();
        std::string error;
        ASSERT_TRUE(ReadStoredLayouts(error)) << error;
        RtRegisterEventHandler("OnModeButtonClick", CountClick);
        RtRegisterEventHandler("OnStatusLabelMouseMove", RecordLabelMove);
        session.Display().SetScreenSize(1280, 1024);
        ASSERT_TRUE(RtLoadWindow(BatchWindow));
        window = RtGetWindowHandle(BatchWindow);
        ASSERT_NE(window, nullptr);
    }

    // Input at client coordinates of the batch window, handled at once.
    void Press(int x, int y) { Do([&] { session.Display().PressLeft(window, x, y); }); }
    void Release(int x, int y) { Do([&] { session.Display().ReleaseLeft(window, x, y); }); }
    void Move(int x, int y) { Do([&] { session.Display().MovePointer(window, x, y); }); }
    void Click(int x, int y) {
        Press(x, y);
        Release(x, y);
    }
    template <typename F>
    void Do(F inject) {
        inject();
        session.Display().ProcessQueued();
    }

    static RECT Rect(WindowRef ref) {
        return {RtReadProperty(ref, 0).AsNumber(), RtReadProperty(ref, 1).AsNumber(), RtReadProperty(ref, 2).AsNumber(),
                RtReadProperty(ref, 3).AsNumber()};
    }

    HeadlessSession session;
    HWND window = nullptr;
};

// Caption buttons of a 631-pixel-wide window, in client coordinates.
constexpr POINT kMinimizeButton{530, 15};
constexpr POINT kMaximizeButton{570, 15};
constexpr POINT kCloseButton{610, 15};

TEST_F(KitTest, WindowAndComponentsStandAsStored) {
    RECT outer{};
    GetWindowRect(window, outer);
    EXPECT_EQ(outer.right - outer.left, 631);
    EXPECT_EQ(outer.bottom - outer.top, 464);
    EXPECT_EQ(outer.left, (1280 - 631) / 2);
    EXPECT_EQ(outer.top, (1024 - 464) / 2);
    const LONG_PTR style = GetWindowLongA(window, GWL_STYLE);
    EXPECT_EQ(style & WS_CAPTION, 0);
    EXPECT_EQ(style & WS_THICKFRAME, 0);
    EXPECT_EQ(style & WS_SYSMENU, 0);
    EXPECT_NE(style & WS_MINIMIZEBOX, 0);
    EXPECT_EQ(style & WS_MAXIMIZEBOX, 0);
    EXPECT_TRUE(GetWindowTextA(window).empty());
    EXPECT_TRUE(IsWindowVisible(window));
    const HeadlessDisplay::NativeWindow* native = session.Display().Native(window);
    ASSERT_NE(native, nullptr);
    EXPECT_FALSE(native->spec.framed);
    EXPECT_GT(native->iconCount, 0);

    struct Expected {
        WindowRef ref;
        RECT rect;
    };
    for (const Expected& e : {Expected{ModeButton, {552, 40, 64, 24}}, Expected{StatusLabel, {8, 8, 488, 16}},
                              Expected{FileListBox, {8, 32, 616, 424}}}) {
        RECT rect = Rect(e.ref);
        EXPECT_EQ(rect.left, e.rect.left) << e.ref.control;
        EXPECT_EQ(rect.top, e.rect.top) << e.ref.control;
        EXPECT_EQ(rect.right, e.rect.right) << e.ref.control;
        EXPECT_EQ(rect.bottom, e.rect.bottom) << e.ref.control;
    }
    EXPECT_EQ(RtReadProperty(ModeButton, 8).AsText(), kLockCaption);
    EXPECT_TRUE(RtReadProperty(StatusLabel, 8).IsText());
    EXPECT_EQ(RtReadProperty(StatusLabel, 8).AsText(), "");
    // The frame skins the whole window whatever its stored 48 x 48.
    RECT frame = Rect(SkinnedFrame);
    EXPECT_EQ(frame.left, 0);
    EXPECT_EQ(frame.top, 0);
    EXPECT_EQ(frame.right, 631);
    EXPECT_EQ(frame.bottom, 464);
    // Stored order is z-order: the button lies on top, the frame at the bottom.
    std::vector<HWND> children = GetChildren(window);
    ASSERT_EQ(children.size(), 4u);
    EXPECT_EQ(children.front(), RtGetWindowHandle(ModeButton));
    EXPECT_EQ(children.back(), RtGetWindowHandle(SkinnedFrame));
}

TEST_F(KitTest, TextPropertiesReadBackByteForByte) {
    const Text texts[] = {"\xBD\xE2\xC3\xDC\xC4\xA3\xCA\xBD",  // 解密模式
                          "",
                          "\xD6\xB4\xD0\xD0\xD6\xD0\xA3\xBA/tmp/a b/\x81\x5C.png",  // a trail byte 0x5C
                          std::string("two\0parts", 9),
                          "line one\r\nline two",
                          std::string(3000, 'x')};
    for (WindowRef ref : {ModeButton, StatusLabel}) {
        for (const Text& text : texts) {
            RtWriteProperty(ref, 8, text);
            EXPECT_EQ(RtReadProperty(ref, 8).AsText(), text) << ref.control;
        }
    }
    // Painting any of them is harmless.
    ASSERT_NE(GetWindowCanvas(window), nullptr);
}

TEST_F(KitTest, ButtonClicksOnlyWhenPressAndReleaseAreBothOnIt) {
    Click(570, 50);
    EXPECT_EQ(clicks, 1);

    // Released outside: nothing, also when the release is over another window part.
    Press(570, 50);
    Move(300, 200);
    Release(300, 200);
    EXPECT_EQ(clicks, 1);
    Press(600, 60);
    Release(700, 60);  // beyond the window's right edge
    EXPECT_EQ(clicks, 1);

    // Pressed elsewhere and released on it: nothing.
    Press(300, 200);
    Release(570, 50);
    EXPECT_EQ(clicks, 1);

    // Out and back in while held: the release over it clicks.
    Press(555, 42);
    Move(400, 42);
    Move(614, 62);
    Release(614, 62);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(GetCapture(), nullptr);

    // The edges: the last column and row are the button's, the next ones are not.
    Click(615, 63);
    EXPECT_EQ(clicks, 3);
    Click(616, 64);
    EXPECT_EQ(clicks, 3);
}

TEST_F(KitTest, ButtonTakesTheMouseWhereItLiesOverTheList) {
    // (560, 45) lies inside both the list (8..624, 32..456) and the button.
    Click(560, 45);
    EXPECT_EQ(clicks, 1);
    // Just left of the button the list takes it.
    Click(551, 45);
    EXPECT_EQ(clicks, 1);
}

TEST_F(KitTest, LabelRaisesItsMoveEventAtEveryMovementOverIt) {
    Move(20, 12);
    Move(21, 12);
    Move(495, 23);
    Move(300, 100);  // over the list: nothing
    Move(8, 8);
    ASSERT_EQ(labelMoves.size(), 4u);
    EXPECT_EQ(labelMoves[0].first, 12);
    EXPECT_EQ(labelMoves[0].second, 4);
    EXPECT_EQ(labelMoves[2].first, 487);
    EXPECT_EQ(labelMoves[2].second, 15);
    EXPECT_EQ(labelMoves[3].first, 0);
    EXPECT_EQ(labelMoves[3].second, 0);
    // Also with the button held down.
    Press(30, 12);
    Move(31, 13);
    EXPECT_EQ(labelMoves.size(), 5u);
}

TEST_F(KitTest, FrameButtonsMinimiseMaximiseRestoreAndClose) {
    Click(kMaximizeButton.x, kMaximizeButton.y);
    ASSERT_TRUE(IsZoomed(window));
    RECT client{};
    GetClientRect(window, client);
    EXPECT_GT(client.right, 631);
    RECT frame = Rect(SkinnedFrame);
    EXPECT_EQ(frame.right, client.right);
    EXPECT_EQ(frame.bottom, client.bottom);
    // Nothing moves the other components.
    EXPECT_EQ(Rect(ModeButton).left, 552);

    // The restore button sits at the right end of the wider strip now.
    Click(client.right - 1 - 40 - 20, 15);
    EXPECT_FALSE(IsZoomed(window));
    EXPECT_EQ(Rect(SkinnedFrame).right, 631);

    Click(kMinimizeButton.x, kMinimizeButton.y);
    EXPECT_TRUE(IsIconic(window));
    ShowWindow(window, SW_RESTORE);
    EXPECT_FALSE(IsIconic(window));
    EXPECT_EQ(Rect(SkinnedFrame).right, 631);

    // A press on close released elsewhere keeps the window.
    Press(kCloseButton.x, kCloseButton.y);
    Release(300, 15);
    EXPECT_TRUE(IsWindow(window));
    Click(kCloseButton.x, kCloseButton.y);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(IsWindowLoaded(BatchWindow));
}

TEST_F(KitTest, EdgesDoNotResizeAndTheStripDragsTheWindow) {
    RECT before{};
    GetWindowRect(window, before);
    // A press on the bottom-right corner and a movement: no resize.
    Press(630, 463);
    Move(700, 520);
    Release(700, 520);
    RECT after{};
    GetWindowRect(window, after);
    EXPECT_EQ(after.right - after.left, 631);
    EXPECT_EQ(after.bottom - after.top, 464);
    EXPECT_EQ(after.left, before.left);

    // A press on the strip's free part starts the system move.
    HeadlessDisplay& display = session.Display();
    int step = 0;
    display.SetIdleHandler([&] {
        POINT screen = GetCursorPos();
        POINT client = HeadlessSession::ScreenToClient(window, screen.x + 40, screen.y + 30);
        if (step++ == 0) {
            display.MovePointer(window, client.x, client.y);
        } else {
            display.ReleaseLeft(window, client.x - 40, client.y - 30);
        }
    });
    Press(504, 4);
    display.SetIdleHandler({});
    GetWindowRect(window, after);
    EXPECT_EQ(after.left, before.left + 40);
    EXPECT_EQ(after.top, before.top + 30);
}

TEST_F(KitTest, LooksAsDesigned) {
    RtWriteProperty(StatusLabel, 8, "\xD6\xB4\xD0\xD0\xD6\xD0\xA3\xBA/home/u/pictures/cat.jpg");  // 执行中：
    Move(570, 50);  // hover the mode button
    const gfx::Image* canvas = GetWindowCanvas(window);
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(canvas->width, 631);
    ASSERT_EQ(canvas->height, 464);
    EXPECT_TRUE(HeadlessDisplay::SaveCanvasPng(window, ::testing::TempDir() + "/batch_window.png"));
    auto at = [&](int x, int y) { return canvas->At(x, y) | 0xFF000000u; };
    EXPECT_EQ(at(0, 0), kit::palette::kWindowBorder);
    EXPECT_EQ(at(630, 463), kit::palette::kWindowBorder);
    EXPECT_EQ(at(300, 300), kit::palette::kWhite);          // the list's field
    EXPECT_EQ(at(8, 300), kit::palette::kFieldBorder);      // its border
    EXPECT_EQ(at(500, 4), kit::palette::kCaption);          // the strip beside the label
    EXPECT_EQ(at(560, 52), kit::palette::kAccentHot);       // the hovered button's face
    // The label drew its text in the strip.
    bool text = false;
    for (int x = 8; x < 100 && !text; ++x) {
        for (int y = 8; y < 24 && !text; ++y) text = at(x, y) != kit::palette::kCaption;
    }
    EXPECT_TRUE(text);
    // Hover goes when the pointer moves on.
    Move(300, 300);
    canvas = GetWindowCanvas(window);
    EXPECT_EQ(canvas->At(560, 52) | 0xFF000000u, kit::palette::kAccent);
}

}  // namespace
}  // namespace tavrel

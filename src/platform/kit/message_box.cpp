// The message box is a window of its own class, with the kit's push button in its
// dialog look as the OK button; what the box shows lives in a Box that the box
// window's record keeps from creation until the window is destroyed.

#include "platform/kit/message_box.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gfx/text.h"
#include "platform/kit/push_button.h"
#include "platform/kit/skin.h"
#include "platform/runtime/modal.h"
#include "platform/text/codepage.h"
#include "platform/win/window.h"

namespace tavrel {
namespace {

constexpr char kBoxClass[] = "TavrelMessageBox";
constexpr char kButtonClass[] = "TavrelMessageBoxButton";
// Blank space above and below the text and on each side of it.
constexpr int kMargin = 24;
// Height of the grey band along the bottom of the client area, which holds the OK button.
constexpr int kBandHeight = 44;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr gfx::Pixel kWhite = gfx::Rgb(0xFF, 0xFF, 0xFF);
constexpr gfx::Pixel kTextColor = gfx::Rgb(0, 0, 0);

// What one open box shows. ShowBox moves it into the window's extra storage, and every window
// procedure here reaches it through BoxOf.
struct Box {
    // Holds at least one line, since SplitLines gives one empty line for an empty text.
    std::vector<std::string> linesUtf8;
    HWND okButton = nullptr;
    // Keeps the OK button's hot and held state between its messages.
    kit::PushButton ok{kit::ButtonLook::Dialog};
};

LRESULT BoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The box that the window is, or nullptr for any other window.
Box* BoxOf(HWND hwnd) { return hwnd == nullptr ? nullptr : FindWindowExtra<Box>(hwnd); }

// Spacing of the text lines is the font's line height plus 4, never under 16: a line height of 14
// gives 18, and one of 12 gives 16.
int LineHeight() { return std::max(16, kit::KitFont().LineHeight() + 4); }

LRESULT BoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            Box* box = BoxOf(hwnd);
            // Paint messages that arrive before the Box is attached return without drawing.
            if (box == nullptr) return 0;
            PAINTSTRUCT paint;
            BeginPaint(hwnd, paint);
            gfx::Image& surface = paint.surface;
            // The band covers the full width over the white class background; the text rows start
            // kMargin from the top.
            gfx::Fill(surface, {0, surface.height - kBandHeight, surface.width, kBandHeight}, gfx::kButtonFace);
            int y = kMargin;
            for (const std::string& line : box->linesUtf8) {
                // Each line is clipped to its own row, kMargin in from both sides, so a line wider
                // than the box is cut off rather than wrapped.
                kit::KitFont().DrawLine(surface, line, {kMargin, y, surface.width - 2 * kMargin, LineHeight()},
                                        kTextColor, gfx::HorizontalAlign::Left);
                y += LineHeight();
            }
            EndPaint(hwnd, paint);
            return 0;
        }
        case WM_KEYDOWN:
            // The OK button is the default button and the only one: Enter and Space
            // press it, Escape cancels, which for this box is the same.
            if (wParam == VK_RETURN || wParam == VK_SPACE || wParam == VK_ESCAPE) PostMessageA(hwnd, WM_CLOSE, 0, 0);
            return 0;
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The button is a child of the box window, so the parent's Box holds the button's state.
    HWND boxHandle = GetParent(hwnd);
    Box* box = BoxOf(boxHandle);
    bool clicked = false;
    // The caption is always kOkButtonCaption. Messages the push button does not take, and any that
    // arrive without a Box, go to DefWindowProcA.
    if (box == nullptr || !box->ok.OnMessage(hwnd, message, lParam, kOkButtonCaption, clicked)) {
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    // Posted so that the box closes only after the button's own handling has finished.
    if (clicked) PostMessageA(boxHandle, WM_CLOSE, 0, 0);
    return 0;
}

// Registers both classes on the first call only.
void RegisterClasses() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    RegisterWindowClass(WindowClass{kBoxClass, BoxProc, kWhite, false});
    RegisterWindowClass(WindowClass{kButtonClass, ButtonProc, gfx::kButtonFace, false});
}

// Converts the text to UTF-8, splits it at '\n' and drops one trailing '\r' from each piece:
// "a\r\nb\n" gives "a", "b" and a final empty line.
std::vector<std::string> SplitLines(const Text& text) {
    std::vector<std::string> lines;
    std::string utf8 = Utf8FromAnsi(text);
    std::size_t start = 0;
    for (;;) {
        std::size_t end = utf8.find('\n', start);
        std::string line = utf8.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

void ShowBox(const Text& caption, const Text& text) {
    RegisterClasses();
    Box box;
    box.linesUtf8 = SplitLines(text);
    int textWidth = 0;
    for (const std::string& line : box.linesUtf8) textWidth = std::max(textWidth, kit::KitFont().MeasureWidth(line));
    int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // The width fits the widest line plus the margins. It is never below three button widths and
    // never above three quarters of the screen, unless that is narrower than the minimum. A widest
    // line of 300 gives 348, an empty text gives 225, and on a 1920-pixel screen the ceiling is
    // 1440.
    int clientWidth = std::clamp(textWidth + 2 * kMargin, 3 * kButtonWidth, std::max(3 * kButtonWidth, screenWidth * 3 / 4));
    // Two lines at a line height of 16 give 48 + 32 + 44 = 124.
    int clientHeight = 2 * kMargin + static_cast<int>(box.linesUtf8.size()) * LineHeight() + kBandHeight;
    LONG_PTR style = WS_CAPTION | WS_SYSMENU;
    // Adding this style's frame insets makes the client area exactly the computed size.
    FrameInsets insets = FrameInsetsForStyle(style);
    int width = clientWidth + insets.left + insets.right;
    int height = clientHeight + insets.top + insets.bottom;

    HWND handle = CreateWindowExA(WS_EX_DLGMODALFRAME, kBoxClass, caption, style, (screenWidth - width) / 2, (screenHeight - height) / 2,
                                  width, height, nullptr);
    if (handle == nullptr) return;
    // From here on box is moved-from; the window's copy is reached only through BoxOf.
    SetWindowExtra(handle, std::move(box));  // the window keeps it until it is destroyed
    Box* shown = BoxOf(handle);
    // The button is created after the Box is attached, so ButtonProc finds the Box from the
    // button's first message. It sits 12 pixels in from the right and is centred in the band, with
    // its top at clientHeight - 44 + 10.
    shown->okButton = CreateWindowExA(0, kButtonClass, kOkButtonCaption, WS_CHILD | WS_VISIBLE,
                                      clientWidth - kButtonWidth - 12, clientHeight - kBandHeight + (kBandHeight - kButtonHeight) / 2,
                                      kButtonWidth, kButtonHeight, handle);
    ShowWindow(handle, SW_SHOW);
    RunModalLoop(handle);
}

}  // namespace

int RtMessageBox(const Text& text, int) {
    ShowBox(kMessageBoxCaption, text);
    // The result is IDOK once the box has closed.
    return IDOK;
}

void ShowErrorBox(const Text& text) { ShowBox(kErrorBoxCaption, text); }

HWND MessageBoxOkButton(HWND box) {
    const Box* shown = BoxOf(box);
    return shown == nullptr ? nullptr : shown->okButton;
}

std::string MessageBoxText(HWND box) {
    const Box* shown = BoxOf(box);
    if (shown == nullptr) return {};
    std::string text;
    // Lines are rejoined with "\n" only, so a "\r\n" in the shown text reads back as "\n".
    for (std::size_t i = 0; i < shown->linesUtf8.size(); ++i) {
        if (i > 0) text += '\n';
        text += shown->linesUtf8[i];
    }
    return text;
}

}  // namespace tavrel

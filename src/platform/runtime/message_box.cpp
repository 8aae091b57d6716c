/*
 * Shows a modal box with a text and a single OK button, drawn by its own two window classes.
 * ShowBox splits the text into UTF-8 lines and sizes the box to the widest line and the line
 * count. It then stores the Box state under the new window's handle, creates the button and runs
 * the modal loop until the box is gone. BoxProc paints the lines above a button band and closes
 * the box on Enter, Space or Escape. ButtonProc tracks a pointer press and closes the box when the
 * release lands on the button; the state is erased at the box's WM_NCDESTROY.
 */
#include "platform/runtime/message_box.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/text.h"
#include "platform/runtime/modal.h"
#include "platform/text/codepage.h"
#include "platform/win/window.h"

namespace tavrel {
namespace {

constexpr char kBoxClass[] = "TavrelMessageBox";
constexpr char kButtonClass[] = "TavrelMessageBoxButton";
constexpr int kMargin = 24;
constexpr int kBandHeight = 44;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr gfx::Pixel kWhite = gfx::Rgb(0xFF, 0xFF, 0xFF);
constexpr gfx::Pixel kTextColor = gfx::Rgb(0, 0, 0);
constexpr gfx::Pixel kButtonBorder = gfx::Rgb(0x00, 0x78, 0xD7);
constexpr gfx::Pixel kButtonPressed = gfx::Rgb(0xCC, 0xE4, 0xF7);
constexpr gfx::Pixel kButtonFaceLight = gfx::Rgb(0xE1, 0xE1, 0xE1);

// buttonDown stays true from a press on the button until the release, wherever the pointer goes.
// Meanwhile pressed follows whether the pointer is over the button, and only pressed changes the
// button's colour.
struct Box {
    std::vector<std::string> linesUtf8;
    HWND okButton = nullptr;
    bool pressed = false;  // the OK button is held down with the pointer on it
    bool buttonDown = false;
};

std::map<HWND, Box>& Boxes() {
    // Never destroyed: windows may go during the process's exit.
    static auto* boxes = new std::map<HWND, Box>;
    return *boxes;
}

std::shared_ptr<const gfx::Font> BoxFont() {
    static std::shared_ptr<const gfx::Font> font = gfx::Font::Open("宋体", 12);
    return font;
}

// At least 16; otherwise the font's own line height plus 4.
int LineHeight() { return std::max(16, BoxFont()->LineHeight() + 4); }

LRESULT BoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            auto it = Boxes().find(hwnd);
            if (it == Boxes().end()) return 0;
            PAINTSTRUCT paint;
            BeginPaint(hwnd, paint);
            gfx::Image& surface = paint.surface;
            // The bottom kBandHeight rows get the button face colour. Lines are drawn from kMargin
            // down, each LineHeight() below the last, each given the width minus both margins.
            gfx::Fill(surface, {0, surface.height - kBandHeight, surface.width, kBandHeight}, gfx::kButtonFace);
            int y = kMargin;
            for (const std::string& line : it->second.linesUtf8) {
                BoxFont()->DrawLine(surface, line, {kMargin, y, surface.width - 2 * kMargin, LineHeight()}, kTextColor,
                                    gfx::HorizontalAlign::Left);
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
        case WM_NCDESTROY: Boxes().erase(hwnd); return 0;
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The button finds its state through its parent box; messages arriving after that state is
    // erased go to DefWindowProcA.
    HWND boxHandle = GetParent(hwnd);
    auto it = Boxes().find(boxHandle);
    if (it == Boxes().end()) return DefWindowProcA(hwnd, message, wParam, lParam);
    Box& box = it->second;
    RECT client{};
    GetClientRect(hwnd, client);
    auto inside = [&](LPARAM point) {
        int x = GET_X_LPARAM(point), y = GET_Y_LPARAM(point);
        return x >= 0 && y >= 0 && x < client.right && y < client.bottom;
    };
    switch (message) {
        case WM_LBUTTONDOWN:
            // Capturing the pointer lets the button see moves and the release outside its client
            // area, where inside() reports false.
            SetCapture(hwnd);
            box.buttonDown = box.pressed = true;
            InvalidateWindow(hwnd);
            return 0;
        case WM_MOUSEMOVE:
            // Repaints only when pressed changes, as when the held pointer leaves or re-enters the
            // button.
            if (box.buttonDown && box.pressed != inside(lParam)) {
                box.pressed = inside(lParam);
                InvalidateWindow(hwnd);
            }
            return 0;
        case WM_LBUTTONUP: {
            // A click needs both the press and the release on the button; a release elsewhere only
            // resets it. The close is posted, so it happens from the loop after this handler
            // returns.
            bool clicked = box.buttonDown && inside(lParam);
            box.buttonDown = box.pressed = false;
            ReleaseCapture();
            InvalidateWindow(hwnd);
            if (clicked) PostMessageA(boxHandle, WM_CLOSE, 0, 0);
            return 0;
        }
        case WM_PAINT: {
            PAINTSTRUCT paint;
            BeginPaint(hwnd, paint);
            gfx::Image& surface = paint.surface;
            gfx::Rect all{0, 0, surface.width, surface.height};
            gfx::Fill(surface, all, box.pressed ? kButtonPressed : kButtonFaceLight);
            gfx::Outline(surface, all, kButtonBorder);
            gfx::Outline(surface, {1, 1, surface.width - 2, surface.height - 2}, kButtonBorder);
            BoxFont()->DrawLine(surface, Utf8FromAnsi(kOkButtonCaption), all, kTextColor,
                                gfx::HorizontalAlign::Center);
            EndPaint(hwnd, paint);
            return 0;
        }
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// Registers both classes once per process.
void RegisterClasses() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    RegisterWindowClass(WindowClass{kBoxClass, BoxProc, kWhite, false});
    RegisterWindowClass(WindowClass{kButtonClass, ButtonProc, gfx::kButtonFace, false});
}

// Converts to UTF-8 first, drops one trailing \r per line and keeps empty lines. Empty text gives
// one empty line, and "a\r\nb\n" gives a, b and an empty last line.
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
    for (const std::string& line : box.linesUtf8) textWidth = std::max(textWidth, BoxFont()->MeasureWidth(line));
    int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // The widest line plus both margins, at least three button widths and at most three quarters
    // of the screen (unless that is narrower than three buttons). On a 1920-wide screen, a
    // 300-wide line gives 348 and a 100-wide line gives 225.
    int clientWidth = std::clamp(textWidth + 2 * kMargin, 3 * kButtonWidth, std::max(3 * kButtonWidth, screenWidth * 3 / 4));
    // Margins above and below the text, one LineHeight() per line, then the button band: two lines
    // at 16 give 48 + 32 + 44 = 124.
    int clientHeight = 2 * kMargin + static_cast<int>(box.linesUtf8.size()) * LineHeight() + kBandHeight;
    LONG_PTR style = WS_CAPTION | WS_SYSMENU;
    // The outer size adds the frame insets for this style, so the client area gets exactly the
    // computed size.
    FrameInsets insets = FrameInsetsForStyle(style);
    int width = clientWidth + insets.left + insets.right;
    int height = clientHeight + insets.top + insets.bottom;

    HWND handle = CreateWindowExA(WS_EX_DLGMODALFRAME, kBoxClass, caption, style, (screenWidth - width) / 2, (screenHeight - height) / 2,
                                  width, height, nullptr);
    if (handle == nullptr) return;
    // Stored before the button is created, so ButtonProc finds the state for the messages of its
    // own creation too.
    Boxes()[handle] = std::move(box);
    // The button sits 12 in from the right edge and is centred vertically in the band; with these
    // sizes its top is clientHeight - 44 + 10.
    HWND button = CreateWindowExA(0, kButtonClass, kOkButtonCaption, WS_CHILD | WS_VISIBLE,
                                  clientWidth - kButtonWidth - 12, clientHeight - kBandHeight + (kBandHeight - kButtonHeight) / 2,
                                  kButtonWidth, kButtonHeight, handle);
    Boxes()[handle].okButton = button;
    ShowWindow(handle, SW_SHOW);
    RunModalLoop(handle);
}

}  // namespace

// The second argument is not used, and the result is IDOK because the box has only one button.
int RtMessageBox(const Text& text, int) {
    ShowBox(kMessageBoxCaption, text);
    return IDOK;
}

void ShowErrorBox(const Text& text) { ShowBox(kErrorBoxCaption, text); }

HWND MessageBoxOkButton(HWND box) {
    auto it = Boxes().find(box);
    return it == Boxes().end() ? nullptr : it->second.okButton;
}

// Joins the stored lines with \n, so any \r that SplitLines removed does not come back.
std::string MessageBoxText(HWND box) {
    auto it = Boxes().find(box);
    if (it == Boxes().end()) return {};
    std::string text;
    for (std::size_t i = 0; i < it->second.linesUtf8.size(); ++i) {
        if (i > 0) text += '\n';
        text += it->second.linesUtf8[i];
    }
    return text;
}

}  // namespace tavrel

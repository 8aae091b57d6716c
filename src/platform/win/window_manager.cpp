// Windows, classes, long values, properties, geometry and show states.

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "platform/win/display_driver.h"
#include "platform/text/codepage.h"
#include "platform/win/icon.h"
#include "platform/win/window_internal.h"

namespace tavrel {
namespace win {

State& GetState() {
    // Never destroyed: windows may go during the process's exit.
    static auto* state = new State;
    return *state;
}

// Every lookup goes through here; a destroyed window's record is erased and handles come from a
// growing counter, so a stale handle gives nullptr.
Window* Find(HWND hwnd) {
    auto& windows = GetState().windows;
    auto it = windows.find(hwnd);
    return it == windows.end() ? nullptr : it->second.get();
}

bool IsTopLevel(const Window& window) { return window.parent == nullptr; }

// Only top-level windows have a frame; a child's client area is its whole rectangle.
FrameInsets Insets(const Window& window) {
    return IsTopLevel(window) ? FrameInsetsForStyle(window.style) : FrameInsets{};
}

// Widths and heights clamp at zero. Example: WS_CAPTION | WS_THICKFRAME at (100, 50), 400 x 300,
// has insets 8, 31, 8, 8 and client (108, 81, 384, 261). For a child this is its rectangle in the
// parent's client area.
gfx::Rect ClientOnScreen(const Window& window) {
    FrameInsets insets = Insets(window);
    return {window.rect.x + insets.left, window.rect.y + insets.top,
            std::max(0, window.rect.width - insets.left - insets.right),
            std::max(0, window.rect.height - insets.top - insets.bottom)};
}

gfx::Point ClientSize(const Window& window) {
    if (window.minimized) return {0, 0};
    gfx::Rect client = ClientOnScreen(window);
    return {client.width, client.height};
}

// Recurses up the parents: a top-level client starts at (0, 0), each child adds its position to
// its parent's area, and the clip narrows by each ancestor's. Example: a 100 x 50 child at (10,
// 10) in a 200 x 100 client holds a 30 x 30 grandchild at (90, 40); the grandchild's area is (100,
// 50, 30, 30) and its clip (100, 50, 10, 10).
gfx::Rect ClientInCanvas(const Window& window, gfx::Rect* clip) {
    if (IsTopLevel(window)) {
        gfx::Rect client = ClientOnScreen(window);
        gfx::Rect area{0, 0, client.width, client.height};
        if (clip) *clip = area;
        return area;
    }
    const Window* parent = Find(window.parent);
    gfx::Rect parentClip;
    gfx::Rect parentArea = parent ? ClientInCanvas(*parent, &parentClip) : gfx::Rect{};
    gfx::Rect area{parentArea.x + window.rect.x, parentArea.y + window.rect.y, window.rect.width,
                   window.rect.height};
    if (clip) *clip = Intersect(parentClip, area);
    return area;
}

// Children are tried top first; the first visible, live one containing the point takes it, and the
// search goes on inside it with the point moved into its client coordinates. The deepest hit wins,
// else the window itself.
static HWND ChildAt(const Window& window, int x, int y) {
    for (HWND childHandle : window.children) {
        const Window* child = Find(childHandle);
        if (child && child->visible && !child->destroying && child->rect.Contains({x, y})) {
            return ChildAt(*child, x - child->rect.x, y - child->rect.y);
        }
    }
    return window.handle;
}

HWND ChildFromPoint(HWND topLevel, int x, int y) {
    const Window* top = Find(topLevel);
    return top ? ChildAt(*top, x, y) : nullptr;
}

static void TellDriverRect(const Window& window) {
    // The driver is told the client rectangle on the screen, not the outer one.
    if (window.native) Display().SetClientRect(window.handle, ClientOnScreen(window));
}

// Each coordinate keeps 16 bits; a negative one such as x = -5 is sent as 0xFFFB and read back as
// -5 by GET_X_LPARAM.
static LPARAM ClientOriginParam(const Window& window) {
    if (IsTopLevel(window)) {
        gfx::Rect client = ClientOnScreen(window);
        return MAKELPARAM(client.x, client.y);
    }
    return MAKELPARAM(window.rect.x, window.rect.y);
}

static void Invalidate(const Window& window) {
    HWND top = GetTopLevel(window.handle);
    if (Window* topWindow = Find(top)) topWindow->invalid = true;
}

// The new rectangle is stored before any message, so WM_MOVE and WM_SIZE handlers read the new
// geometry. forceSize sends WM_SIZE even without a size change, for state changes whose size kind
// differs.
static void ApplyRectImpl(Window& window, gfx::Rect rect, WPARAM sizeKind, bool forceSize, bool tellDriver) {
    gfx::Rect old = window.rect;
    window.rect = rect;
    HWND handle = window.handle;
    if (tellDriver) TellDriverRect(window);
    bool moved = old.x != rect.x || old.y != rect.y;
    bool sized = old.width != rect.width || old.height != rect.height;
    if (moved || sized) Invalidate(window);
    if (moved) SendMessageA(handle, WM_MOVE, 0, ClientOriginParam(window));
    // WM_MOVE's handler may destroy the window, so it is found again before WM_SIZE.
    Window* again = Find(handle);
    if (again && (sized || forceSize)) {
        gfx::Point size = ClientSize(*again);
        SendMessageA(handle, WM_SIZE, sizeKind, MAKELPARAM(size.x, size.y));
    }
}

void ApplyRect(Window& window, gfx::Rect rect, WPARAM sizeKind) {
    ApplyRectImpl(window, rect, sizeKind, false, true);
}

void ApplyReportedRect(Window& window, gfx::Rect rect, WPARAM sizeKind, bool forceSize) {
    ApplyRectImpl(window, rect, sizeKind, forceSize, false);
}

}  // namespace win

using namespace win;

// Precedence: a thick frame gives 8 on every side, else a full caption (both of WS_CAPTION's bits)
// 3, else WS_BORDER 1; a full caption adds 23 on top. Examples: WS_CAPTION | WS_SYSMENU gives 3,
// 26, 3, 3; WS_BORDER alone gives 1 all round; WS_POPUP alone gives 0.
FrameInsets FrameInsetsForStyle(LONG_PTR style) {
    FrameInsets insets;
    int border = 0;
    if (style & WS_THICKFRAME) {
        border = 8;
    } else if ((style & WS_CAPTION) == WS_CAPTION) {
        border = 3;
    } else if (style & WS_BORDER) {
        border = 1;
    }
    insets.left = insets.right = insets.bottom = insets.top = border;
    if ((style & WS_CAPTION) == WS_CAPTION) insets.top += 23;
    return insets;
}

void RegisterWindowClass(const WindowClass& windowClass) {
    // Windows keep a shared pointer to the class and a copy of its procedure from creation, so
    // replacing a class affects only windows created afterwards.
    GetState().classes[windowClass.name] = std::make_shared<const WindowClass>(windowClass);
}

HWND CreateWindowExA(LONG_PTR exStyle, const std::string& className, const Text& title, LONG_PTR style, int x,
                     int y, int width, int height, HWND parent) {
    State& state = GetState();
    auto cls = state.classes.find(className);
    if (cls == state.classes.end()) return nullptr;
    if (parent != nullptr && Find(parent) == nullptr) return nullptr;

    auto window = std::make_unique<Window>();
    HWND handle = reinterpret_cast<HWND>(state.nextHandle);
    state.nextHandle += 0x10;
    window->handle = handle;
    window->windowClass = cls->second;
    window->procedure = cls->second->procedure;
    // WS_VISIBLE is kept out of the stored style; visibility lives in the visible flag and is
    // applied at the end through ShowWindow, after WM_CREATE, WM_SIZE and WM_MOVE.
    window->style = style & ~WS_VISIBLE;
    window->exStyle = exStyle;
    window->parent = parent;
    window->rect = {x, y, std::max(0, width), std::max(0, height)};
    window->title = title;
    Window& record = *window;
    state.windows.emplace(handle, std::move(window));

    if (parent != nullptr) {
        auto& siblings = Find(parent)->children;
        siblings.insert(siblings.begin(), handle);
        Invalidate(record);
    } else {
        NativeWindowSpec spec;
        spec.titleUtf8 = Utf8FromAnsi(title);
        spec.client = ClientOnScreen(record);
        spec.framed = (style & WS_CAPTION) == WS_CAPTION;
        spec.sizable = (style & WS_THICKFRAME) != 0;
        spec.systemMenu = (style & WS_SYSMENU) != 0;
        spec.minimizeBox = (style & WS_MINIMIZEBOX) != 0;
        spec.maximizeBox = (style & WS_MAXIMIZEBOX) != 0;
        spec.dialog = (exStyle & WS_EX_DLGMODALFRAME) != 0;
        spec.frame = record.rect;
        if (!Display().CreateNativeWindow(handle, spec)) {
            // A driver refusal removes the record before any message was sent.
            state.windows.erase(handle);
            return nullptr;
        }
        record.native = true;
        state.topLevels.push_back(handle);
        const std::vector<gfx::Image>& icon = ProgramIconImages();
        if (!icon.empty()) Display().SetIcon(handle, icon);
    }

    // On -1 the half-made window is destroyed with the usual WM_DESTROY and WM_NCDESTROY.
    if (SendMessageA(handle, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    // Each message may destroy the window, so every later step checks that it still exists.
    if (Window* created = Find(handle)) {
        gfx::Point size = ClientSize(*created);
        SendMessageA(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(size.x, size.y));
    }
    if (Window* created = Find(handle)) SendMessageA(handle, WM_MOVE, 0, ClientOriginParam(*created));
    if (!IsWindow(handle)) return nullptr;
    if (style & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
    return IsWindow(handle) ? handle : nullptr;
}

bool DestroyWindow(HWND hwnd) {
    State& state = GetState();
    Window* window = Find(hwnd);
    if (window == nullptr) return false;
    // Calls made while this window is already being torn down, for instance from its WM_DESTROY
    // handler, stop here.
    if (window->destroying) return true;
    window->destroying = true;
    bool topLevel = IsTopLevel(*window);
    if (topLevel && window->native && window->visible) Display().SetShowState(hwnd, NativeShowState::Hidden);

    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    if (Window* again = Find(hwnd)) {
        // Order: the window's WM_DESTROY, then each child's whole destruction, then the window's
        // WM_NCDESTROY, so children are gone before their parent's final message. The list is
        // copied because each child removes itself from it.
        std::vector<HWND> children = again->children;
        for (HWND child : children) DestroyWindow(child);
    }
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);

    window = Find(hwnd);
    if (state.capture == hwnd) state.capture = nullptr;
    if (state.moving == hwnd) state.moving = nullptr;
    if (window->parent != nullptr) {
        if (Window* parent = Find(window->parent)) {
            std::erase(parent->children, hwnd);
            // Both the parent and its top-level window are marked, so the area the child covered
            // is repainted.
            parent->invalid = true;
            Invalidate(*parent);
        }
    } else {
        std::erase(state.topLevels, hwnd);
        if (window->native) Display().DestroyNativeWindow(hwnd);
    }
    // The layers' data goes with the window, once its handle is no longer found.
    auto extras = std::move(window->extras);
    state.windows.erase(hwnd);
    extras.clear();
    // Before MarkMessageLoopEntered, closing the last top-level window does not quit.
    if (topLevel && state.topLevels.empty() && state.loopEntered) PostQuitMessage(0);
    // Loops that wait for a window to go (modal loops) look again.
    if (topLevel) PostMessageA(nullptr, WM_NULL, 0, 0);
    return true;
}

bool IsWindow(HWND hwnd) { return Find(hwnd) != nullptr; }

// The end of the list is the bottom, painted first; top-level windows are left alone.
void SetWindowZOrderBottom(HWND child) {
    Window* window = Find(child);
    if (window == nullptr || window->parent == nullptr) return;
    auto& siblings = Find(window->parent)->children;
    std::erase(siblings, child);
    siblings.push_back(child);
    Invalidate(*window);
}

HWND GetParent(HWND hwnd) {
    Window* window = Find(hwnd);
    return window ? window->parent : nullptr;
}

std::vector<HWND> GetChildren(HWND hwnd) {
    Window* window = Find(hwnd);
    return window ? window->children : std::vector<HWND>{};
}

std::vector<HWND> GetTopLevelWindows() { return GetState().topLevels; }

// Follows parent links to the root; nullptr when the handle or any ancestor is gone.
HWND GetTopLevel(HWND hwnd) {
    Window* window = Find(hwnd);
    while (window != nullptr && window->parent != nullptr) window = Find(window->parent);
    return window ? window->handle : nullptr;
}

LONG_PTR GetWindowLongA(HWND hwnd, int index) {
    Window* window = Find(hwnd);
    if (window == nullptr) return 0;
    switch (index) {
        case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(window->procedure);
        case GWL_STYLE:
            // State bits are rebuilt from the flags on every read. Example: a visible, disabled
            // window stored as WS_CAPTION reads back as WS_CAPTION | WS_VISIBLE | WS_DISABLED.
            return window->style | (window->visible ? WS_VISIBLE : 0) | (window->enabled ? 0 : WS_DISABLED) |
                   (window->minimized ? WS_MINIMIZE : 0) | (window->maximized ? WS_MAXIMIZE : 0);
        case GWL_EXSTYLE: return window->exStyle;
        case GWL_USERDATA: return window->userData;
        default: return 0;
    }
}

LONG_PTR SetWindowLongA(HWND hwnd, int index, LONG_PTR value) {
    Window* window = Find(hwnd);
    if (window == nullptr) return 0;
    // The previous value is read first, so for GWL_STYLE it includes the state bits.
    LONG_PTR previous = GetWindowLongA(hwnd, index);
    switch (index) {
        case GWL_WNDPROC: window->procedure = reinterpret_cast<WNDPROC>(value); break;
        // State bits are dropped: visibility, enabling, minimising and maximising change only
        // through ShowWindow and EnableWindow.
        case GWL_STYLE: window->style = value & ~(WS_VISIBLE | WS_DISABLED | WS_MINIMIZE | WS_MAXIMIZE); break;
        case GWL_EXSTYLE: window->exStyle = value; break;
        case GWL_USERDATA: window->userData = value; break;
        default: return 0;
    }
    return previous;
}

LRESULT CallWindowProcA(WNDPROC procedure, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return procedure ? procedure(hwnd, message, wParam, lParam) : 0;
}

LRESULT CallWindowProcA(LONG_PTR procedure, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcA(reinterpret_cast<WNDPROC>(procedure), hwnd, message, wParam, lParam);
}

// Names compare case-insensitively and the first match counts; a replaced entry keeps the spelling
// it was first set with.
static auto FindProperty(Window& window, const char* name) {
    return std::find_if(window.properties.begin(), window.properties.end(),
                        [name](const auto& entry) { return ::strcasecmp(entry.first.c_str(), name) == 0; });
}

bool SetPropA(HWND hwnd, const char* name, HANDLE value) {
    Window* window = Find(hwnd);
    if (window == nullptr || name == nullptr) return false;
    auto it = FindProperty(*window, name);
    if (it != window->properties.end()) {
        it->second = value;
    } else {
        window->properties.emplace_back(name, value);
    }
    return true;
}

bool SetPropA(HWND hwnd, const char* name, LONG_PTR value) {
    return SetPropA(hwnd, name, reinterpret_cast<HANDLE>(value));
}

HANDLE GetPropA(HWND hwnd, const char* name) {
    Window* window = Find(hwnd);
    if (window == nullptr || name == nullptr) return nullptr;
    auto it = FindProperty(*window, name);
    return it == window->properties.end() ? nullptr : it->second;
}

HANDLE RemovePropA(HWND hwnd, const char* name) {
    Window* window = Find(hwnd);
    if (window == nullptr || name == nullptr) return nullptr;
    auto it = FindProperty(*window, name);
    if (it == window->properties.end()) return nullptr;
    HANDLE value = it->second;
    window->properties.erase(it);
    return value;
}

bool SetWindowTextA(HWND hwnd, const Text& text) {
    if (!IsWindow(hwnd)) return false;
    // The text reaches the window only through its procedure's WM_SETTEXT handling; the result is
    // true for any existing window, whatever the procedure returns.
    SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    return true;
}

Text GetWindowTextA(HWND hwnd) {
    Window* window = Find(hwnd);
    return window ? window->title : Text{};
}

bool MoveWindow(HWND hwnd, int x, int y, int width, int height) {
    Window* window = Find(hwnd);
    if (window == nullptr) return false;
    // The size kind follows the current state; moving a maximised window leaves it marked
    // maximised.
    ApplyRect(*window, {x, y, std::max(0, width), std::max(0, height)},
              window->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED);
    return true;
}

bool GetWindowRect(HWND hwnd, RECT& rect) {
    Window* window = Find(hwnd);
    if (window == nullptr) return false;
    gfx::Rect r = window->rect;
    // Example: a child whose canvas area starts at (10, 10), 100 x 50, in a top-level client at
    // screen (108, 81) reports (118, 91, 218, 141). The area is unclipped, so a child partly
    // outside its parent reports its full size.
    if (!IsTopLevel(*window)) {
        // Children: on the screen, through their top-level window's client area.
        gfx::Rect area = ClientInCanvas(*window, nullptr);
        gfx::Rect client = ClientOnScreen(*Find(GetTopLevel(hwnd)));
        r = {client.x + area.x, client.y + area.y, r.width, r.height};
    }
    rect = {r.x, r.y, r.x + r.width, r.y + r.height};
    return true;
}

bool GetClientRect(HWND hwnd, RECT& rect) {
    Window* window = Find(hwnd);
    if (window == nullptr) return false;
    gfx::Point size = ClientSize(*window);
    rect = {0, 0, size.x, size.y};
    return true;
}

static void SendSize(HWND hwnd, WPARAM kind) {
    if (Window* window = Find(hwnd)) {
        gfx::Point size = ClientSize(*window);
        SendMessageA(hwnd, WM_SIZE, kind, MAKELPARAM(size.x, size.y));
    }
}

// Minimised wins over maximised, so a minimised maximised window keeps its maximised flag for when
// it comes back.
static NativeShowState ShownState(const Window& window) {
    if (!window.visible) return NativeShowState::Hidden;
    if (window.minimized) return NativeShowState::Minimized;
    return window.maximized ? NativeShowState::Maximized : NativeShowState::Normal;
}

static void SetVisible(Window& window, bool visible) {
    // No change, no message: WM_SHOWWINDOW is sent only on a real change.
    if (window.visible == visible) return;
    window.visible = visible;
    // The window's own flag and its top-level's are set, since hiding a child changes its
    // top-level's picture.
    window.invalid = true;
    Invalidate(window);
    HWND hwnd = window.handle;
    if (window.native) Display().SetShowState(hwnd, ShownState(window));
    SendMessageA(hwnd, WM_SHOWWINDOW, visible ? 1 : 0, 0);
}

// Undoes one state at a time: a minimised window first comes back as it was (maximised if it was),
// and a second restore leaves the maximised state. Un-minimising keeps the outer rectangle, so
// only WM_SIZE is sent; leaving the maximised state goes back to restoreRect with WM_SIZE forced,
// even at an unchanged size.
static void Restore(Window& window) {
    HWND hwnd = window.handle;
    if (window.minimized) {
        window.minimized = false;
        window.invalid = true;
        if (window.native) Display().SetShowState(hwnd, ShownState(window));
        SendSize(hwnd, window.maximized ? SIZE_MAXIMIZED : SIZE_RESTORED);
    } else if (window.maximized) {
        window.maximized = false;
        if (window.native) Display().SetShowState(hwnd, ShownState(window));
        ApplyRectImpl(window, window.restoreRect, SIZE_RESTORED, true, true);
    }
}

static void Maximize(Window& window) {
    HWND hwnd = window.handle;
    bool wasMinimized = window.minimized;
    window.minimized = false;
    // Already maximised: only a minimised window needs changing, back to its maximised size.
    if (window.maximized) {
        if (wasMinimized) {
            if (window.native) Display().SetShowState(hwnd, ShownState(window));
            SendSize(hwnd, SIZE_MAXIMIZED);
        }
        return;
    }
    // The current rectangle is saved for a later restore, then the usable screen area becomes the
    // outer rectangle.
    window.restoreRect = window.rect;
    window.maximized = true;
    if (window.native) Display().SetShowState(hwnd, ShownState(window));
    ApplyRectImpl(window, Display().UsableBounds(), SIZE_MAXIMIZED, true, true);
}

bool ShowWindow(HWND hwnd, int command) {
    Window* window = Find(hwnd);
    if (window == nullptr) return false;
    bool wasVisible = window->visible;
    // Children know only hidden and shown: every command but SW_HIDE shows them.
    if (!IsTopLevel(*window)) {
        SetVisible(*window, command != SW_HIDE);
        return wasVisible;
    }
    switch (command) {
        case SW_HIDE: SetVisible(*window, false); break;
        case SW_SHOW: SetVisible(*window, true); break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
            SetVisible(*window, true);
            if (Window* again = Find(hwnd)) Restore(*again);
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
            SetVisible(*window, true);
            if (Window* again = Find(hwnd); again && !again->minimized) {
                // The outer rectangle stays; WM_SIZE carries 0 x 0 because ClientSize gives that
                // while minimised.
                again->minimized = true;
                if (again->native) Display().SetShowState(hwnd, NativeShowState::Minimized);
                SendSize(hwnd, SIZE_MINIMIZED);
            }
            break;
        case SW_SHOWMAXIMIZED:
            SetVisible(*window, true);
            if (Window* again = Find(hwnd)) Maximize(*again);
            break;
        default: SetVisible(*window, true); break;
    }
    // The result is whether the window was visible before the call.
    return wasVisible;
}

bool IsWindowVisible(HWND hwnd) {
    // True only when the window and every ancestor up to a top-level window are visible; a broken
    // parent link gives false.
    for (Window* window = Find(hwnd); window != nullptr; window = Find(window->parent)) {
        if (!window->visible) return false;
        if (window->parent == nullptr) return true;
    }
    return false;
}

bool IsIconic(HWND hwnd) {
    Window* window = Find(hwnd);
    return window && window->minimized;
}

bool IsZoomed(HWND hwnd) {
    Window* window = Find(hwnd);
    return window && window->maximized;
}

bool EnableWindow(HWND hwnd, bool enable) {
    Window* window = Find(hwnd);
    if (window == nullptr) return false;
    // Gives whether the window was disabled before; WM_ENABLE goes only with a real change.
    bool wasDisabled = !window->enabled;
    if (window->enabled != enable) {
        window->enabled = enable;
        SendMessageA(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
    }
    return wasDisabled;
}

bool IsWindowEnabled(HWND hwnd) {
    for (Window* window = Find(hwnd); window != nullptr; window = Find(window->parent)) {
        if (!window->enabled) return false;
    }
    // The loop never runs for a missing handle, so this final check keeps that case false.
    return Find(hwnd) != nullptr;
}

int GetSystemMetrics(int index) {
    gfx::Point size = Display().ScreenSize();
    switch (index) {
        case SM_CXSCREEN: return size.x;
        case SM_CYSCREEN: return size.y;
        default: return 0;
    }
}

int GetDisplayBitsPerPixel() { return Display().BitsPerPixel(); }

// ---- What the driver reports about a window's geometry -------------------------

void ReportMoved(HWND topLevel, int clientScreenX, int clientScreenY) {
    // The driver reports the client origin; the outer origin is found by taking off the style's
    // insets. Example: WS_CAPTION alone, client at (203, 126), gives an outer origin of (200,
    // 100). The size is kept.
    Window* window = Find(topLevel);
    if (window == nullptr || !IsTopLevel(*window)) return;
    FrameInsets insets = FrameInsetsForStyle(window->style);
    gfx::Rect rect = window->rect;
    rect.x = clientScreenX - insets.left;
    rect.y = clientScreenY - insets.top;
    ApplyReportedRect(*window, rect, window->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED, false);
}

void ReportResized(HWND topLevel, int clientWidth, int clientHeight) {
    Window* window = Find(topLevel);
    if (window == nullptr || !IsTopLevel(*window)) return;
    FrameInsets insets = FrameInsetsForStyle(window->style);
    gfx::Rect rect = window->rect;
    // The outer size adds the insets to the client size. Example: WS_CAPTION | WS_THICKFRAME with
    // a 384 x 261 client gives 400 x 300.
    rect.width = std::max(0, clientWidth) + insets.left + insets.right;
    rect.height = std::max(0, clientHeight) + insets.top + insets.bottom;
    ApplyReportedRect(*window, rect, window->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED, false);
}

void ReportMinimized(HWND topLevel) {
    Window* window = Find(topLevel);
    // Only the flag changes: the outer rectangle stays and WM_SIZE carries 0 x 0.
    if (window == nullptr || window->minimized) return;
    window->minimized = true;
    SendSize(topLevel, SIZE_MINIMIZED);
}

void ReportMaximized(HWND topLevel) {
    Window* window = Find(topLevel);
    if (window == nullptr) return;
    // Coming back from minimised skips saving the rectangle; a window that is neither minimised
    // nor maximised saves it for a later restore, and one already maximised is left alone.
    if (window->minimized) {
        window->minimized = false;
        window->invalid = true;
    } else if (window->maximized) {
        return;
    } else {
        window->restoreRect = window->rect;
    }
    window->maximized = true;
    SendSize(topLevel, SIZE_MAXIMIZED);
}

void ReportRestored(HWND topLevel) {
    Window* window = Find(topLevel);
    if (window == nullptr) return;
    // Mirrors Restore without touching the rectangle or telling the driver: leaving the maximised
    // state sends WM_SIZE with the client size the window has now, not restoreRect's.
    if (window->minimized) {
        window->minimized = false;
        window->invalid = true;
        SendSize(topLevel, window->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED);
    } else if (window->maximized) {
        // The desktop took the window out of its maximised state itself.
        window->maximized = false;
        SendSize(topLevel, SIZE_RESTORED);
    }
}

}  // namespace tavrel

/*
 * Turns installed window layouts into live windows and routes their events to handlers registered
 * by name. Layouts are parsed and validated into a table keyed by window number. Loading a window
 * creates a Form entry, its top-level window and each component in stored order, keeping
 * everything silent while it builds, then raises created, moved and size changed. FormProc raises
 * later move and size events and erases the Form when its window gets WM_NCDESTROY, so lookups go
 * through the Forms table and check IsWindow. Properties 0 to 3 are geometry handled here; other
 * numbers go to the window caption or to the component.
 */
#include "platform/runtime/forms.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "platform/runtime/components.h"
#include "platform/runtime/forms_testing.h"
#include "platform/runtime/modal.h"
#include "platform/resources/resources.h"
#include "platform/win/window.h"

namespace tavrel {
namespace {

// Asks the message loop to destroy the window it is posted to.
constexpr UINT kDestroyRequest = 0x8000 + 0x3F0;
// Upper bound applied when properties 2 and 3 are written; values below 0 become 0.
constexpr int kMaxExtent = 32627;

// One loaded window: its reference with control 0, its handle, the layout it was built from
// (pointing into the Layouts table) and its components keyed by control number. building stays
// true until every component exists, and RaiseLayoutEvent and FormProc raise nothing meanwhile.
struct Form {
    WindowRef ref;
    HWND handle = nullptr;
    const WindowLayout* layout = nullptr;
    std::map<int, std::unique_ptr<Component>> components;  // by control number
    bool building = true;
};

std::map<int, std::unique_ptr<Form>>& Forms() {
    // Never destroyed: windows may go during the process's exit.
    static auto* forms = new std::map<int, std::unique_ptr<Form>>;
    return *forms;
}

std::map<int, WindowLayout>& Layouts() {
    static auto* layouts = new std::map<int, WindowLayout>;
    return *layouts;
}

// Handler name to callable. Both RtRegisterEventHandler overloads wrap their function pointer into
// this one signature, and registering a name again replaces the earlier handler.
std::map<std::string, std::function<void(const EventArgs&)>>& Handlers() {
    static auto* handlers = new std::map<std::string, std::function<void(const EventArgs&)>>;
    return *handlers;
}

// Linear scan, because forms are keyed by window number but messages arrive by handle; nullptr
// when the handle belongs to no loaded form.
Form* FormByHandle(HWND hwnd) {
    for (auto& [number, form] : Forms()) {
        if (form->handle == hwnd) return form.get();
    }
    return nullptr;
}

Form* FormOf(WindowRef ref) {
    auto it = Forms().find(ref.window);
    return it == Forms().end() ? nullptr : it->second.get();
}

// Gives the window's handle for control 0 and the component's handle otherwise. Gives nullptr when
// the form is unknown, its window is already destroyed, or the control number is unknown.
HWND HandleOf(WindowRef ref) {
    Form* form = FormOf(ref);
    if (form == nullptr || !IsWindow(form->handle)) return nullptr;
    if (ref.control == 0) return form->handle;
    auto it = form->components.find(ref.control);
    return it == form->components.end() ? nullptr : it->second->Handle();
}

LRESULT FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_MOVE:
        case WM_SIZE:
            // Creating the window and its components also sends WM_MOVE and WM_SIZE. The building
            // flag suppresses these, so that RtLoadWindow raises 3 (moved) and 4 (size changed)
            // once each after the load.
            if (Form* form = FormByHandle(hwnd); form && !form->building) {
                RaiseLayoutEvent(form->ref, message == WM_MOVE ? 3 : 4, {});
            }
            return 0;
        // Posted by RtDestroyWindow without now, so the window is destroyed from the message loop
        // rather than inside the caller.
        case kDestroyRequest: DestroyWindow(hwnd); return 0;
        case WM_NCDESTROY:
            // Erasing the entry destroys the Form and its components once the window's last
            // message arrives, whichever path destroyed it.
            if (Form* form = FormByHandle(hwnd)) Forms().erase(form->ref.window);
            return 0;
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// Window classes per background colour.
std::string FormClass(gfx::Pixel background) {
    // One class is registered per background colour, named from its hex value, and reused for
    // later forms; the name is returned in both cases.
    static std::set<gfx::Pixel> registered;
    char name[32];
    std::snprintf(name, sizeof name, "TavrelForm%08X", background);
    if (registered.insert(background).second) {
        RegisterWindowClass(WindowClass{name, FormProc, background, false});
    }
    return name;
}

// The only keys a window section may use; Validate rejects any other.
const std::set<std::string>& WindowKeys() {
    static const std::set<std::string> keys{"stored-name", "size",         "position",     "start-position",
                                            "frame",       "system-menu",  "minimize-box", "maximize-box",
                                            "caption",     "background",   "taskbar",      "topmost",
                                            "visible",     "movable",      "icon",         "keys"};
    return keys;
}

// Checks every value that CreateForm and CreateComponents later dereference with *; absent
// settings fall back to defaults and pass. The first problem found sets error with the section's
// line and name.
bool Validate(const WindowLayout& layout, std::string& error) {
    const LayoutSection& window = layout.window;
    auto bad = [&](const LayoutSection& section, const std::string& why) {
        error = "line " + std::to_string(section.line) + " (" + section.name + "): " + why;
        return false;
    };
    for (const auto& [key, values] : window.settings) {
        if (WindowKeys().count(key) == 0) return bad(window, "unknown window setting \"" + key + "\"");
    }
    // Int with fallback 0 yields a value when the key is absent. This fails only when size is
    // present with too few values or a non-number: "size 857" fails on index 1.
    if (!window.Int("size", 0, 0) || !window.Int("size", 0, 1)) return bad(window, "size needs two numbers");
    if (!window.Int("position", 0, 0) || !window.Int("position", 0, 1)) {
        return bad(window, "position needs two numbers");
    }
    std::string frame = window.Word("frame", "sizable");
    if (frame != "sizable" && frame != "fixed" && frame != "none") {
        return bad(window, "frame is sizable, fixed or none");
    }
    std::string start = window.Word("start-position", "centered");
    if (start != "centered" && start != "stored") return bad(window, "start-position is centered or stored");
    // The fallback is irrelevant here; only a present value other than exactly yes or no fails.
    for (const char* flag : {"system-menu", "minimize-box", "maximize-box", "taskbar", "topmost", "visible", "movable"}) {
        if (!window.Flag(flag, false)) return bad(window, std::string(flag) + " is yes or no");
    }
    if (!window.Color("background", gfx::kButtonFace)) return bad(window, "unknown background colour");
    // Component settings other than position, size and visible are left for the component kinds to
    // check.
    for (const LayoutSection& component : layout.components) {
        if (!IsComponentKindRegistered(component.kind)) {
            return bad(component, "unknown component kind \"" + component.kind + "\"");
        }
        if (!component.Int("position", 0, 0) || !component.Int("position", 0, 1) || !component.Int("size", 0, 0) ||
            !component.Int("size", 0, 1)) {
            return bad(component, "position and size need two numbers each");
        }
        if (!component.Flag("visible", true)) return bad(component, "visible is yes or no");
    }
    return true;
}

// A failed parse or validation leaves the table unchanged. A valid layout replaces any layout
// already installed under its window number.
bool Install(std::string_view text, std::string& error) {
    std::optional<WindowLayout> layout = ParseLayout(text, error);
    if (!layout || !Validate(*layout, error)) return false;
    int number = layout->window.number;
    Layouts()[number] = std::move(*layout);
    return true;
}

// Builds the top-level window from validated settings, without WS_VISIBLE; RtLoadWindow shows it
// later. Centred placement ignores position: an 857-wide window on a 1920-wide screen gets x =
// (1920 - 857) / 2 = 531. Frame none gives a WS_POPUP with no caption.
HWND CreateForm(Form& form) {
    const LayoutSection& window = form.layout->window;
    int width = *window.Int("size", 0, 0);
    int height = *window.Int("size", 0, 1);
    int x = *window.Int("position", 0, 0);
    int y = *window.Int("position", 0, 1);
    if (window.Word("start-position", "centered") == "centered") {
        x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
        y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    }
    std::string frame = window.Word("frame", "sizable");
    LONG_PTR style = frame == "sizable" ? (WS_CAPTION | WS_THICKFRAME) : frame == "fixed" ? WS_CAPTION : WS_POPUP;
    if (*window.Flag("system-menu", false)) style |= WS_SYSMENU;
    if (*window.Flag("minimize-box", false)) style |= WS_MINIMIZEBOX;
    if (*window.Flag("maximize-box", false)) style |= WS_MAXIMIZEBOX;
    LONG_PTR exStyle = 0;
    if (*window.Flag("taskbar", true)) exStyle |= WS_EX_APPWINDOW;
    if (*window.Flag("topmost", false)) exStyle |= WS_EX_TOPMOST;
    std::string className = FormClass(*window.Color("background", gfx::kButtonFace));
    return CreateWindowExA(exStyle, className, window.TextValue("caption"), style, x, y, width, height, nullptr);
}

// Creates components in stored order, each with its own control number and rectangle. Pushing each
// new one to the bottom of the z order keeps the first stored component on top. Stops at the first
// failure, leaving the earlier components in form.components.
bool CreateComponents(Form& form) {
    for (const LayoutSection& section : form.layout->components) {
        ComponentContext context{section,
                                 WindowRef{form.ref.window, section.number},
                                 form.handle,
                                 {*section.Int("position", 0, 0), *section.Int("position", 0, 1),
                                  *section.Int("size", 0, 0), *section.Int("size", 0, 1)},
                                 *section.Flag("visible", true)};
        std::unique_ptr<Component> component = CreateComponent(context);
        if (!component || !IsWindow(component->Handle())) return false;
        SetWindowZOrderBottom(component->Handle());
        form.components[section.number] = std::move(component);
    }
    return true;
}

// A component's rectangle in its window's client area.
RECT ChildRect(HWND child) {
    RECT rect{}, parent{};
    GetWindowRect(child, rect);
    HWND parentHandle = GetParent(child);
    GetWindowRect(parentHandle, parent);
    FrameInsets insets = FrameInsetsForStyle(GetWindowLongA(parentHandle, GWL_STYLE));
    int dx = parent.left + insets.left, dy = parent.top + insets.top;
    return {rect.left - dx, rect.top - dy, rect.right - dx, rect.bottom - dy};
}

}  // namespace

void RtRegisterEventHandler(const std::string& name, void (*handler)()) {
    // The handler's arguments are dropped for handlers that take none.
    Handlers()[name] = [handler](const EventArgs&) { handler(); };
}

void RtRegisterEventHandler(const std::string& name, void (*handler)(std::int32_t, std::int32_t)) {
    Handlers()[name] = [handler](const EventArgs& args) { handler(args.first, args.second); };
}

// Finds the window's section (control 0) or the section of the component with that control number,
// then the handler name bound to the event, then the registered handler. A missing step at any
// point makes the event do nothing, as do an unknown form and a form that is still building.
void RaiseLayoutEvent(WindowRef ref, int event, const EventArgs& args) {
    Form* form = FormOf(ref);
    if (form == nullptr || form->building) return;
    const LayoutSection* section = nullptr;
    if (ref.control == 0) {
        section = &form->layout->window;
    } else {
        for (const LayoutSection& component : form->layout->components) {
            if (component.number == ref.control) section = &component;
        }
    }
    if (section == nullptr) return;
    auto bound = section->events.find(event);
    if (bound == section->events.end()) return;
    auto handler = Handlers().find(bound->second);
    if (handler == Handlers().end()) return;
    auto call = handler->second;  // the table may change inside the handler
    call(args);
}

// Installs each embedded resource whose name ends in .layout. The first failure stops the walk and
// names the resource; layouts installed before it stay installed.
bool ReadStoredLayouts(std::string& error) {
    for (const EmbeddedResource& resource : EmbeddedResources()) {
        if (!resource.name.ends_with(".layout")) continue;
        std::string_view text(reinterpret_cast<const char*>(resource.bytes.data()), resource.bytes.size());
        std::string why;
        if (!Install(text, why)) {
            error = "The stored window layout " + std::string(resource.name) + " cannot be read: " + why;
            return false;
        }
    }
    return true;
}

bool InstallLayout(std::string_view text, std::string& error) { return Install(text, error); }

const WindowLayout* FindLayout(int windowNumber) {
    auto it = Layouts().find(windowNumber);
    return it == Layouts().end() ? nullptr : &it->second;
}

bool RtLoadWindow(WindowRef window, std::optional<WindowRef>, bool modal) {
    // A window already in Forms counts as loaded and nothing else happens, even for a modal load.
    if (FormOf(window) != nullptr) return true;
    const WindowLayout* layout = FindLayout(window.window);
    if (layout == nullptr) return false;
    auto owned = std::make_unique<Form>();
    Form& form = *owned;
    form.ref = WindowRef{window.window, 0};
    form.layout = layout;
    Forms()[window.window] = std::move(owned);

    form.handle = CreateForm(form);
    if (form.handle == nullptr) {
        Forms().erase(window.window);
        return false;
    }
    // Saved because a handler raised below may destroy the window, and with it the Form, leaving
    // form dangling; every later step rechecks IsWindow on this handle instead.
    HWND handle = form.handle;
    if (!CreateComponents(form)) {
        DestroyWindow(handle);
        Forms().erase(window.window);
        return false;
    }
    form.building = false;

    RaiseLayoutEvent(form.ref, 0, {});
    // Raised here because FormProc ignored the WM_MOVE and WM_SIZE of the build; each event runs
    // only if the previous handler left the window alive.
    if (IsWindow(handle)) RaiseLayoutEvent(WindowRef{window.window, 0}, 3, {});
    if (IsWindow(handle)) RaiseLayoutEvent(WindowRef{window.window, 0}, 4, {});
    if (IsWindow(handle) && *layout->window.Flag("visible", true)) ShowWindow(handle, SW_SHOW);
    if (modal && IsWindow(handle)) RunModalLoop(handle);
    return true;
}


// A window that is not loaded is ignored. Both paths end in WM_NCDESTROY, which removes the Form.
void RtDestroyWindow(WindowRef window, bool now) {
    HWND handle = HandleOf(WindowRef{window.window, 0});
    if (handle == nullptr) return;
    if (now) {
        DestroyWindow(handle);
    } else {
        PostMessageA(handle, kDestroyRequest, 0, 0);
    }
}

void RtMessageLoop() {
    // MarkMessageLoopEntered is called only when at least one top-level window exists.
    if (GetTopLevelWindows().empty()) return;
    MarkMessageLoopEntered();
    MSG msg;
    while (GetMessageA(msg)) DispatchMessageA(msg);
}

bool IsWindowLoaded(WindowRef window) { return HandleOf(WindowRef{window.window, 0}) != nullptr; }

// A window's geometry comes from its outer screen rectangle and a component's from ChildRect. An
// unknown number, or a window that is not loaded, gives an empty PropertyValue. On a component,
// numbers outside 0 to 3 go to the component itself.
PropertyValue RtReadProperty(WindowRef ref, int number) {
    HWND handle = HandleOf(ref);
    if (handle == nullptr) return {};
    if (ref.control == 0) {
        RECT rect{};
        GetWindowRect(handle, rect);
        switch (number) {
            case 0: return static_cast<std::int32_t>(rect.left);
            case 1: return static_cast<std::int32_t>(rect.top);
            case 2: return static_cast<std::int32_t>(rect.right - rect.left);
            case 3: return static_cast<std::int32_t>(rect.bottom - rect.top);
            case 8: return GetWindowTextA(handle);
            default: return {};
        }
    }
    if (number >= 0 && number <= 3) {
        RECT rect = ChildRect(handle);
        // Indexed by property number: 2 picks right minus left, the width.
        const std::int32_t values[] = {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
        return values[number];
    }
    return FormOf(ref)->components[ref.control]->ReadProperty(number);
}

// Geometry writes read the current rectangle, replace one value and move the window, so writing
// width keeps position and height. A width of 40000 becomes 32627 and -5 becomes 0; left and top
// are not clamped. On a window, numbers other than 0 to 3 and 8 are ignored.
void RtWriteProperty(WindowRef ref, int number, const PropertyValue& value) {
    HWND handle = HandleOf(ref);
    if (handle == nullptr) return;
    if (number >= 0 && number <= 3) {
        RECT rect = ref.control == 0 ? RECT{} : ChildRect(handle);
        if (ref.control == 0) GetWindowRect(handle, rect);
        int x = rect.left, y = rect.top, width = rect.right - rect.left, height = rect.bottom - rect.top;
        std::int32_t v = value.AsNumber();
        switch (number) {
            case 0: x = v; break;
            case 1: y = v; break;
            case 2: width = std::clamp(v, 0, kMaxExtent); break;
            case 3: height = std::clamp(v, 0, kMaxExtent); break;
        }
        MoveWindow(handle, x, y, width, height);
        return;
    }
    if (ref.control == 0) {
        if (number == 8) SetWindowTextA(handle, value.AsText());
        return;
    }
    FormOf(ref)->components[ref.control]->WriteProperty(number, value);
}

// Measured from the client rectangle, not from the outer rectangle that property 2 reports.
std::int32_t RtGetClientWidth(WindowRef ref) {
    RECT rect{};
    GetClientRect(HandleOf(ref), rect);
    return rect.right - rect.left;
}

std::int32_t RtGetClientHeight(WindowRef ref) {
    RECT rect{};
    GetClientRect(HandleOf(ref), rect);
    return rect.bottom - rect.top;
}

HWND RtGetWindowHandle(WindowRef ref) { return HandleOf(ref); }

LRESULT RtSendMessage(WindowRef ref, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageA(HandleOf(ref), message, wParam, lParam);
}

// Handles are collected first because destroying a window erases its Form from the map being
// walked.
void ResetFormsForTesting() {
    std::vector<HWND> handles;
    for (auto& [number, form] : Forms()) handles.push_back(form->handle);
    for (HWND handle : handles) DestroyWindow(handle);
    Forms().clear();
    Handlers().clear();
}

}  // namespace tavrel

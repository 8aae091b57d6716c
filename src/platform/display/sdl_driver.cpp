// The SDL2 display driver: the window manager decides, this file only mirrors
// top-level windows into SDL windows and reports SDL's events back.

#include "platform/display/sdl_driver.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/display/sdl_start_environment.h"
#include "platform/display/uri_list.h"
#include "platform/display/x11_dialog.h"
#include "platform/display/x11_presenter.h"
#include "platform/display/x11_window_manager.h"
#include "platform/win/input.h"

namespace tavrel {
namespace {

struct NativeWindow {
    SDL_Window* window = nullptr;
    gfx::Rect client;
    bool minimized = false;
    bool dialog = false;
    std::unique_ptr<X11Presenter> presenter;  // none: through SDL's window surface
};

// The X11 connection and window behind an SDL window; nothing on other video drivers.
struct X11Window {
    ::Display* display = nullptr;
    ::Window window = 0;
    explicit operator bool() const { return display != nullptr; }
};

X11Window X11Of(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    return {info.info.x11.display, info.info.x11.window};
}

// The canvas's top-left width × height pixels into the window's surface. An X
// server of 24 or 32 bits a pixel takes the canvas's layout as it is (it ignores
// the top byte), so rows are copied; SDL's general conversion is several times
// slower.
void CopyPixels(const gfx::Image& canvas, int width, int height, SDL_Surface& surface) {
    const Uint32 format = surface.format->format;
    if (format == SDL_PIXELFORMAT_XRGB8888 || format == SDL_PIXELFORMAT_ARGB8888) {
        for (int y = 0; y < height; ++y) {
            std::memcpy(static_cast<Uint8*>(surface.pixels) + static_cast<std::ptrdiff_t>(y) * surface.pitch,
                        canvas.Row(y), sizeof(gfx::Pixel) * width);
        }
        return;
    }
    SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, canvas.pixels.data(), canvas.width * 4, format,
                      surface.pixels, surface.pitch);
}

// The virtual key of the keys the program answers, or 0.
int VirtualKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return VK_RETURN;
        case SDLK_SPACE: return VK_SPACE;
        case SDLK_ESCAPE: return VK_ESCAPE;
        default: return 0;
    }
}

class SdlDriver final : public DisplayDriver {
public:
    explicit SdlDriver(Uint32 wakeEvent) : wakeEvent_(wakeEvent) {}
    ~SdlDriver() override {
        for (auto& [handle, native] : windows_) {
            native.presenter.reset();
            SDL_DestroyWindow(native.window);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    const char* Name() const override { return "sdl"; }

    gfx::Point ScreenSize() const override {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(0, &bounds) != 0) return {1024, 768};
        return {bounds.w, bounds.h};
    }

    gfx::Rect UsableBounds() const override {
        SDL_Rect bounds;
        if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) return DisplayDriver::UsableBounds();
        return {bounds.x, bounds.y, bounds.w, bounds.h};
    }

    int BitsPerPixel() const override {
        SDL_DisplayMode mode;
        if (SDL_GetCurrentDisplayMode(0, &mode) != 0) return 32;
        return static_cast<int>(SDL_BITSPERPIXEL(mode.format));
    }

    bool CreateNativeWindow(HWND handle, const NativeWindowSpec& spec) override {
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (!spec.framed) {
            // Resizable so that window managers agree to maximise it; edges are ours.
            flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE;
        } else if (spec.sizable) {
            flags |= SDL_WINDOW_RESIZABLE;
        }
        SDL_Window* window = SDL_CreateWindow(spec.titleUtf8.c_str(), spec.client.x, spec.client.y,
                                              std::max(1, spec.client.width), std::max(1, spec.client.height), flags);
        if (window == nullptr) return false;
        gfx::Rect client = spec.dialog ? PlaceDialog(window, spec) : spec.client;
        NativeWindow& native = windows_[handle] = NativeWindow{window, client, false, spec.dialog, nullptr};
        if (X11Window x11 = X11Of(window)) {
            SetX11LegacyTitle(x11.display, x11.window, spec.titleUtf8);
            native.presenter = X11Presenter::For(x11.display, x11.window);
        }
        return true;
    }

    void DestroyNativeWindow(HWND handle) override {
        auto it = windows_.find(handle);
        if (it == windows_.end()) return;
        it->second.presenter.reset();
        SDL_DestroyWindow(it->second.window);
        windows_.erase(it);
        drops_.erase(handle);
    }

    void SetTitle(HWND handle, const std::string& utf8) override {
        NativeWindow* native = Find(handle);
        if (native == nullptr) return;
        SDL_SetWindowTitle(native->window, utf8.c_str());
        if (X11Window x11 = X11Of(native->window)) SetX11LegacyTitle(x11.display, x11.window, utf8);
    }

    void SetIcon(HWND handle, const std::vector<gfx::Image>& sizes) override {
        NativeWindow* native = Find(handle);
        if (native == nullptr || sizes.empty()) return;
        // SDL takes one picture: the largest.
        const gfx::Image* largest = &sizes.front();
        for (const gfx::Image& image : sizes) {
            if (image.width > largest->width) largest = &image;
        }
        gfx::PixelVector<gfx::Pixel> pixels = largest->pixels;
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            pixels.data(), largest->width, largest->height, 32, largest->width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (surface == nullptr) return;
        SDL_SetWindowIcon(native->window, surface);
        SDL_FreeSurface(surface);
    }

    void SetClientRect(HWND handle, gfx::Rect client) override {
        NativeWindow* native = Find(handle);
        if (native == nullptr) return;
        if (client.x != native->client.x || client.y != native->client.y) {
            SDL_SetWindowPosition(native->window, client.x, client.y);
        }
        if (client.width != native->client.width || client.height != native->client.height) {
            SDL_SetWindowSize(native->window, std::max(1, client.width), std::max(1, client.height));
        }
        native->client = client;
    }

    void SetShowState(HWND handle, NativeShowState state) override {
        NativeWindow* native = Find(handle);
        if (native == nullptr) return;
        switch (state) {
            case NativeShowState::Hidden: SDL_HideWindow(native->window); break;
            case NativeShowState::Minimized:
                SDL_ShowWindow(native->window);
                SDL_MinimizeWindow(native->window);
                native->minimized = true;
                break;
            case NativeShowState::Normal:
            case NativeShowState::Maximized:
                // Maximising is done by the window manager's geometry, the same everywhere.
                SDL_ShowWindow(native->window);
                if (native->minimized) SDL_RestoreWindow(native->window);
                native->minimized = false;
                // A box wants the keyboard at once, also where no window manager hands it over.
                if (native->dialog) {
                    SDL_RaiseWindow(native->window);
                    SDL_SetWindowInputFocus(native->window);
                }
                break;
        }
    }

    void Present(HWND handle, const gfx::Image& canvas) override {
        NativeWindow* native = Find(handle);
        if (native == nullptr || canvas.Empty()) return;
        if (native->presenter) {
            int width = 0, height = 0;
            SDL_GetWindowSize(native->window, &width, &height);
            native->presenter->Present(canvas, width, height, gfx::kButtonFace);
            return;
        }
        SDL_Surface* surface = SDL_GetWindowSurface(native->window);
        if (surface == nullptr) return;
        int width = std::min(surface->w, canvas.width);
        int height = std::min(surface->h, canvas.height);
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        if (surface->w > canvas.width || surface->h > canvas.height) {
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0xF0, 0xF0, 0xF0));  // kButtonFace
        }
        CopyPixels(canvas, width, height, *surface);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurface(native->window);
    }

    void PumpEvents(int timeoutMs) override {
        SDL_Event event;
        int got = timeoutMs < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeoutMs);
        if (!got) return;
        Handle(event);
        while (SDL_PollEvent(&event)) Handle(event);
    }

    void Wake() override {
        SDL_Event event{};
        event.type = wakeEvent_;
        SDL_PushEvent(&event);
    }

    bool QueryPointer(gfx::Point& screen, bool& leftDown) override {
        // On X11 ask the server: SDL's global state is cached and can lag behind
        // while the pointer is held.
        if (X11Window x11 = AnyX11Window(); x11 && QueryX11Pointer(x11.display, screen, leftDown)) return true;
        int x = 0, y = 0;
        Uint32 buttons = SDL_GetGlobalMouseState(&x, &y);
        screen = {x, y};
        leftDown = (buttons & SDL_BUTTON_LMASK) != 0;
        return true;
    }

    bool BeginWindowManagerMove(HWND handle, gfx::Point pointer) override {
        NativeWindow* native = Find(handle);
        if (native == nullptr) return false;
        X11Window x11 = X11Of(native->window);
        if (!x11 || !BeginX11WindowManagerMove(x11.display, x11.window, pointer)) return false;
        // The window manager keeps the release that ends its move to itself, so SDL
        // would go on believing the left button held and drop the next press as a
        // repeat: the first click after a move would be lost. A release sent to our
        // own window makes SDL's X11 code clear its button state (and its automatic
        // pointer capture) as a real one would; nothing else in SDL's public API
        // does. The window manager already counts the button as up, so that release
        // is not reported.
        if ((SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0 &&
            SendX11LeftRelease(x11.display, x11.window, pointer, {native->client.x, native->client.y})) {
            ignoreNextLeftRelease_ = true;
        }
        return true;
    }

    void CaptureMouse(bool capture) override { SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE); }

private:
    // Announces a dialog to the desktop and places it: the whole window, the
    // desktop's own frame included, centred where the window manager centred its
    // layout. The frame is not ours to draw, so its size is asked for before the
    // window is mapped (a window manager places the frame where the window was
    // asked to be, and the client area inside it). Gives the client area on the screen.
    static gfx::Rect PlaceDialog(SDL_Window* window, const NativeWindowSpec& spec) {
        X11Window x11 = X11Of(window);
        if (!x11) return spec.client;
        const int width = std::max(1, spec.client.width), height = std::max(1, spec.client.height);
        AnnounceX11Dialog(x11.display, x11.window, width, height);
        const X11FrameExtents frame = RequestX11FrameExtents(x11.display, x11.window);
        const gfx::Rect laidOut = spec.frame.width > 0 ? spec.frame : spec.client;
        const int frameX = laidOut.x + (laidOut.width - (width + frame.left + frame.right)) / 2;
        const int frameY = laidOut.y + (laidOut.height - (height + frame.top + frame.bottom)) / 2;
        SDL_SetWindowPosition(window, frameX, frameY);
        return {frameX + frame.left, frameY + frame.top, spec.client.width, spec.client.height};
    }

    // The X11 connection SDL uses, through any of our windows; nothing on other
    // video drivers or before the first window.
    X11Window AnyX11Window() {
        return windows_.empty() ? X11Window{} : X11Of(windows_.begin()->second.window);
    }

    NativeWindow* Find(HWND handle) {
        auto it = windows_.find(handle);
        return it == windows_.end() ? nullptr : &it->second;
    }

    HWND FromId(Uint32 id) {
        SDL_Window* window = SDL_GetWindowFromID(id);
        for (auto& [handle, native] : windows_) {
            if (native.window == window) return handle;
        }
        return nullptr;
    }

    void Handle(const SDL_Event& event) {
        switch (event.type) {
            case SDL_MOUSEMOTION:
                if (HWND hwnd = FromId(event.motion.windowID)) ReportPointerMoved(hwnd, event.motion.x, event.motion.y);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (event.button.button != SDL_BUTTON_LEFT) break;
                if (event.type == SDL_MOUSEBUTTONUP && ignoreNextLeftRelease_) {
                    ignoreNextLeftRelease_ = false;
                    break;
                }
                ignoreNextLeftRelease_ = false;
                if (HWND hwnd = FromId(event.button.windowID)) {
                    ReportLeftButton(hwnd, event.button.x, event.button.y, event.type == SDL_MOUSEBUTTONDOWN);
                }
                break;
            case SDL_KEYDOWN:
                // Auto-repeat is left out: a key still held from before must not
                // answer the next box too.
                if (event.key.repeat != 0) break;
                if (int key = VirtualKey(event.key.keysym.sym); key != 0) {
                    if (HWND hwnd = FromId(event.key.windowID)) ReportKeyDown(hwnd, key);
                }
                break;
            case SDL_WINDOWEVENT: HandleWindowEvent(event.window); break;
            case SDL_DROPBEGIN:
                if (HWND hwnd = FromId(event.drop.windowID)) drops_[hwnd].clear();
                break;
            case SDL_DROPFILE:
            case SDL_DROPTEXT:
                if (event.drop.file != nullptr) {
                    if (HWND hwnd = FromId(event.drop.windowID)) {
                        std::vector<std::string>& names = drops_[hwnd];
                        if (event.type == SDL_DROPFILE) {
                            names.emplace_back(event.drop.file);
                        } else {
                            for (std::string& name : PathsFromUriList(event.drop.file, HostName())) {
                                names.push_back(std::move(name));
                            }
                        }
                    }
                    SDL_free(event.drop.file);
                }
                break;
            case SDL_DROPCOMPLETE:
                if (HWND hwnd = FromId(event.drop.windowID)) {
                    std::vector<std::string> names = std::move(drops_[hwnd]);
                    drops_.erase(hwnd);
                    if (!names.empty()) ReportFilesDropped(hwnd, names);
                }
                break;
            default: break;
        }
    }

    void HandleWindowEvent(const SDL_WindowEvent& event) {
        HWND hwnd = FromId(event.windowID);
        if (hwnd == nullptr) return;
        NativeWindow* native = Find(hwnd);
        switch (event.event) {
            case SDL_WINDOWEVENT_CLOSE: ReportCloseRequest(hwnd); break;
            case SDL_WINDOWEVENT_MOVED:
                native->client.x = event.data1;
                native->client.y = event.data2;
                ReportMoved(hwnd, event.data1, event.data2);
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                native->client.width = event.data1;
                native->client.height = event.data2;
                ReportResized(hwnd, event.data1, event.data2);
                ReportExposed(hwnd);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                native->minimized = true;
                ReportMinimized(hwnd);
                break;
            case SDL_WINDOWEVENT_MAXIMIZED: ReportMaximized(hwnd); break;
            case SDL_WINDOWEVENT_RESTORED:
                native->minimized = false;
                ReportRestored(hwnd);
                ReportExposed(hwnd);
                break;
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_EXPOSED: ReportExposed(hwnd); break;
            default: break;
        }
    }

    static const std::string& HostName() {
        static const std::string name = [] {
            char buffer[256] = {};
            return ::gethostname(buffer, sizeof buffer - 1) == 0 ? std::string(buffer) : std::string();
        }();
        return name;
    }

    Uint32 wakeEvent_;
    std::map<HWND, NativeWindow> windows_;
    std::map<HWND, std::vector<std::string>> drops_;
    bool ignoreNextLeftRelease_ = false;  // the release that clears SDL's button after a desktop move
};

}  // namespace

namespace {

// Why no desktop window can be had although a display is named: SDL falls back to
// an invisible driver when the named X server (or Wayland compositor) does not
// answer, so the user learns which one that was.
std::string UnansweredDisplayMessage() {
    std::vector<std::string> named;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (EnvironmentHas(variable)) named.push_back(std::string("\"") + std::getenv(variable) + "\" (" + variable + ")");
    }
    const std::string advice = " Check that the desktop or X server runs and that DISPLAY names it.";
    if (named.size() == 1) return "The display " + named[0] + " did not answer." + advice;
    if (named.size() == 2) return "Neither the display " + named[0] + " nor " + named[1] + " answered." + advice;
    return "No display is available (DISPLAY is not set and no desktop answered). Run tavrel on a desktop, or set "
           "DISPLAY to a running X server.";
}

}  // namespace

std::unique_ptr<DisplayDriver> CreateSdlDriver(std::string& error) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (!EnvironmentHas("DISPLAY") && !EnvironmentHas("WAYLAND_DISPLAY") && !EnvironmentHas("SDL_VIDEODRIVER")) {
        error = "No display is available (DISPLAY is not set). Run tavrel on a desktop, or set DISPLAY to a "
                "running X server.";
        return nullptr;
    }
    // Before SDL starts: SDL keeps the handler it finds and puts it back when it
    // shuts down, and failures still queued then must not end the program either.
    InstallX11ErrorHandlers();
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    SDL_EventState(SDL_DROPTEXT, SDL_ENABLE);
    const int started = [] {
        SdlStartEnvironment forTheStart;
        return SDL_InitSubSystem(SDL_INIT_VIDEO);
    }();
    if (started != 0) {
        // Without a display that answers, an SDL with only X11 finds no video device
        // at all; one with more drivers falls back to an invisible one (below).
        error = UnansweredDisplayMessage();
        return nullptr;
    }
    const char* videoDriver = SDL_GetCurrentVideoDriver();
    std::string_view name = videoDriver ? videoDriver : "";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    bool askedInvisible = asked != nullptr && (name == asked);
    if ((name == "offscreen" || name == "dummy" || name.empty()) && !askedInvisible) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = UnansweredDisplayMessage();
        return nullptr;
    }
    Uint32 wakeEvent = SDL_RegisterEvents(1);
    return std::make_unique<SdlDriver>(wakeEvent);
}

}  // namespace tavrel

/*
 * Implements the headless driver. Each test call wraps its event in a closure and appends it under
 * a mutex to Impl's queue. PumpEvents later runs those closures in order on the pumping thread, so
 * the Report calls reach the window manager there. The window-manager hooks record each window's
 * title, client rect, show state, icon widths and present count in a per-handle map that Native
 * hands to tests. The mutex guards the queue, the woken flag, the idle handler, the screen size
 * and the bit depth.
 */
#include "platform/display/headless.h"

#include <png.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include "platform/win/input.h"
#include "platform/win/window.h"

namespace tavrel {

// woken records a Wake that came while nothing was queued, so the next PumpEvents returns without
// waiting.
struct HeadlessDisplay::Impl {
    std::mutex mutex;
    std::condition_variable wakeUp;
    std::deque<std::function<void()>> events;
    bool woken = false;
    std::function<void()> idle;
    std::map<HWND, NativeWindow> windows;
    gfx::Point screen{1280, 1024};
    int bitsPerPixel = 32;

    void Queue(std::function<void()> event) {
        {
            std::lock_guard lock(mutex);
            events.push_back(std::move(event));
        }
        // Notifying after the lock is released lets a waiting PumpEvents take the mutex at once.
        wakeUp.notify_all();
    }
};

HeadlessDisplay::HeadlessDisplay() : impl_(std::make_unique<Impl>()) {}
HeadlessDisplay::~HeadlessDisplay() = default;

void HeadlessDisplay::SetScreenSize(int width, int height) {
    std::lock_guard lock(impl_->mutex);
    impl_->screen = {width, height};
}

void HeadlessDisplay::SetBitsPerPixel(int bits) {
    std::lock_guard lock(impl_->mutex);
    impl_->bitsPerPixel = bits;
}

void HeadlessDisplay::MovePointer(HWND topLevel, int x, int y) {
    // The position is captured by value, so the event reports it as it was injected, though it
    // runs later on the pumping thread.
    impl_->Queue([=] { ReportPointerMoved(topLevel, x, y); });
}

void HeadlessDisplay::PressLeft(HWND topLevel, int x, int y) {
    impl_->Queue([=] { ReportLeftButton(topLevel, x, y, true); });
}

void HeadlessDisplay::ReleaseLeft(HWND topLevel, int x, int y) {
    impl_->Queue([=] { ReportLeftButton(topLevel, x, y, false); });
}

// Queues two separate events; another thread's injection can fall between them because each Queue
// takes the lock on its own.
void HeadlessDisplay::Click(HWND topLevel, int x, int y) {
    PressLeft(topLevel, x, y);
    ReleaseLeft(topLevel, x, y);
}

void HeadlessDisplay::RequestClose(HWND topLevel) {
    impl_->Queue([=] { ReportCloseRequest(topLevel); });
}

void HeadlessDisplay::PressKey(HWND topLevel, int virtualKey) {
    impl_->Queue([=] { ReportKeyDown(topLevel, virtualKey); });
}

void HeadlessDisplay::DropFiles(HWND topLevel, std::vector<std::string> utf8Paths) {
    impl_->Queue([=] { ReportFilesDropped(topLevel, utf8Paths); });
}

void HeadlessDisplay::DesktopMinimize(HWND topLevel) {
    impl_->Queue([=] { ReportMinimized(topLevel); });
}

void HeadlessDisplay::DesktopMaximize(HWND topLevel) {
    // The screen size is read when the event runs, not when it is queued. The window is reported
    // maximised, then moved to 0,0 and resized to the whole screen, 1280 by 1024 by default.
    impl_->Queue([=, this] {
        gfx::Point size = ScreenSize();
        ReportMaximized(topLevel);
        ReportMoved(topLevel, 0, 0);
        ReportResized(topLevel, size.x, size.y);
    });
}

void HeadlessDisplay::DesktopRestore(HWND topLevel) {
    impl_->Queue([=] { ReportRestored(topLevel); });
}

void HeadlessDisplay::SetIdleHandler(std::function<void()> handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->idle = std::move(handler);
}

// Each event is popped under the lock but run after the lock is released, so an event that injects
// more input does not deadlock. Events queued meanwhile are handled in the same call.
void HeadlessDisplay::ProcessQueued() {
    for (;;) {
        std::function<void()> event;
        {
            std::lock_guard lock(impl_->mutex);
            if (impl_->events.empty()) return;
            event = std::move(impl_->events.front());
            impl_->events.pop_front();
        }
        event();
    }
}

void HeadlessDisplay::PumpEvents(int timeoutMs) {
    std::function<void()> idle;
    {
        std::unique_lock lock(impl_->mutex);
        // An idle handler takes priority over waiting. Without one, a negative timeout waits for
        // an event or a Wake, a positive one waits at most that many milliseconds, and zero
        // returns at once.
        if (impl_->events.empty() && !impl_->woken) {
            if (impl_->idle) {
                idle = impl_->idle;
            } else if (timeoutMs < 0) {
                impl_->wakeUp.wait(lock, [this] { return !impl_->events.empty() || impl_->woken; });
            } else if (timeoutMs > 0) {
                impl_->wakeUp.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                       [this] { return !impl_->events.empty() || impl_->woken; });
            }
        }
        // Clearing woken uses up a pending Wake however many were made, even when events were
        // already queued.
        impl_->woken = false;
    }
    // The idle handler runs outside the lock and before ProcessQueued, so whatever it injects is
    // reported in this same call.
    if (idle) idle();
    ProcessQueued();
}

void HeadlessDisplay::Wake() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->woken = true;
    }
    impl_->wakeUp.notify_all();
}

const HeadlessDisplay::NativeWindow* HeadlessDisplay::Native(HWND topLevel) const {
    auto it = impl_->windows.find(topLevel);
    return it == impl_->windows.end() ? nullptr : &it->second;
}

gfx::Point HeadlessDisplay::ScreenSize() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->screen;
}

int HeadlessDisplay::BitsPerPixel() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->bitsPerPixel;
}

bool HeadlessDisplay::CreateNativeWindow(HWND window, const NativeWindowSpec& spec) {
    // The failure happens once: the flag is cleared and no map entry is made.
    if (failNextCreation_) {
        failNextCreation_ = false;
        return false;
    }
    // operator[] keeps an existing entry, so a repeated handle gets the new title and client rect
    // but keeps its old state, icons and present count.
    NativeWindow& native = impl_->windows[window];
    native.spec = spec;
    native.titleUtf8 = spec.titleUtf8;
    native.client = spec.client;
    return true;
}

void HeadlessDisplay::DestroyNativeWindow(HWND window) { impl_->windows.erase(window); }

void HeadlessDisplay::SetTitle(HWND window, const std::string& utf8) {
    // Title, icon, rect, show state and present count are ignored for a handle with no native
    // window.
    if (auto it = impl_->windows.find(window); it != impl_->windows.end()) it->second.titleUtf8 = utf8;
}

void HeadlessDisplay::SetIcon(HWND window, const std::vector<gfx::Image>& sizes) {
    if (auto it = impl_->windows.find(window); it != impl_->windows.end()) {
        // Only the image count and each width are kept, not the pixels.
        it->second.iconCount = static_cast<int>(sizes.size());
        it->second.iconSizes.clear();
        for (const gfx::Image& image : sizes) it->second.iconSizes.push_back(image.width);
    }
}

void HeadlessDisplay::SetClientRect(HWND window, gfx::Rect client) {
    if (auto it = impl_->windows.find(window); it != impl_->windows.end()) it->second.client = client;
}

void HeadlessDisplay::SetShowState(HWND window, NativeShowState state) {
    if (auto it = impl_->windows.find(window); it != impl_->windows.end()) it->second.state = state;
}

void HeadlessDisplay::Present(HWND window, const gfx::Image&) {
    if (auto it = impl_->windows.find(window); it != impl_->windows.end()) ++it->second.presents;
}

bool HeadlessDisplay::SaveCanvasPng(HWND topLevel, const std::string& path) {
    const gfx::Image* canvas = GetWindowCanvas(topLevel);
    // An absent or empty canvas gives false without writing a file.
    if (canvas == nullptr || canvas->Empty()) return false;
    gfx::PixelVector<gfx::Pixel> opaque = canvas->pixels;
    // The alpha byte is forced to 0xFF on a copy, so the file comes out opaque and the canvas is
    // left unchanged.
    for (gfx::Pixel& pixel : opaque) pixel |= 0xFF000000u;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(canvas->width);
    image.height = static_cast<png_uint_32>(canvas->height);
    image.format = PNG_FORMAT_BGRA;
    // A row stride of 0 makes libpng use width times 4 bytes for BGRA; a nonzero return means the
    // file was written.
    return png_image_write_to_file(&image, path.c_str(), 0, opaque.data(), 0, nullptr) != 0;
}

// dynamic_cast gives nullptr when the installed driver is of another type.
HeadlessDisplay* ActiveHeadlessDisplay() { return dynamic_cast<HeadlessDisplay*>(&Display()); }

}  // namespace tavrel

/*
 * Builds a clean headless window system for each test and plays pointer drags through the
 * display's idle handler. The constructor resets the platform and installs a display whose raw
 * pointer it keeps, then sets up dropped-file messages and component kinds. The destructor clears
 * the idle handler before the second reset, so no drag handler is left holding the display
 * pointer.
 */
#include "platform/runtime/platform_testing.h"
#include "support/headless_session.h"

#include <memory>
#include <utility>

#include "app/program.h"
#include "platform/runtime/components.h"
#include "platform/runtime/forms.h"
#include "platform/win/drop_files.h"

namespace tavrel {

HeadlessSession::HeadlessSession() {
    ResetPlatformForTesting();
    auto display = std::make_unique<HeadlessDisplay>();
    display_ = display.get();
    InstallDisplayDriver(std::move(display));
    // What the run time's start wires up.
    InstallDroppedFileMessages();
    RegisterComponentKinds();
}

HeadlessSession::~HeadlessSession() {
    display_->SetIdleHandler({});
    ResetPlatformForTesting();
}

POINT HeadlessSession::ScreenToClient(HWND topLevel, int x, int y) {
    RECT rect{};
    GetWindowRect(topLevel, rect);
    FrameInsets insets = FrameInsetsForStyle(GetWindowLongA(topLevel, GWL_STYLE));
    // For example, with a window rect left 100 and top 50, frame insets left 4 and top 30, the
    // screen point (110, 90) gives client (6, 10).
    return {x - rect.left - insets.left, y - rect.top - insets.top};
}

void HeadlessSession::PlayDrag(HWND window, std::vector<POINT> steps, std::function<void()> everyTurn) {
    HeadlessDisplay* display = display_;
    auto next = std::make_shared<std::size_t>(0);  // shared: the display may call a copy of the handler
    display->SetIdleHandler([display, window, steps = std::move(steps), everyTurn = std::move(everyTurn), next] {
        if (everyTurn) everyTurn();
        // Each step is an offset from the cursor's current position, so the steps add up over the
        // turns.
        POINT screen = GetCursorPos();
        if (*next < steps.size()) {
            const POINT step = steps[(*next)++];
            POINT client = ScreenToClient(window, screen.x + step.x, screen.y + step.y);
            display->MovePointer(window, client.x, client.y);
        } else {
            // Once the steps run out, every later turn releases the button at the current cursor
            // position, so the release repeats until the handler is replaced.
            POINT client = ScreenToClient(window, screen.x, screen.y);
            display->ReleaseLeft(window, client.x, client.y);
        }
    });
}

}  // namespace tavrel

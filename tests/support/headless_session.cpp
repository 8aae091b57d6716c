#include "support/headless_session.h"

#include <memory>

#include "platform/runtime/components.h"
#include "platform/runtime/forms.h"

namespace tavrel {

HeadlessSession::HeadlessSession() {
    ResetFormsForTesting();
    ResetWindowManagerForTesting();
    auto display = std::make_unique<HeadlessDisplay>();
    display_ = display.get();
    InstallDisplayDriver(std::move(display));
    RegisterBuiltInComponentKinds();
}

HeadlessSession::~HeadlessSession() {
    display_->SetIdleHandler({});
    ResetFormsForTesting();
    ResetWindowManagerForTesting();
}

POINT HeadlessSession::ScreenToClient(HWND topLevel, int x, int y) {
    RECT rect{};
    GetWindowRect(topLevel, rect);
    FrameInsets insets = FrameInsetsForStyle(GetWindowLongA(topLevel, GWL_STYLE));
    return {x - rect.left - insets.left, y - rect.top - insets.top};
}

}  // namespace tavrel

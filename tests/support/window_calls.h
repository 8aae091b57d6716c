#pragma once
// One call of a window procedure as a test records it.

#include "platform/win/window.h"

namespace tavrel {

struct Call {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Call&) const = default;
};

}  // namespace tavrel

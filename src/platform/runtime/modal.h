#pragma once
// Modal windows: while one is open, the thread's other top-level windows take no
// input; the call returns when the modal window has been destroyed.

#include "platform/win/types.h"

namespace tavrel {

void RunModalLoop(HWND modalWindow);

}  // namespace tavrel

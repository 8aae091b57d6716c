#pragma once
// Test hooks of the window manager.

#include "platform/win/window.h"

namespace tavrel {

// Destroys every window, empties the queue and forgets capture and loop state.
void ResetWindowManagerForTesting();

}  // namespace tavrel

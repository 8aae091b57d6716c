#pragma once
// Test hooks of the shell.

#include <functional>

#include "platform/shell/shell.h"
#include "platform/text/text.h"

namespace tavrel {

// Tests see the paths RtShellExecute is given instead of anything being started;
// an empty function restores the real behaviour.
void SetShellExecuteHandlerForTesting(std::function<void(const Text&)> handler);

}  // namespace tavrel

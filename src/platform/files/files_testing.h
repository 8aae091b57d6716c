#pragma once
// Test hooks of the file operations.

#include "platform/files/files.h"
#include "platform/text/text.h"

namespace tavrel {

// Tests stand the program in another place with this; an empty text restores the
// real executable path.
void SetExecutablePathForTesting(const Text& path);

}  // namespace tavrel

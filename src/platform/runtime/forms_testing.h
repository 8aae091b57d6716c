#pragma once
// Test hooks of the loaded windows.

#include "platform/runtime/forms.h"

namespace tavrel {

// Tests: destroys every loaded window and forgets the handlers.
void ResetFormsForTesting();

}  // namespace tavrel

#include "platform/runtime/platform_testing.h"

#include "platform/runtime/forms_testing.h"
#include "platform/win/window_testing.h"

namespace tavrel {

void ResetPlatformForTesting() {
    // The forms first: their windows take their components with them.
    ResetFormsForTesting();
    ResetWindowManagerForTesting();
}

}  // namespace tavrel

// The component kinds of the program's layouts. A folder that provides a kind
// registers it here (one line), so the registration is linked in with the run time.

#include "platform/runtime/basic_picture_box.h"
#include "platform/runtime/components.h"

namespace tavrel {

void RegisterBuiltInComponentKinds() {
    RegisterComponentKind("PictureBox", CreateBasicPictureBox);
}

}  // namespace tavrel

// The component kinds of the program's layouts. A folder that provides a kind
// registers it here (one line), so the registration is linked in with the run time.

#include "platform/kit/kit.h"
#include "platform/picture/picture_box.h"
#include "platform/runtime/components.h"

namespace tavrel {

void RegisterBuiltInComponentKinds() {
    RegisterComponentKind("PictureBox", CreatePictureBox);
    RegisterComponentKind("WindowEx", kit::CreateSkinnedFrame);
    RegisterComponentKind("ButtonEx", kit::CreateSkinnedButton);
    RegisterComponentKind("LabelEx", kit::CreateSkinnedLabel);
    RegisterComponentKind("ListboxEx", kit::CreateSkinnedListBox);
}

}  // namespace tavrel

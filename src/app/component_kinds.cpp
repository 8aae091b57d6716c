// The kinds of component the program's layouts place.

#include "app/program.h"
#include "platform/kit/kit.h"
#include "platform/picture_box/picture_box.h"
#include "platform/runtime/components.h"

namespace tavrel {

// Binds each kind name the layouts use to its creating function: the picture box and four skinned
// kit components. The benchmark's PrepareViewer calls it when it installs a fresh headless
// display.
void RegisterComponentKinds() {
    RegisterComponentKind("PictureBox", CreatePictureBox);
    RegisterComponentKind("WindowEx", kit::CreateSkinnedFrame);
    RegisterComponentKind("ButtonEx", kit::CreateSkinnedButton);
    RegisterComponentKind("LabelEx", kit::CreateSkinnedLabel);
    RegisterComponentKind("ListboxEx", kit::CreateSkinnedListBox);
}

}  // namespace tavrel

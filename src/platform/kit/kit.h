#pragma once
// The skinned-UI kit: the component kinds of the batch window.
//
// Registered as these kinds (components.h):
//
//   WindowEx   skins its whole top-level window, whatever its stored placement:
//              a thin frame and a caption strip with an empty title and the
//              minimise, maximise/restore and close buttons. The strip drags the
//              window; the edges do not resize it.
//   ButtonEx   property 8 caption (setting "caption"); event 0, the click: the left
//              button released over the button after a press on it.
//   LabelEx    property 8 text (setting "text"); one line, left-aligned, vertically
//              centred; event 1 at every mouse movement over it, with the pointer's
//              x and y in the label.
//   ListboxEx  an empty list: a white field with a border.
//
// Texts are code-page-936 bytes and read back exactly as written. All draw with
// the kit's font, "宋体" at 12 pixels.

#include <memory>

#include "platform/runtime/components.h"

namespace tavrel::kit {

std::unique_ptr<Component> CreateSkinnedFrame(const ComponentContext& context);
std::unique_ptr<Component> CreateSkinnedButton(const ComponentContext& context);
std::unique_ptr<Component> CreateSkinnedLabel(const ComponentContext& context);
std::unique_ptr<Component> CreateSkinnedListBox(const ComponentContext& context);

}  // namespace tavrel::kit

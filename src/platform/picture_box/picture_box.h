#pragma once
// The picture box component, kind "PictureBox": shows an encoded picture held in
// memory (BMP, JPEG, PNG, icon, cursor, GIF or PCX; see platform/picture/picture.h).
//
// Layout settings and properties:
//   border        8   thin (5: a single line just inside the box) or none (0)
//   background    9   colour of the box, 0xRRGGBB; transparent pixels blend with it
//                 10  picture: the bytes of an encoded picture file; the empty
//                     buffer (or bytes that do not decode) leaves the box empty
//   display-mode  11  0 natural size at the top left, 1 stretched over the whole
//                     area, 2 natural size centred, shrunk to fit when larger
//   animation     12  yes (1): a GIF of several frames plays
//
// The area a picture is laid out in is the box inside its border. A picture written
// is decoded before the box next paints; a JPEG laid out smaller than its natural
// size is decoded at a reduced scale and decoded again when the box grows past it.
// A GIF's frames are kept only as the box draws them (shrunk, stretched or cut to
// the area) and decoded again when the box's size changes that. An animation's
// timing runs on a thread of the box's own, which only posts to the box; frames
// change and paint on the user-interface thread.

#include <memory>

#include "platform/runtime/components.h"

namespace tavrel {

std::unique_ptr<Component> CreatePictureBox(const ComponentContext& context);

}  // namespace tavrel

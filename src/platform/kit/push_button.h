#pragma once
// The kit's push button, whatever window it lives in: a click is a press on the
// button followed by the release over it; the button holds the mouse capture
// between the two, so a release elsewhere is seen and clicks nothing.

#include "platform/text/text.h"
#include "platform/win/types.h"

namespace tavrel::kit {

enum class ButtonLook {
    Accent,  // the batch window's flat accent button, lighter under the pointer
    Dialog,  // a box's default button: light face, blue double edge, black caption
};

class PushButton {
public:
    explicit PushButton(ButtonLook look) : look_(look) {}

    // Handles the pointer, capture and paint messages of the button's window, drawn
    // with the caption: true when the message was the button's (its result is 0),
    // with clicked set when it completed a click. The caller acts on the click last,
    // after this returns: the action may end the button.
    bool OnMessage(HWND hwnd, UINT message, LPARAM lParam, const Text& caption, bool& clicked);

private:
    void Paint(HWND hwnd, const Text& caption) const;

    ButtonLook look_;
    bool hot_ = false;   // the pointer is over the button
    bool held_ = false;  // a press began on the button and the left button is still down
};

}  // namespace tavrel::kit

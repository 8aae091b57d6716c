#pragma once
// The batch window's routines: its created handler attaches the drop hook, every
// dropped name goes to the per-file step on copies of its texts, the mode button
// toggles the mode its caption holds, and the status label drags the window.

#include <cstdint>

#include "platform/text/text.h"
#include "platform/win/types.h"

namespace tavrel {

// BatchWindow's created event: attaches DropHook with DroppedFileCallback.
void OnBatchWindowCreated();
// The drop hook's per-file routine (a DroppedFileHandler): count in the window-
// handle place, the 1-based index in the message place, the path and the
// extension as const char* (either may be null) in wParam and lParam. Hands
// copies of both texts to ProcessDroppedFile; the caller's texts are only read.
// Its result means nothing.
LRESULT DroppedFileCallback(HWND count, UINT index, WPARAM path, LPARAM extension);
// A new text with the bytes before the first zero; the empty text for null.
Text CopyTextOrEmpty(const char* text);
// ModeButton's click: "加密模式" becomes "解密模式", any other caption "加密模式".
void OnModeButtonClick();
// StatusLabel's mouse move: a press on the window's caption, so that the window
// follows the pointer while the left button is held.
void OnStatusLabelMouseMove(std::int32_t x, std::int32_t y);

}  // namespace tavrel

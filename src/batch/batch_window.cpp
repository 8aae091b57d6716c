/*
 * Links the batch window to DropHook, hands each dropped name on to ProcessDroppedFile, and keeps
 * the lock or unlock mode in the mode button's caption.
 */
#include "batch/batch_window.h"

#include "app/globals.h"
#include "app/window_refs.h"
#include "batch/batch_texts.h"
#include "batch/process_dropped_file.h"
#include "platform/runtime/forms.h"

namespace tavrel {

void OnBatchWindowCreated() {
    HWND handle = RtGetWindowHandle(BatchWindow);
    DropHook->Attach(handle, DroppedFileCallback);
}

LRESULT DroppedFileCallback(HWND count, UINT index, WPARAM path, LPARAM extension) {
    // FileDropWindowProc reuses one buffer per name and frees the drop after the loop, so these
    // pointers are only good during this call; the copies outlive it.
    const Text pathCopy = CopyTextOrEmpty(reinterpret_cast<const char*>(path));
    const Text extensionCopy = CopyTextOrEmpty(reinterpret_cast<const char*>(extension));
    ProcessDroppedFile(static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(count)),
                       static_cast<std::int32_t>(index), pathCopy, extensionCopy);
    return 0;
}

Text CopyTextOrEmpty(const char* text) {
    if (text == nullptr) return Text();
    return Text(text);
}

void OnModeButtonClick() {
    using namespace batch_text;
    // Only an exact match with the lock caption counts as lock mode.
    const bool lock = RtReadProperty(ModeButton, kCaptionProperty).AsText() == kLockModeCaption;
    RtWriteProperty(ModeButton, kCaptionProperty, lock ? kUnlockModeCaption : kLockModeCaption);
}

void OnStatusLabelMouseMove(std::int32_t, std::int32_t) {
    RtSendMessage(BatchWindow, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

}  // namespace tavrel

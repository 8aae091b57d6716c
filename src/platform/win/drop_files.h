#pragma once
// Dropped-file handles: a drop of files on a top-level window whose extended
// style has WS_EX_ACCEPTFILES becomes one WM_DROPFILES message, sent through the
// window's current procedure, whose wParam is a drop handle. The handle serves
// the dropped names (program text) until DragFinish; a handle the procedure did
// not finish is freed once the message returns. Drops on other windows reach no
// procedure.


#include "platform/text/text.h"
#include "platform/win/types.h"

namespace tavrel {

using HDROP = HANDLE;

// DragQueryFileA's index that asks for the number of names.
inline constexpr UINT kDropFileCount = 0xFFFFFFFFu;

// With kDropFileCount: the number of names (buffer and size are not used).
// With a 0-based index: copies that name into buffer with its terminating zero and
// gives the number of bytes copied without the zero; with no buffer or size 0, the
// name's length. 0 for an unknown or finished handle, an index past the last name,
// or a name that cannot be fetched, which includes one longer than size - 1 bytes
// (the buffer then holds the empty text): a name is never cut.
UINT DragQueryFileA(HANDLE drop, UINT index, char* buffer, UINT size);

// Frees the handle; nothing for an unknown or finished one.
void DragFinish(HANDLE drop);

// Makes the dropped-file messages of the window manager's drops. The run time's
// start calls it; calling it again does no harm.
void InstallDroppedFileMessages();

}  // namespace tavrel

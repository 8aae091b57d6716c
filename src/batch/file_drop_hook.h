#pragma once
// The file-drop hook: makes a window a drop target for files from the desktop and
// hands each dropped name to a per-file routine. It keeps what it changed on each
// window in SubclassTable, a "scripting.Dictionary" keyed by window handle.
//
// Each instance holds one COM initialisation on its thread, from its making until
// Destroy (or its destructor, whichever comes first).

#include <memory>

#include "platform/com/object.h"
#include "platform/win/types.h"

namespace tavrel {

// The per-file routine: called once per dropped name through CallWindowProcA,
// with the drop's count of names in the window-handle place (cast through
// intptr_t), the 1-based index in the message place, and the path and its
// extension as const char* (program text, valid only during the call) in wParam
// and lParam. Its result is not used.
using DroppedFileHandler = WNDPROC;

class FileDropHook {
public:
    // Runs Initialize: COM and the table. When the table cannot be made the process
    // ends here with exit code 0 and no message.
    FileDropHook();
    ~FileDropHook();
    FileDropHook(const FileDropHook&) = delete;
    FileDropHook& operator=(const FileDropHook&) = delete;

    // Runs Terminate and lets go of the table's reference.
    void Destroy();
    // A new hook sharing this one's table (one more reference, the same entries).
    // It holds a COM initialisation of its own, so destroying it keeps the
    // thread's count balanced.
    std::unique_ptr<FileDropHook> Copy() const;

    // Makes the window accept dropped files and hands every dropped name to the
    // handler. 1 when it attached the window, 0 when the window was attached
    // already (nothing is changed then).
    int Attach(HWND window, DroppedFileHandler handler);
    // Puts back the window's style and procedure and removes what Attach added.
    // 1 when it restored the window, 0 when the window is not attached.
    int Detach(HWND window);

private:
    struct CopyOf {};
    FileDropHook(CopyOf, const ObjectRef& table);

    void Initialize();
    void Terminate();

    ObjectRef SubclassTable;
    bool holdsComInitialization_ = false;
};

// The procedure Attach installs; it hands its four values to FileDropWindowProc.
LRESULT FileDropWindowProcEntry(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Every message but WM_DROPFILES goes on to the window's previous procedure
// ("NewWindowsProc"); a drop's names go one by one to the handler ("Subaddress").
LRESULT FileDropWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The handler's address as stored, unchanged.
LONG_PTR AsCallbackAddress(LONG_PTR value);

}  // namespace tavrel

#pragma once
// The file-drop hook: makes a window a drop target for files from the desktop and
// hands each dropped name to a per-file routine. It keeps what it changed on each
// window in SubclassTable, a "scripting.Dictionary" keyed by window handle.
//
// Each instance holds one COM initialisation on its thread, from its making until
// Destroy (or its destructor, whichever comes first).

#include <memory>

#include "platform/com/object.h"

namespace tavrel {

class FileDropHook {
public:
    // Runs Initialize: COM and the table. When the table cannot be made the process
    // ends here with exit code 0 and no message.
    FileDropHook();
    virtual ~FileDropHook();
    FileDropHook(const FileDropHook&) = delete;
    FileDropHook& operator=(const FileDropHook&) = delete;

    // Runs Terminate and lets go of the table's reference.
    virtual void Destroy();
    // A new hook sharing this one's table (one more reference, the same entries).
    // It holds a COM initialisation of its own, so destroying it keeps the
    // thread's count balanced.
    virtual std::unique_ptr<FileDropHook> Copy() const;

    // Attach, Detach and the window procedure belong here too; they come with the
    // batch window, since they need the window manager.

private:
    struct CopyOf {};
    FileDropHook(CopyOf, const ObjectRef& table);

    void Initialize();
    void Terminate();

    ObjectRef SubclassTable;
    bool holdsComInitialization_ = false;
};

}  // namespace tavrel

#include "batch/file_drop_hook.h"

#include "platform/com/initialization.h"
#include "platform/runtime/exit.h"

namespace tavrel {

FileDropHook::FileDropHook() { Initialize(); }

FileDropHook::FileDropHook(CopyOf, const ObjectRef& table) {
    CoInitialize(nullptr);
    holdsComInitialization_ = true;
    RtObjectCopy(SubclassTable, table);
}

FileDropHook::~FileDropHook() { Terminate(); }

void FileDropHook::Initialize() {
    CoInitialize(nullptr);
    holdsComInitialization_ = true;
    if (!RtObjectCreate(SubclassTable, "scripting.Dictionary")) {
        // Nothing of the program's is registered yet: no clean-up of ours runs.
        RtExit(0);
    }
}

void FileDropHook::Terminate() {
    RtObjectClear(SubclassTable);
    if (holdsComInitialization_) {
        holdsComInitialization_ = false;
        CoUninitialize();
    }
}

void FileDropHook::Destroy() {
    Terminate();
    RtObjectClear(SubclassTable);
}

std::unique_ptr<FileDropHook> FileDropHook::Copy() const {
    return std::unique_ptr<FileDropHook>(new FileDropHook(CopyOf{}, SubclassTable));
}

}  // namespace tavrel

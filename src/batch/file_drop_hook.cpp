/*
 * Subclasses windows so that files dropped on them reach a handler one name at a time. Attach
 * turns on the accept-files extended style and swaps in FileDropWindowProcEntry. It records the
 * old style and procedure in a scripting.Dictionary keyed by window handle, and puts the old
 * procedure and the handler in window properties. The window procedure reads those properties on
 * every message and passes everything but WM_DROPFILES to the old procedure. Detach puts back what
 * the record holds. Each hook holds one COM initialization from construction until Terminate.
 */
#include "batch/file_drop_hook.h"

#include <cstdint>
#include <cstring>

#include "batch/file_names.h"
#include "platform/com/initialization.h"
#include "platform/runtime/exit.h"
#include "platform/text/text.h"
#include "platform/win/drop_files.h"
#include "platform/win/window.h"

namespace tavrel {
namespace {

// Property names under which Attach leaves the old procedure and the handler on the window for
// FileDropWindowProc to find; Detach removes both.
constexpr char kPreviousProcedureProperty[] = "NewWindowsProc";
constexpr char kHandlerProperty[] = "Subaddress";

// The table's key for a window: its handle as a 64-bit integer.
Variant WindowKey(HWND window) { return Variant(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(window))); }

// A record element back as the pointer-sized value it was stored as.
LONG_PTR ElementValue(const Variant& record, std::int32_t element) {
    Variant value = RtVariantGetElement(record, element);
    const LONG_PTR result = static_cast<LONG_PTR>(RtVariantToNumber(value));
    RtVariantClear(value);
    return result;
}

}  // namespace

FileDropHook::FileDropHook() { Initialize(); }

// Used by Copy: takes the given table through RtObjectCopy instead of creating a dictionary, and
// takes its own COM initialization for its own Terminate to release.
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
    // Terminate can run twice, from Destroy and then from the destructor; the flag makes only the
    // first call undo this hook's CoInitialize.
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


int FileDropHook::Attach(HWND window, DroppedFileHandler handler) {
    Variant record;
    int result = 0;
    // A window already in the table gets 0 and keeps its first handler and procedure.
    if (!RtObjectCallBoolMethod(SubclassTable, "Exists", {WindowKey(window)})) {
        RtVariantCreateArray(record, VT_I8, 2);
        const LONG_PTR style = GetWindowLongA(window, GWL_EXSTYLE);
        const LONG_PTR previousStyle = SetWindowLongA(window, GWL_EXSTYLE, style | WS_EX_ACCEPTFILES);
        // The record's elements are 1-based: element 1 is the old extended style, element 2 the
        // old window procedure.
        RtVariantAssign(record, previousStyle, 1);
        const LONG_PTR previousProcedure =
            SetWindowLongA(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&FileDropWindowProcEntry));
        SetPropA(window, kPreviousProcedureProperty, previousProcedure);
        SetPropA(window, kHandlerProperty, reinterpret_cast<LONG_PTR>(handler));
        RtVariantAssign(record, previousProcedure, 2);
        RtObjectCallMethod(SubclassTable, "Add", {WindowKey(window), record});
        result = 1;
    }
    RtVariantClear(record);
    return result;
}

int FileDropHook::Detach(HWND window) {
    Variant record;
    int result = 0;
    if (RtObjectCallBoolMethod(SubclassTable, "Exists", {WindowKey(window)})) {
        record = RtObjectReadProperty(SubclassTable, "Item", {WindowKey(window)});
        // Only a two-element number array, as Attach stores, is put back; otherwise the entry and
        // the properties stay and 0 is returned.
        if (RtVariantGetType(record) == kRtTypeNumberArray && RtVariantGetCount(record) == 2) {
            SetWindowLongA(window, GWL_EXSTYLE, ElementValue(record, 1));
            SetWindowLongA(window, GWL_WNDPROC, ElementValue(record, 2));
            RtObjectCallMethod(SubclassTable, "Remove", {WindowKey(window)});
            RemovePropA(window, kPreviousProcedureProperty);
            RemovePropA(window, kHandlerProperty);
            result = 1;
        }
    }
    RtVariantClear(record);
    return result;
}

LRESULT FileDropWindowProcEntry(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return FileDropWindowProc(hwnd, message, wParam, lParam);
}

LRESULT FileDropWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const LONG_PTR previous = reinterpret_cast<LONG_PTR>(GetPropA(hwnd, kPreviousProcedureProperty));
    const LONG_PTR handler = reinterpret_cast<LONG_PTR>(GetPropA(hwnd, kHandlerProperty));
    if (message != WM_DROPFILES) return CallWindowProcA(previous, hwnd, message, wParam, lParam);

    HANDLE drop = reinterpret_cast<HANDLE>(wParam);
    const UINT reported = DragQueryFileA(drop, kDropFileCount, nullptr, 0);
    // The count travels in a 32-bit argument; no drop comes near that many names.
    const std::int32_t count = reported > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<std::int32_t>(reported);
    Text buffer;
    Text extension;
    // Names are handed on with 1-based indexes, so the first name of a three-name drop goes out as
    // 1 of 3.
    for (std::int32_t i = 1; i <= count; ++i) {
        buffer = RtBlankText(260);
        const UINT copied = DragQueryFileA(drop, static_cast<UINT>(i - 1), buffer.data(), 260);
        // A name the query copies nothing for is skipped, but the count passed on to the handler
        // stays the reported one.
        if (copied == 0) continue;
        buffer.resize(std::strlen(buffer.c_str()));
        extension = ExtensionAfterLastDot(buffer);
        // The handler is reached through CallWindowProcA with the count in the window-handle place
        // and the index in the message place. Both texts are overwritten on the next pass.
        CallWindowProcA(AsCallbackAddress(handler), reinterpret_cast<HWND>(static_cast<std::intptr_t>(count)),
                        static_cast<UINT>(i), reinterpret_cast<WPARAM>(buffer.c_str()),
                        reinterpret_cast<LPARAM>(extension.c_str()));
    }
    // The drop is released only after every name has been handed on, and 1 is returned without
    // calling the old procedure.
    DragFinish(drop);
    return 1;
}

// Gives the stored handler value back unchanged, in the form CallWindowProcA takes.
LONG_PTR AsCallbackAddress(LONG_PTR value) { return value; }

}  // namespace tavrel

// Dropped-file handles and the WM_DROPFILES message of a drop.

#include "platform/win/drop_files.h"

#include <cstring>
#include <memory>
#include <map>
#include <string>
#include <utility>

#include "platform/text/codepage.h"
#include "platform/win/drop_files_testing.h"
#include "platform/win/window.h"

namespace tavrel {
namespace {

struct DropRecord {
    std::vector<std::optional<Text>> names;
};

// Every live handle, by the address of its record. Looking a handle up here
// first means a stale or forged handle is refused instead of followed.
std::map<HANDLE, std::unique_ptr<DropRecord>>& LiveDrops() {
    static std::map<HANDLE, std::unique_ptr<DropRecord>> drops;
    return drops;
}

DropRecord* FindDrop(HANDLE drop) {
    auto& drops = LiveDrops();
    auto found = drops.find(drop);
    return found == drops.end() ? nullptr : found->second.get();
}

HDROP NewDrop(std::vector<std::optional<Text>> names) {
    auto record = std::make_unique<DropRecord>();
    record->names = std::move(names);
    HDROP handle = record.get();
    LiveDrops().emplace(handle, std::move(record));
    return handle;
}

void DeliverDrop(HWND window, const std::vector<std::string>& utf8Paths) {
    std::vector<std::optional<Text>> names;
    names.reserve(utf8Paths.size());
    for (const std::string& path : utf8Paths) names.emplace_back(AnsiFromSystemName(path));
    HDROP drop = NewDrop(std::move(names));
    SendMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    DragFinish(drop);  // the procedure may have left it; nothing when it did not
}

}  // namespace

UINT DragQueryFileA(HANDLE drop, UINT index, char* buffer, UINT size) {
    DropRecord* record = FindDrop(drop);
    if (record == nullptr) return 0;
    if (index == kDropFileCount) return static_cast<UINT>(record->names.size());
    if (index >= record->names.size() || !record->names[index]) return 0;
    const Text& name = *record->names[index];
    if (buffer == nullptr || size == 0) return static_cast<UINT>(name.size());
    // A cut name would name another file: a name that does not fit whole cannot
    // be fetched.
    if (name.size() > size - 1) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, name.data(), name.size());
    buffer[name.size()] = '\0';
    return static_cast<UINT>(name.size());
}

void DragFinish(HANDLE drop) { LiveDrops().erase(drop); }

void InstallDroppedFileMessages() { SetFileDropHandler(&DeliverDrop); }

HDROP CreateDropHandleForTesting(std::vector<std::optional<Text>> names) { return NewDrop(std::move(names)); }

bool IsDropHandleAlive(HANDLE drop) { return FindDrop(drop) != nullptr; }

}  // namespace tavrel

// The slots a window record keeps for the layers above the manager.

#include <algorithm>

#include "platform/win/window_internal.h"

namespace tavrel {
namespace {

auto SlotOf(win::Window& window, WindowExtraKey key) {
    return std::find_if(window.extras.begin(), window.extras.end(),
                        [key](const auto& slot) { return slot.first == key; });
}

}  // namespace

void* FindWindowExtra(HWND hwnd, WindowExtraKey key) {
    win::Window* window = win::Find(hwnd);
    if (window == nullptr) return nullptr;
    auto slot = SlotOf(*window, key);
    return slot == window->extras.end() ? nullptr : slot->second.get();
}

bool SetWindowExtra(HWND hwnd, WindowExtraKey key, std::shared_ptr<void> value) {
    win::Window* window = win::Find(hwnd);
    if (window == nullptr) return false;
    auto slot = SlotOf(*window, key);
    if (slot == window->extras.end()) {
        window->extras.emplace_back(key, std::move(value));
    } else {
        // The old value goes after the slot holds the new one, in case its
        // destructor looks at the window.
        std::swap(slot->second, value);
    }
    return true;
}

void RemoveWindowExtra(HWND hwnd, WindowExtraKey key) {
    win::Window* window = win::Find(hwnd);
    if (window == nullptr) return;
    auto slot = SlotOf(*window, key);
    if (slot == window->extras.end()) return;
    std::shared_ptr<void> gone = std::move(slot->second);
    window->extras.erase(slot);
}

}  // namespace tavrel

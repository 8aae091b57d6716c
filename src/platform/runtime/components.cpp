#include "platform/runtime/components.h"

#include <map>

#include "platform/runtime/forms.h"

namespace tavrel {
namespace {

std::map<std::string, ComponentFactory, std::less<>>& Kinds() {
    static auto* kinds = new std::map<std::string, ComponentFactory, std::less<>>;
    return *kinds;
}

std::map<HWND, Component*>& ByHandle() {
    // Never destroyed: components may go during the process's exit.
    static auto* components = new std::map<HWND, Component*>;
    return *components;
}

}  // namespace

Component::~Component() {
    auto& byHandle = ByHandle();
    auto it = byHandle.find(handle_);
    if (it != byHandle.end() && it->second == this) byHandle.erase(it);
}

PropertyValue Component::ReadProperty(int) { return {}; }

bool Component::WriteProperty(int, const PropertyValue&) { return false; }

void Component::RaiseEvent(int event, std::int32_t first, std::int32_t second) const {
    RaiseLayoutEvent(ref_, event, EventArgs{first, second});
}

Component* Component::FromHandle(HWND hwnd) {
    auto& byHandle = ByHandle();
    auto it = byHandle.find(hwnd);
    return it == byHandle.end() ? nullptr : it->second;
}

void Component::Attach(HWND handle, WindowRef ref) {
    handle_ = handle;
    ref_ = ref;
    ByHandle()[handle] = this;
}

void RegisterComponentKind(const std::string& kind, ComponentFactory factory) {
    Kinds()[kind] = std::move(factory);
}

bool IsComponentKindRegistered(std::string_view kind) { return Kinds().find(kind) != Kinds().end(); }

std::unique_ptr<Component> CreateComponent(const ComponentContext& context) {
    auto it = Kinds().find(context.section.kind);
    if (it == Kinds().end()) return nullptr;
    return it->second(context);
}

}  // namespace tavrel

/*
 * Keeps a name-to-factory map that CreateComponent looks up by the layout section's kind. A
 * component links itself to its child window through a window extra set in Attach; FromHandle
 * reads that extra back, and the destructor removes it.
 */
#include "platform/runtime/components.h"

#include <map>

#include "platform/runtime/forms.h"

namespace tavrel {
namespace {

std::map<std::string, ComponentFactory, std::less<>>& Kinds() {
    // Allocated and never freed, so the map stays usable even during static destruction.
    static auto* kinds = new std::map<std::string, ComponentFactory, std::less<>>;
    return *kinds;
}

// What a component's child window keeps: the component, which its form owns.
struct AttachedComponent {
    Component* component = nullptr;
};

}  // namespace

Component::~Component() {
    const AttachedComponent* attached = FindWindowExtra<AttachedComponent>(handle_);
    // Removes the extra only when it still points at this component, so a window attached to a
    // newer component keeps that link.
    if (attached != nullptr && attached->component == this) RemoveWindowExtra<AttachedComponent>(handle_);
}

PropertyValue Component::ReadProperty(int) { return {}; }

bool Component::WriteProperty(int, const PropertyValue&) { return false; }

void Component::RaiseEvent(int event, std::int32_t first, std::int32_t second) const {
    RaiseLayoutEvent(ref_, event, EventArgs{first, second});
}

Component* Component::FromHandle(HWND hwnd) {
    const AttachedComponent* attached = FindWindowExtra<AttachedComponent>(hwnd);
    return attached == nullptr ? nullptr : attached->component;
}

void Component::Attach(HWND handle, WindowRef ref) {
    handle_ = handle;
    ref_ = ref;
    SetWindowExtra(handle, AttachedComponent{this});
}

void RegisterComponentKind(const std::string& kind, ComponentFactory factory) {
    // A later registration under the same name replaces the earlier factory.
    Kinds()[kind] = std::move(factory);
}

bool IsComponentKindRegistered(std::string_view kind) { return Kinds().find(kind) != Kinds().end(); }

std::unique_ptr<Component> CreateComponent(const ComponentContext& context) {
    // The transparent comparator lets the lookup use the section's kind without building a
    // std::string; an unknown kind gives nullptr.
    auto it = Kinds().find(context.section.kind);
    if (it == Kinds().end()) return nullptr;
    return it->second(context);
}

}  // namespace tavrel

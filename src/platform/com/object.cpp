/*
 * Bridges the run time's object operations to IDispatch. RtObjectCreate goes through
 * CreateObjectByProgId and adopts the reference it returns. Every method or property call goes to
 * Invoke through Call, which answers E_POINTER for an empty reference.
 */
#include "platform/com/object.h"

#include <span>

#include "platform/com/class_table.h"

namespace tavrel {
namespace {

HRESULT Call(const ObjectRef& object, const Text& name, std::initializer_list<Variant> arguments, Variant* result) {
    if (object.IsEmpty()) return E_POINTER;
    // An initializer_list's elements are contiguous, so its begin and size form the span Invoke
    // takes.
    return object.Get()->Invoke(name, std::span<const Variant>(arguments.begin(), arguments.size()), result);
}

}  // namespace

bool RtObjectCreate(ObjectRef& object, const Text& progId) {
    IDispatch* created = nullptr;
    // On failure the function returns before touching object, so the old reference stays held.
    if (FAILED(CreateObjectByProgId(progId, &created)) || created == nullptr) return false;
    // Adopt takes the factory's reference without adding one, and the assignment releases whatever
    // object held before.
    object.object_ = ComPtr<IDispatch>::Adopt(created);
    return true;
}

bool RtObjectCallBoolMethod(const ObjectRef& object, const Text& method, std::initializer_list<Variant> arguments) {
    Variant result;
    if (FAILED(Call(object, method, arguments, &result))) return false;
    double number = 0;
    // A truth value of true converts to -1 and counts as true; an empty result converts to 0 and
    // counts as false.
    return result.ToDouble(&number) && number != 0;
}

void RtObjectCallMethod(const ObjectRef& object, const Text& method, std::initializer_list<Variant> arguments) {
    // The status is discarded on purpose, since this call reports no failure.
    Call(object, method, arguments, nullptr);
}

Variant RtObjectReadProperty(const ObjectRef& object, const Text& property, std::initializer_list<Variant> arguments) {
    Variant result;
    if (FAILED(Call(object, property, arguments, &result))) return Variant();
    return result;
}

// ComPtr's copy adds a reference to the source's object and releases the destination's old one.
void RtObjectCopy(ObjectRef& destination, const ObjectRef& source) { destination = source; }

void RtObjectClear(ObjectRef& object) { object.object_.Reset(); }

}  // namespace tavrel

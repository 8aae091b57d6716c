#pragma once
// COM objects as the run time offers them: an ObjectRef is empty or holds one
// counted reference to an object's dispatch interface; methods and properties
// are called by name with variant arguments.

#include <initializer_list>

#include "platform/com/interfaces.h"
#include "platform/com/variant.h"
#include "platform/text/text.h"

namespace tavrel {

// Copying an ObjectRef adds a reference; destroying or clearing it releases one.
class ObjectRef {
public:
    ObjectRef() = default;

    bool IsEmpty() const { return !object_; }
    IDispatch* Get() const { return object_.Get(); }

private:
    friend bool RtObjectCreate(ObjectRef&, const Text&);
    friend void RtObjectClear(ObjectRef&);
    ComPtr<IDispatch> object_;
};

// Creates the object of the class the ProgID names (see class_table.h). On
// success the reference lets go of what it held and holds the new object: true.
// On any failure (no such class, COM not initialised on this thread) false, and
// the reference is left as it was.
bool RtObjectCreate(ObjectRef& object, const Text& progId);

// Calls the method; its result's truth value (a number is true when not 0). False
// when the object is empty or the call fails.
bool RtObjectCallBoolMethod(const ObjectRef& object, const Text& method, std::initializer_list<Variant> arguments = {});
// Calls the method for its effect: no result, no failure reported.
void RtObjectCallMethod(const ObjectRef& object, const Text& method, std::initializer_list<Variant> arguments = {});
// The property's value (a copy); the empty variant when the call fails.
Variant RtObjectReadProperty(const ObjectRef& object, const Text& property,
                             std::initializer_list<Variant> arguments = {});

// The destination refers to the source's object, with one more reference.
void RtObjectCopy(ObjectRef& destination, const ObjectRef& source);
// Releases the object once and empties the reference; nothing when it is empty.
void RtObjectClear(ObjectRef& object);

}  // namespace tavrel

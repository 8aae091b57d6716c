#pragma once
// The "scripting.Dictionary" object: key and item pairs, driven by name.
//
//   Exists(key)     -> truth value
//   Add(key, item)  fails, changing nothing, when the key is present
//   Item(key)       -> a copy of the item; an absent key is added with the empty
//                      item, and the empty item is the result
//   Remove(key)     fails when the key is absent
//
// Numeric keys compare by numeric value whatever their type (5, 5L and 5.0 are
// one key); the empty key is a key of its own; arrays are no keys. Items are
// kept as copies, in the order they were added.

#include "platform/com/interfaces.h"

namespace tavrel {

HRESULT CreateDictionary(IDispatch** object);

}  // namespace tavrel

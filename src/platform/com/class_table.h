#pragma once
// The classes that can be created by ProgID. ProgIDs compare without regard to
// ASCII case. The production table holds the objects this platform provides;
// tests may stand another table in its place for a scope (class_table_testing.h).

#include <map>
#include <string>
#include <string_view>

#include "platform/com/interfaces.h"

namespace tavrel {

// Makes a new object and hands back its dispatch interface with one reference.
using ObjectFactory = HRESULT (*)(IDispatch** object);

class ClassTable {
public:
    void Register(std::string_view progId, ObjectFactory factory);
    // The factory registered under the ProgID, or null.
    ObjectFactory Find(std::string_view progId) const;

    // The table of the objects this platform provides.
    static ClassTable Production();

private:
    std::map<std::string, ObjectFactory> factories_;  // keyed by lower-cased ProgID
};

// Creates an object of the class the ProgID names, on a thread that has
// initialised COM. S_OK with one reference in *object, or a failure with *object
// null.
HRESULT CreateObjectByProgId(std::string_view progId, IDispatch** object);

}  // namespace tavrel

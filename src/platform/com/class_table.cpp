/*
 * Maps ProgIDs to factory functions and creates objects through whichever table is active.
 * Register and Find both lower-case the name first, so any ASCII casing reaches the same entry.
 * CreateObjectByProgId asks ActiveTable, which returns the table a ScopedClassTableForTesting has
 * installed, or else a production table built once on first use. Each scope saves the pointer it
 * replaces and puts it back when it ends, so scopes nest.
 */
#include "platform/com/class_table.h"

#include <algorithm>

#include "platform/com/class_table_testing.h"
#include "platform/com/dictionary.h"
#include "platform/com/initialization.h"

namespace tavrel {
namespace {

// Only 'A' to 'Z' are folded; other bytes, including non-ASCII ones, pass through unchanged. For
// example, "Scripting.Dictionary" becomes "scripting.dictionary".
std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

// Returns a reference so the testing scope can reassign the pointer; null means no test table is
// installed.
const ClassTable*& TestTable() {
    static const ClassTable* table = nullptr;
    return table;
}

const ClassTable& ActiveTable() {
    // A function-local static, so the production table is built on the first lookup and kept for
    // the rest of the program.
    static const ClassTable production = ClassTable::Production();
    const ClassTable* test = TestTable();
    return test != nullptr ? *test : production;
}

}  // namespace

// Registering a name already present, in any casing, replaces the earlier factory.
void ClassTable::Register(std::string_view progId, ObjectFactory factory) { factories_[LowerAscii(progId)] = factory; }

ObjectFactory ClassTable::Find(std::string_view progId) const {
    auto found = factories_.find(LowerAscii(progId));
    return found != factories_.end() ? found->second : nullptr;
}

ClassTable ClassTable::Production() {
    ClassTable table;
    table.Register("Scripting.Dictionary", CreateDictionary);
    return table;
}

HRESULT CreateObjectByProgId(std::string_view progId, IDispatch** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // Checked after *object is cleared, so this failure, like every other, leaves the out pointer
    // null.
    if (ComInitializationCount() == 0) return CO_E_NOTINITIALIZED;
    ObjectFactory factory = ActiveTable().Find(progId);
    if (factory == nullptr) return CO_E_CLASSSTRING;
    HRESULT hr = factory(object);
    // Clears the out pointer again in case a failing factory wrote to it.
    if (FAILED(hr)) *object = nullptr;
    return hr;
}

// table_ is owned by the scope, so the installed pointer stays valid until the destructor takes it
// down.
ScopedClassTableForTesting::ScopedClassTableForTesting(ClassTable table)
    : previous_(TestTable()), table_(std::move(table)) {
    TestTable() = &table_;
}

// Restores the pointer saved at construction, which relies on scopes ending in the reverse order
// of their creation.
ScopedClassTableForTesting::~ScopedClassTableForTesting() { TestTable() = previous_; }

}  // namespace tavrel

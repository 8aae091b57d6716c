#pragma once
// Tests put a class table of their own in place of the production one.

#include "platform/com/class_table.h"

namespace tavrel {

// Stands table in for the production table until the scope ends (tests only).
class ScopedClassTableForTesting {
public:
    explicit ScopedClassTableForTesting(ClassTable table);
    ~ScopedClassTableForTesting();
    ScopedClassTableForTesting(const ScopedClassTableForTesting&) = delete;
    ScopedClassTableForTesting& operator=(const ScopedClassTableForTesting&) = delete;

private:
    const ClassTable* previous_;
    ClassTable table_;
};

}  // namespace tavrel

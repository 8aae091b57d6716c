#pragma once
// Who answers a failed allocation. By default running out of memory is a fault
// of the run time (platform/runtime/out_of_memory.h). Code that gives a value for
// it instead (an empty buffer, a null block) says so for the time of its
// allocation with this guard; on that thread a failed allocation then throws
// std::bad_alloc to it, as the language does without a new handler.

namespace tavrel {

class AllocationFailureGivesValue {
public:
    AllocationFailureGivesValue();
    ~AllocationFailureGivesValue();
    AllocationFailureGivesValue(const AllocationFailureGivesValue&) = delete;
    AllocationFailureGivesValue& operator=(const AllocationFailureGivesValue&) = delete;

    // Whether a guard lives on the calling thread.
    static bool Active();
};

}  // namespace tavrel

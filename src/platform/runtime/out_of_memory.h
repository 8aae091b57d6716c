#pragma once
// Running out of memory is a fault of the run time: the error box, the exit
// routines dropped, exit code -1, instead of an uncaught std::bad_alloc ending
// the process with an abort. Where code gives a value for a failed allocation it
// says so with AllocationFailureGivesValue (platform/memory/allocation_failure.h).

namespace tavrel {

// Sets the process's new handler and puts a reserve aside that is given back
// before the error box is shown, so that the box itself can be made. The calling
// thread is the user-interface thread; a failure on another thread cannot show
// the box there and ends the process with the English line alone.
void MakeOutOfMemoryAFault();

// What the new handler does when an allocation on this thread fails (tests call it).
void OnAllocationFailure();

}  // namespace tavrel

#pragma once
// The run time's shutdown: the program's exit routines, then the run time's own
// libraries in reverse order of start-up (OLE last), then the end of the process.

#include <functional>

namespace tavrel {

using ExitRoutine = void (*)();

// Adds the routine to the exit routines unless it is there already.
void RtRegisterExitRoutine(ExitRoutine routine);

// Runs the registered exit routines once, in the order of registration, and forgets them.
void RunExitRoutines();
// Forgets the exit routines without running them (after a run-time fault).
void DropExitRoutines();

// A piece of the run time that must be shut down at the end (the display, OLE);
// shutdown runs these in reverse order of registration.
void RegisterLibraryShutdown(std::function<void()> shutdown);
void ShutDownLibraries();

// The run time's shutdown (exit routines, libraries), then the end of the process
// with the exit code. Does not return.
[[noreturn]] void RtExit(int exitCode);

}  // namespace tavrel

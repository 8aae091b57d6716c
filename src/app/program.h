#pragma once
// The program's start and end.

namespace tavrel {

// Called by the run time once it has started; returns 0 after the message loop.
int ProgramMain();
void InitGlobals();
// The start-up routine; its result is not examined. It calls StartupHook.
int StartupRoutine();
void StartupHook();
// The created event of ViewerWindow: the one decision of the start.
void OnViewerCreated();
// The registered exit routine: releases the globals.
void OnProgramExit();

// Binds the handler names the layouts use to the program's routines.
void RegisterEventHandlers();
// Registers the kinds of component the layouts place; before the run time reads
// the layouts, which refuse a kind nobody registered.
void RegisterComponentKinds();

}  // namespace tavrel

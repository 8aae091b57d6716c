#pragma once
// The run time's start, its faults and the process's command line.
//
// main hands the process to RtRunProgram, which calls the program's main routine
// (which begins with RtProgramInit) and, when it returns, shuts the run time down:
// the exit routines in order, the libraries (the display), OLE last.

#include <string>

#include "platform/runtime/command_line.h"
#include "platform/runtime/window_ref.h"

namespace tavrel {

// Remembers the arguments and the current folder, runs programMain, then the shutdown; gives the exit
// code for main to return (programMain's result).
int RtRunProgram(int argc, char** argv, int (*programMain)());

// Prepares the process: OLE on this thread, the run directory as the current
// directory, the display (TAVREL_DISPLAY_DRIVER), the component kinds and the
// stored layouts. No display, or a layout that cannot be read, is a run-time fault.
void RtProgramInit();

// The box a fault is shown in (the kit's error box). The run time draws no box of
// its own: main hands it one before the program starts; until then a fault is only
// written to standard error.
void RtSetFaultBox(void (*showBox)(const Text& shown));

// A fault of the run time itself: the English line on standard error and, when a
// display is up and a fault box was given, the shown message (program text) in
// that box until the user closes it; then the process ends with exit code -1
// without running the exit routines.
[[noreturn]] void RtFault(const Text& shown, const std::string& utf8Line);
// The same with the box's general message.
[[noreturn]] void RtFault(const std::string& utf8Line);

// The process's arguments after the program path, one element each, carried
// without loss as names from the system; a relative one is made absolute against
// the folder the program was started from. The list's old texts are released.
void RtGetCommandLine(ArgumentList& list);

}  // namespace tavrel

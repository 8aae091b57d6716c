/*
 * Keeps two process-wide shutdown lists. Exit routines are kept without duplicates and run once,
 * in the order they were registered. Library shutdown callbacks run newest first. RtExit runs the
 * routines, then the library shutdowns, then flushes every C stream and ends the process with
 * _exit, so no static destructors or atexit handlers run.
 */
#include "platform/runtime/exit.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace tavrel {
namespace {

std::vector<ExitRoutine>& ExitRoutines() {
    static std::vector<ExitRoutine> routines;
    return routines;
}

std::vector<std::function<void()>>& LibraryShutdowns() {
    static std::vector<std::function<void()>> shutdowns;
    return shutdowns;
}

}  // namespace

void RtRegisterExitRoutine(ExitRoutine routine) {
    auto& routines = ExitRoutines();
    if (routine != nullptr && std::find(routines.begin(), routines.end(), routine) == routines.end()) {
        routines.push_back(routine);
    }
}

void RunExitRoutines() {
    // Moving the list out before running it means a routine that registers another one adds to the
    // emptied table, and this loop does not run the new one.
    std::vector<ExitRoutine> routines = std::move(ExitRoutines());
    ExitRoutines().clear();
    for (ExitRoutine routine : routines) routine();
}

void DropExitRoutines() { ExitRoutines().clear(); }

void RegisterLibraryShutdown(std::function<void()> shutdown) { LibraryShutdowns().push_back(std::move(shutdown)); }

void ShutDownLibraries() {
    auto& shutdowns = LibraryShutdowns();
    while (!shutdowns.empty()) {
        // The entry is taken off the list before it is called, so a shutdown that registers
        // another one has the new one run next.
        std::function<void()> shutdown = std::move(shutdowns.back());
        shutdowns.pop_back();
        shutdown();
    }
}

void RtExit(int exitCode) {
    RunExitRoutines();
    ShutDownLibraries();
    std::fflush(nullptr);
    ::_exit(exitCode);
}

}  // namespace tavrel

#include "platform/runtime/program.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/com/initialization.h"
#include "platform/display/driver.h"
#include "platform/files/files.h"
#include "platform/memory/allocator_tuning.h"
#include "platform/runtime/components.h"
#include "platform/runtime/exit.h"
#include "platform/runtime/fault_text.h"
#include "platform/runtime/forms.h"
#include "platform/runtime/message_box.h"
#include "platform/runtime/out_of_memory.h"
#include "platform/text/codepage.h"

namespace tavrel {
namespace {

std::vector<std::string>& ProcessArguments() {
    static std::vector<std::string> arguments;
    return arguments;
}

}  // namespace

int RtRunProgram(int argc, char** argv, int (*programMain)()) {
    ProcessArguments().assign(argv, argv + argc);
    int code = programMain();
    RunExitRoutines();
    ShutDownLibraries();
    std::fflush(nullptr);
    return code;
}

void RtProgramInit() {
    TuneAllocatorForWholeFiles();
    MakeOutOfMemoryAFault();
    // Registered first, so that shutdown undoes it last.
    OleInitialize(nullptr);
    RegisterLibraryShutdown([] { OleUninitialize(); });

    Text runDirectory = RtGetRunDirectory();
    if (!runDirectory.empty() && ::chdir(NativePath(runDirectory).c_str()) != 0) {
        RtFault(fault_text::kRunFolder + runDirectory,
                "The program's folder " + Utf8FromAnsi(runDirectory) + " cannot be made the current folder.");
    }

    std::string error;
    if (!DisplayStarted()) {
        if (!StartDisplay(error)) RtFault(error);
        RegisterLibraryShutdown([] { StopDisplay(); });
    }
    RegisterBuiltInComponentKinds();
    if (!ReadStoredLayouts(error)) RtFault(fault_text::kLayout, error);
}

void RtLoadStartupWindow(WindowRef window) {
    if (!RtLoadWindow(window)) RtFault(fault_text::kStartupWindow, "The start-up window cannot be created.");
}

void RtFault(const std::string& utf8Line) { RtFault(fault_text::kGeneral, utf8Line); }

void RtFault(const Text& shown, const std::string& utf8Line) {
    std::fprintf(stderr, "tavrel: %s\n", utf8Line.c_str());
    std::fflush(stderr);
    if (DisplayStarted() && Display().Interactive()) ShowErrorBox(shown);
    DropExitRoutines();
    ShutDownLibraries();
    std::fflush(nullptr);
    ::_exit(-1);
}

Text RtCommandLineText() {
    const std::vector<std::string>& arguments = ProcessArguments();
    Text programPath = arguments.empty() ? Text() : AnsiFromUtf8(arguments.front());
    std::vector<Text> rest;
    for (std::size_t i = 1; i < arguments.size(); ++i) rest.push_back(AnsiFromUtf8(arguments[i]));
    return JoinCommandLine(programPath, rest);
}

void RtGetCommandLine(ArgumentList& list) {
    ArgumentList split = SplitCommandLine(RtCommandLineText());
    list = std::move(split);
}

void SetProcessArgumentsForTesting(std::vector<std::string> utf8Arguments) {
    ProcessArguments() = std::move(utf8Arguments);
}

}  // namespace tavrel

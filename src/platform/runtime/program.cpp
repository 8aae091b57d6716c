#include "platform/runtime/program.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/com/initialization.h"
#include "platform/display/driver.h"
#include "platform/files/files.h"
#include "platform/memory/allocator_tuning.h"
#include "platform/runtime/components.h"
#include "platform/runtime/exit.h"
#include "platform/runtime/fault_text.h"
#include "platform/runtime/forms.h"
#include "platform/runtime/out_of_memory.h"
#include "platform/runtime/program_testing.h"
#include "platform/text/codepage.h"
#include "platform/win/drop_files.h"

namespace tavrel {
namespace {

using ShowFaultBox = void (*)(const Text&);

// The box RtFault shows its message in, or nullptr for none.
ShowFaultBox& FaultBox() {
    static ShowFaultBox box = nullptr;
    return box;
}

std::vector<std::string>& ProcessArguments() {
    static std::vector<std::string> arguments;
    return arguments;
}

// The current folder when the process started, before RtProgramInit makes the
// program's folder current; empty when it was not recorded.
std::string& StartFolder() {
    static std::string folder;
    return folder;
}

std::string CurrentFolder() {
    std::string folder(PATH_MAX, '\0');
    if (::getcwd(folder.data(), folder.size()) == nullptr) return {};
    folder.resize(std::char_traits<char>::length(folder.c_str()));
    return folder;
}

// An argument as the path it names from the folder the program was started in:
// a relative one is put after that folder ("./" in front dropped, so the title
// reads naturally); an absolute or empty one stays as it is.
std::string FromStartFolder(std::string argument) {
    if (argument.empty() || argument.front() == '/') return argument;
    const std::string folder = StartFolder().empty() ? CurrentFolder() : StartFolder();
    if (folder.empty()) return argument;
    while (argument.starts_with("./")) {
        const std::size_t rest = argument.find_first_not_of('/', 2);
        if (rest == std::string::npos) break;
        argument.erase(0, rest);
    }
    return (folder == "/" ? std::string() : folder) + "/" + argument;
}

}  // namespace

int RtRunProgram(int argc, char** argv, int (*programMain)()) {
    ProcessArguments().assign(argv, argv + argc);
    StartFolder() = CurrentFolder();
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
    if (const std::optional<std::string> native = NativePath(runDirectory);
        !runDirectory.empty() && (!native || ::chdir(native->c_str()) != 0)) {
        RtFault(fault_text::kRunFolder + runDirectory,
                "The program's folder " + Utf8FromAnsi(runDirectory) + " cannot be made the current folder.");
    }

    std::string error;
    if (!DisplayStarted()) {
        if (!StartDisplay(error)) RtFault(error);
        RegisterLibraryShutdown([] { StopDisplay(); });
    }
    InstallDroppedFileMessages();
    if (!ReadStoredLayouts(error)) RtFault(fault_text::kLayout, error);
}

void RtLoadStartupWindow(WindowRef window) {
    if (!RtLoadWindow(window)) RtFault(fault_text::kStartupWindow, "The start-up window cannot be created.");
}

void RtSetFaultBox(void (*showBox)(const Text&)) { FaultBox() = showBox; }

void RtFault(const std::string& utf8Line) { RtFault(fault_text::kGeneral, utf8Line); }

void RtFault(const Text& shown, const std::string& utf8Line) {
    std::fprintf(stderr, "tavrel: %s\n", utf8Line.c_str());
    std::fflush(stderr);
    if (FaultBox() != nullptr && DisplayStarted() && Display().Interactive()) FaultBox()(shown);
    DropExitRoutines();
    ShutDownLibraries();
    std::fflush(nullptr);
    ::_exit(-1);
}

void RtGetCommandLine(ArgumentList& list) {
    // The process receives its arguments split already; each is one argument,
    // carried byte for byte.
    const std::vector<std::string>& arguments = ProcessArguments();
    ArgumentList converted;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        converted.push_back(AnsiFromSystemName(FromStartFolder(arguments[i])));
    }
    list = std::move(converted);
}

void SetProcessArgumentsForTesting(std::vector<std::string> arguments, std::string startFolder) {
    ProcessArguments() = std::move(arguments);
    StartFolder() = std::move(startFolder);
}

}  // namespace tavrel

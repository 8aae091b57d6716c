#include "app/program.h"

#include "app/globals.h"
#include "app/window_refs.h"
#include "batch/batch_window.h"
#include "lockfile/pass_phrase.h"
#include "platform/runtime/exit.h"
#include "platform/runtime/fault_text.h"
#include "platform/runtime/forms.h"
#include "platform/runtime/program.h"
#include "platform/text/codepage.h"
#include "registration/registration.h"
#include "viewer/view_locked_file.h"

namespace tavrel {

ArgumentList Arguments;
std::unique_ptr<FileDropHook> DropHook;

int ProgramMain() {
    RtProgramInit();
    // The pass phrase is a setting beside the executable; without a usable one no
    // file can be locked or unlocked, so the start stops here.
    if (Text problem = PassPhraseProblem(); !problem.empty()) {
        RtFault(fault_text::kSettings + AnsiFromSystemName(SettingsFilePath()), Utf8FromAnsi(problem));
    }
    InitGlobals();
    RtRegisterExitRoutine(OnProgramExit);
    StartupRoutine();
    RtLoadStartupWindow(ViewerWindow);
    RtMessageLoop();
    return 0;
}

void InitGlobals() {
    Arguments = ArgumentList();
    // Making the hook runs its Initialize; without its dictionary it ends the process.
    DropHook = std::make_unique<FileDropHook>();
}

int StartupRoutine() {
    StartupHook();
    return 0;
}

void StartupHook() {}

void OnViewerCreated() {
    RtGetCommandLine(Arguments);
    if (!Arguments.empty()) {
        ViewLockedFile();
        return;
    }
    PrepareDataFolder();
    RtDestroyWindow(ViewerWindow);
    RtLoadWindow(BatchWindow, std::nullopt, false);
}

void OnProgramExit() {
    Arguments.clear();
    Arguments.shrink_to_fit();
    if (DropHook) {
        DropHook->Destroy();
        DropHook.reset();
    }
}

void RegisterEventHandlers() {
    RtRegisterEventHandler("OnViewerCreated", OnViewerCreated);
    RtRegisterEventHandler("OnViewerSizeChanged", OnViewerSizeChanged);
    RtRegisterEventHandler("OnBatchWindowCreated", OnBatchWindowCreated);
    RtRegisterEventHandler("OnModeButtonClick", OnModeButtonClick);
    RtRegisterEventHandler("OnStatusLabelMouseMove", OnStatusLabelMouseMove);
}

}  // namespace tavrel

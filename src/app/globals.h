#pragma once
// The program's two globals: they live from InitGlobals to OnProgramExit.

#include <memory>

#include "batch/file_drop_hook.h"
#include "platform/runtime/command_line.h"

namespace tavrel {

// The command-line arguments after the program's path; filled by OnViewerCreated.
extern ArgumentList Arguments;
// The one drop hook, attached to the batch window when that is created.
extern std::unique_ptr<FileDropHook> DropHook;

}  // namespace tavrel

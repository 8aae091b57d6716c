/*
 * Starts the run time with a routine that sets the fault box and registers component kinds and
 * event handlers before ProgramMain runs.
 */
#include "app/program.h"
#include "platform/kit/message_box.h"
#include "platform/runtime/leak_suppressions.h"
#include "platform/runtime/program.h"

int main(int argc, char** argv) {
    return tavrel::RtRunProgram(argc, argv, [] {
        tavrel::RtSetFaultBox(tavrel::ShowErrorBox);
        tavrel::RegisterComponentKinds();
        tavrel::RegisterEventHandlers();
        return tavrel::ProgramMain();
    });
}

/*
 * Runs the whole program in this process on the headless display, for tests. PlaceWholeProgram
 * makes one folder the home, data, config and executable folder and points the settings at the
 * shipped file. RunWholeProgram is meant to be called after it: it installs the display, with the
 * test's callback as idle handler, and runs the entry point through RtRunProgram after the same
 * setup steps.
 */
#include "platform/files/files_testing.h"
#include "support/whole_program.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>

#include "app/program.h"
#include "platform/display/driver.h"
#include "platform/files/files.h"
#include "platform/kit/message_box.h"
#include "platform/runtime/program.h"

namespace tavrel {

std::string ShippedSettingsPath() {
    // Two folders up from the test data folder, then resources: /src/tests/data gives
    // /src/resources/tavrel.settings.
    return (std::filesystem::path(TAVREL_TEST_DATA_DIR).parent_path().parent_path() / "resources" / "tavrel.settings")
        .string();
}

void PlaceWholeProgram(const std::string& folder) {
    ::setenv("TAVREL_SETTINGS", ShippedSettingsPath().c_str(), 1);
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) ::setenv(variable, folder.c_str(), 1);
    ::unsetenv("TAVREL_REGISTRY_FILE");
    SetExecutablePathForTesting(folder + "/tavrel");
}

int RunWholeProgram(std::vector<std::string> arguments, std::function<void(HeadlessDisplay&)> user) {
    auto display = std::make_unique<HeadlessDisplay>();
    HeadlessDisplay* headless = display.get();
    headless->SetIdleHandler([headless, user = std::move(user)] { user(*headless); });
    InstallDisplayDriver(std::move(display));
    std::vector<char*> argv;
    // The argv pointers point into the by-value arguments, which outlive the call; the trailing
    // null is not counted in argc.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return RtRunProgram(static_cast<int>(arguments.size()), argv.data(), [] {
        RtSetFaultBox(ShowErrorBox);
        RegisterComponentKinds();
        RegisterEventHandlers();
        return ProgramMain();
    });
}

}  // namespace tavrel

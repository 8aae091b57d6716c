#pragma once
// The whole program run as main runs it, on the headless display, for tests that
// run it in a death test's child.

#include <functional>
#include <string>
#include <vector>

#include "platform/display/headless.h"

namespace tavrel {

// The settings file the program ships, in the source tree.
std::string ShippedSettingsPath();

// Makes the folder the process's home and the program's own folder (the program
// stands in it as "tavrel"), with the shipped settings and no registry file given.
void PlaceWholeProgram(const std::string& folder);

// Installs a headless display whose idle handler is the user and runs the program
// with the arguments as main does; gives its exit code.
int RunWholeProgram(std::vector<std::string> arguments, std::function<void(HeadlessDisplay&)> user);

}  // namespace tavrel

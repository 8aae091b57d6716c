#pragma once
// Test hooks of the program's start.

#include <string>
#include <vector>

#include "platform/runtime/program.h"

namespace tavrel {

// Tests stand in other process arguments (native bytes, the program path first)
// and the folder the program was started from (empty: the current folder).
void SetProcessArgumentsForTesting(std::vector<std::string> arguments, std::string startFolder = {});

}  // namespace tavrel

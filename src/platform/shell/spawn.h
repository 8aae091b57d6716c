#pragma once
// Starting other programs: looked up in PATH, given their arguments one by one
// (never through a shell), with standard input and output on /dev/null and none
// of our other file descriptors.

#include <chrono>
#include <string>
#include <vector>

namespace tavrel {

// Runs the program and waits for it, at most for the timeout (then it is
// killed). Its exit status, or -1 when it could not be started or did not end.
int RunProgram(const std::vector<std::string>& arguments, std::chrono::milliseconds timeout);

// Starts the program and returns at once; it is reaped when it ends, so it
// leaves no zombie behind. False when it could not be started.
bool StartProgram(const std::vector<std::string>& arguments);

}  // namespace tavrel

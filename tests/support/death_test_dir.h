#pragma once
// A temporary folder that a death test and its child share. In the "threadsafe"
// style the child is a fresh run of the test program that goes through the test
// body again from the start: a TempDir there would be a second folder, which the
// child (ending without unwinding) never removes, and which the parent never looks
// in. The first object made in a process makes the folder and names it in the
// environment; the child, which inherits the environment, takes that folder and
// leaves it alone.

#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace tavrel {

class DeathTestDir {
public:
    DeathTestDir();
    ~DeathTestDir();
    DeathTestDir(const DeathTestDir&) = delete;
    DeathTestDir& operator=(const DeathTestDir&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::optional<TempDir> owned_;  // only in the process that made the folder
    std::string path_;
};

}  // namespace tavrel

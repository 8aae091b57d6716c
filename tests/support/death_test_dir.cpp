/*
 * Uses the folder named by the environment variable when it is set and non-empty; otherwise it
 * makes a new TempDir and names it there.
 */
#include "support/death_test_dir.h"

#include <cstdlib>

namespace tavrel {
namespace {

constexpr char kVariable[] = "TAVREL_DEATH_TEST_DIR";

}  // namespace

DeathTestDir::DeathTestDir() {
    if (const char* shared = std::getenv(kVariable); shared != nullptr && *shared != '\0') {
        path_ = shared;
        return;
    }
    owned_.emplace();
    path_ = owned_->Path();
    ::setenv(kVariable, path_.c_str(), 1);
}

DeathTestDir::~DeathTestDir() {
    // Only the process that made the folder clears the variable.
    if (owned_) ::unsetenv(kVariable);
}

}  // namespace tavrel

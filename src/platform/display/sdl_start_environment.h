#pragma once
// The environment SDL's video start sees. Two of the things it sets up on X11 are
// of no use to this program and cost time at every start; variables set for the
// start alone leave them out, and are put back afterwards, so that the programs
// tavrel starts (xdg-open) find the environment as it was.

#include <optional>
#include <string>
#include <vector>

namespace tavrel {

// Whether the environment variable is set to something other than nothing.
bool EnvironmentHas(const char* name);

class SdlStartEnvironment {
public:
    SdlStartEnvironment();
    ~SdlStartEnvironment();
    SdlStartEnvironment(const SdlStartEnvironment&) = delete;
    SdlStartEnvironment& operator=(const SdlStartEnvironment&) = delete;

private:
    void Set(const char* name, const std::string& value);

    struct Saved {
        std::string name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved_;
    int emptyComposeTable_ = -1;
};

}  // namespace tavrel

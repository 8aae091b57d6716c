#pragma once
// Points HOME, XDG_DATA_HOME and XDG_CONFIG_HOME at a fresh temporary folder and
// clears the variables that would lead the registry, the desktop folder or the
// desktop tools elsewhere; everything is put back when the object goes.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace tavrel {

class IsolatedHome {
public:
    IsolatedHome();
    ~IsolatedHome();
    IsolatedHome(const IsolatedHome&) = delete;
    IsolatedHome& operator=(const IsolatedHome&) = delete;

    const std::string& Home() const { return dir_.Path(); }
    std::string DataHome() const { return dir_.Path() + "/data"; }
    std::string ConfigHome() const { return dir_.Path() + "/config"; }

    // Sets (or, with nothing, unsets) a variable until the object goes.
    void Set(const std::string& name, const std::optional<std::string>& value);

private:
    TempDir dir_;
    std::map<std::string, std::optional<std::string>> saved_;
};

// Runs a program (no shell) and gives its standard output, or nothing when it
// could not be run.
std::optional<std::string> CaptureOutput(const std::vector<std::string>& arguments);

}  // namespace tavrel

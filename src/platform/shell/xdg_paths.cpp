/*
 * Resolves the home and XDG base folders. Each takes an absolute environment variable first, with
 * trailing slashes stripped. HomeFolder falls back to the password database, and the XDG folders
 * fall back to a fixed suffix under home.
 */
#include "platform/shell/xdg_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace tavrel {
namespace {

// Keeps a lone "/" intact: "/home/u//" becomes "/home/u", while "/" stays "/".
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return {};
    return WithoutTrailingSlashes(value);
}

std::string BelowHome(const char* variable, const char* fallback) {
    std::string path = AbsoluteVariable(variable);
    if (!path.empty()) return path;
    std::string home = HomeFolder();
    if (home.empty()) return {};
    // A home of "/" gives "/.local/share", not "//.local/share".
    return (home == "/" ? std::string() : home) + fallback;
}

}  // namespace

std::string HomeFolder() {
    std::string home = AbsoluteVariable("HOME");
    if (!home.empty()) return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may report no limit (-1), in which case a 16384-byte buffer is used.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || found->pw_dir[0] != '/') {
        return {};
    }
    return WithoutTrailingSlashes(found->pw_dir);
}

std::string XdgDataHome() { return BelowHome("XDG_DATA_HOME", "/.local/share"); }

std::string XdgConfigHome() { return BelowHome("XDG_CONFIG_HOME", "/.config"); }

}  // namespace tavrel

/*
 * Points home and XDG variables at a fresh temporary folder. The first change to each variable
 * records its earlier value or absence, and the destructor restores or unsets it. The file also
 * spawns a program without a shell and collects its standard output through a pipe.
 */
#include "support/isolated_home.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

// The process environment, passed unchanged to the spawned program.
extern char** environ;

namespace tavrel {

IsolatedHome::IsolatedHome() {
    Set("HOME", dir_.Path());
    Set("XDG_DATA_HOME", DataHome());
    Set("XDG_CONFIG_HOME", ConfigHome());
    for (const char* name : {"TAVREL_REGISTRY_FILE", "TAVREL_DESKTOP_DIR", "TAVREL_OPEN_COMMAND", "XDG_CURRENT_DESKTOP",
                             "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"}) {
        Set(name, std::nullopt);
    }
}

IsolatedHome::~IsolatedHome() {
    for (const auto& [name, value] : saved_) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
}

void IsolatedHome::Set(const std::string& name, const std::optional<std::string>& value) {
    // Only the first Set of a name records the old value, so repeated Sets still restore what was
    // there before the object.
    if (!saved_.count(name)) {
        const char* old = std::getenv(name.c_str());
        saved_[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

std::optional<std::string> CaptureOutput(const std::vector<std::string>& arguments) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, standard output becomes the pipe's write end and the read end is closed.
    // Standard error goes to /dev/null.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    // The parent's write end is already closed, so the read loop ends once the child's copy
    // closes. After a failed spawn there is no writer, and the loop ends at once.
    std::string output;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeEnds[0]);
    // A spawn failure is reported only after the pipe has been drained and closed.
    if (rc != 0) return std::nullopt;
    // The child is reaped but its exit status is not checked, so a program that fails still
    // returns whatever it printed.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return output;
}

}  // namespace tavrel

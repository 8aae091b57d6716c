#pragma once
// The user's XDG base folders, as native (UTF-8) paths without a trailing "/".
//
// An XDG variable counts only when it holds an absolute path, as the XDG base
// directory rules say; otherwise the documented default under $HOME is used.
// Each is the empty string when neither the variable nor a home folder is known.

#include <string>

namespace tavrel {

std::string HomeFolder();       // $HOME, else the password database's entry
std::string XdgDataHome();      // $XDG_DATA_HOME, else ~/.local/share
std::string XdgConfigHome();    // $XDG_CONFIG_HOME, else ~/.config

}  // namespace tavrel

#pragma once
// The shell facility: the user's folders and opening a folder for the user.

#include "platform/text/text.h"

namespace tavrel {

inline constexpr int SPECIAL_FOLDER_DESKTOP = 3;

// For SPECIAL_FOLDER_DESKTOP the user's desktop folder, ending with "/", without
// creating it: $TAVREL_DESKTOP_DIR when set, else XDG_DESKTOP_DIR of
// $XDG_CONFIG_HOME/user-dirs.dirs, else $HOME/Desktop. The empty text for any
// other folder, or when no path is known.
Text RtGetSpecialFolder(int folder);

// Opens the folder in the user's file manager: runs xdg-open (or
// $TAVREL_OPEN_COMMAND) with the path as its one argument, never through a
// shell, and returns without waiting. The outcome is not reported.
void RtShellExecute(const Text& folder);

}  // namespace tavrel

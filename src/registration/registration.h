#pragma once
// The data folder beside the executable and the one-time registration of the
// locked-file type with the shell.

#include <cstdint>
#include <optional>

#include "platform/text/text.h"

namespace tavrel {

// Makes sure the data folder exists, then registers the file type unless the
// marker in the data folder says that was done. Called on a start without an
// argument; may show a message box, which the user closes before this returns.
void PrepareDataFolder();

// Creates the folder (one level) when it is not a folder yet; the outcome is not
// looked at.
void EnsureFolder(const Text& path);
// True exactly when PathIsDirectoryA gives FILE_ATTRIBUTE_DIRECTORY.
bool IsFolder(const Text& path);

// Registers "*.tavrel" unless the marker exists, writes the empty marker after a
// success and tells the user the outcome.
void RegisterFileTypeOnce();
// True exactly when PathFileExistsA gives 1; a folder counts.
bool FileExists(const Text& path);

// Registers the pattern's extension under the classes root for the executable
// (default: the running one), with its icon (default: the executable's first)
// and content type (written only when given). 1 when the last registry write
// succeeded, else 0; every write is made even after an earlier one failed.
std::int32_t RegisterFileType(const Text& pattern, const std::optional<Text>& executablePath = std::nullopt,
                              const std::optional<Text>& icon = std::nullopt,
                              const std::optional<Text>& contentType = std::nullopt);

}  // namespace tavrel

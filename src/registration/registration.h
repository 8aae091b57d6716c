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

// The program's texts of the registration, code page 936.
namespace registration_text {
inline const Text kDataFolder = "\\Tavrel";
inline const Text kMarkerFile = "\\Tavrel\\losk.gb";
inline const Text kFilePattern = "*.tavrel";
inline const Text kRegistered = "\xD2\xD1\xB9\xD8\xC1\xAA\xB8\xF1\xCA\xBD\xA3\xBA*.tavrel";  // 已关联格式：*.tavrel
inline const Text kRegistrationFailed = "\xB8\xF1\xCA\xBD\xB9\xD8\xC1\xAA\xCA\xA7\xB0\xDC\xA3\xA1";  // 格式关联失败！
}  // namespace registration_text

}  // namespace tavrel

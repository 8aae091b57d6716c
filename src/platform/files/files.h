#pragma once
// Whole-file reads and writes, folders and the path functions the program uses.
//
// Paths are program texts. Both "\" and "/" separate folders; the operating
// system is handed UTF-8 with "/" (a doubled separator is harmless).

#include <optional>
#include <string>
#include <string_view>

#include "platform/text/text.h"

namespace tavrel {

// The path as the operating system takes it: the bytes before the first zero byte,
// in UTF-8, every "\" turned into "/".
std::string NativePath(const Text& path);

// The whole file; the empty buffer for an empty path, a file that cannot be opened
// or read, a folder, an empty file or one too large for a buffer.
ByteBuffer RtReadFile(const Text& path);
// The same by native path, telling a file that cannot be read (missing, not a
// regular file, too large) from an empty one: nothing for the former.
std::optional<ByteBuffer> ReadNativeRegularFile(const std::string& nativePath);

// Creates or replaces the file with the bytes. The bytes go to a temporary file in
// the same folder, which is then renamed into place, so a failed write (no room,
// no permission) leaves the old file or nothing, never a partial one. True when
// the file now holds the bytes; false for an empty path or any failure. Creates
// no folders.
bool RtWriteFile(const Text& path, const ByteBuffer& bytes);
// The same by native path (an empty one fails as a path without a file name does).
bool WriteNativeFileAtomically(const std::string& nativePath, std::string_view bytes);

// Creates one folder level. False when it exists already or cannot be made.
bool RtCreateFolder(const Text& path);

inline constexpr int FILE_ATTRIBUTE_DIRECTORY = 0x10;
// FILE_ATTRIBUTE_DIRECTORY when the path names a folder, else 0.
int PathIsDirectoryA(const Text& path);
// 1 when a file or folder of that name exists, else 0.
int PathFileExistsA(const Text& path);

// The file-name part: what follows the last separator that is not the path's last
// character (so "a\b\" gives "b\"). Walks two-byte characters whole.
const char* PathFindFileNameA(const char* path);
// The dot that begins the last extension of the last path component, or the
// terminating zero when it has none.
const char* PathFindExtensionA(const char* path);

// The folder of the running executable, without a trailing separator, and the
// executable's file name. Native paths as program text.
Text RtGetRunDirectory();
Text RtGetExecutableName();
// Tests stand the program in another place with this; an empty text restores the
// real executable path.
void SetExecutablePathForTesting(const Text& path);

}  // namespace tavrel

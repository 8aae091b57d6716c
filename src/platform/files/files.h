#pragma once
// Whole-file reads and writes, folders and the path functions the program uses.
//
// Paths are program texts. Both "\" and "/" separate folders; the operating
// system is handed the exact bytes of each name, joined by single "/". A "\" that
// came from the system inside a name is carried as an escape (see codepage.h)
// and is a character of that name, never a separator.

#include <optional>
#include <string>
#include <string_view>

#include "platform/text/text.h"

namespace tavrel {

// The path as the operating system takes it: the bytes before the first zero byte,
// each separator or run of separators one "/", each name between them in its exact
// bytes. Nothing when a name has no exact form (or would hold a "/" or zero byte
// once its escapes are undone), and for a text too long to be any path: such a
// path names no file, and every operation on it fails as for a missing file.
std::optional<std::string> NativePath(const Text& path);

// The whole file; the empty buffer for an empty path, a file that cannot be opened
// or read, a folder, an empty file or one too large for a buffer.
ByteBuffer RtReadFile(const Text& path);
// The same by native path, telling a file that cannot be read (missing, not a
// regular file, too large) from an empty one: nothing for the former.
std::optional<ByteBuffer> ReadNativeRegularFile(const std::string& nativePath);

// Creates or replaces the file with the bytes. The bytes go to a temporary file in
// the same folder, which is then renamed into place, so a failed write (no room,
// no permission) leaves the old file or nothing, never a partial one. Only a
// regular file is replaced, and it keeps its permission bits (and owner where the
// user may give it); a folder, device, pipe or socket at the path, or a file that
// the user cannot write or that has no write permission bit at all, fails the
// write with nothing written, as a direct create would fail. A symbolic link at
// the path is replaced by the new file. True when the file now holds the bytes;
// false for an empty path or any failure. Creates no folders.
bool RtWriteFile(const Text& path, const ByteBuffer& bytes);

// What a write does with a symbolic link at the path it is given.
enum class LinkPolicy {
    // The link itself is replaced: the write never lands outside the path's folder
    // (the program's outputs).
    ReplaceLink,
    // The write goes through the links to the file they lead to, which is replaced
    // beside itself under the same rules, and the links stay (the platform's own
    // files in the user's folders, which the user may keep as links elsewhere).
    WriteThrough,
};

// The same by native path (an empty one fails as a path without a file name does).
bool WriteNativeFileAtomically(const std::string& nativePath, std::string_view bytes, LinkPolicy links);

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

}  // namespace tavrel

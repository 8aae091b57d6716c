#pragma once
// Whole-file access by native (UTF-8, "/"-separated) path, for the platform's
// own files under the XDG folders. Writes are atomic, as RtWriteFile's are.

#include <optional>
#include <string>
#include <string_view>

#include "platform/files/files.h"

namespace tavrel {

// The file's bytes; nothing when it cannot be opened or read or is not a regular file.
std::optional<std::string> ReadNativeFile(const std::string& path);
// Replaces the file through a temporary file and a rename, under RtWriteFile's
// rules; links at the path are treated as links says. False on any failure.
bool WriteNativeFile(const std::string& path, std::string_view bytes, LinkPolicy links);

}  // namespace tavrel

#pragma once
// The file-name routines of the batch road: output names and dropped extensions.

#include "platform/text/text.h"

namespace tavrel {

// The file-name part of path without its last extension (with keepExtension, the
// file-name part whole). The empty text when the file-name part ends with a
// separator ("\" or "/"), looking at its last byte only.
Text GetFileBaseName(const Text& path, bool keepExtension);

// The last extension of path's last component with its dot, or the empty text.
Text GetFileExtension(const Text& path);

// The drop hook's extension: the bytes after the last "." of the whole path
// (folder names included, found character by character); the whole path when it
// has no "."; the empty text when it ends with ".".
Text ExtensionAfterLastDot(const Text& path);

}  // namespace tavrel

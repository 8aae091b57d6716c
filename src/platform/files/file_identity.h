#pragma once
// Whether two paths lead to one file.

#include "platform/text/text.h"

namespace tavrel {

// True when both paths name an existing file or folder and it is the same one (the
// same device and inode, links followed), however differently the paths spell it.
bool IsSameFile(const Text& first, const Text& second);

}  // namespace tavrel

#pragma once
// The work done for one dropped file: lock or unlock it, in the mode that the
// batch window's mode button shows, into an output folder on the desktop.

#include <cstdint>

#include "platform/text/text.h"

namespace tavrel {

// Handles name index (1-based) of a drop of count names. Locked files go to
// <desktop>\tavr\<base name>.tavrel, unlocked ones to <desktop>\<day of the
// month>\<base name>.png; after the name whose index equals count the output
// folder is opened. extension is not read.
//
// Nothing is ever lost: an empty result never replaces an existing file, an
// output never replaces the file it was made from, and the lock output folder is
// never cleared; in those cases nothing is written for the file. Without a desktop
// folder nothing is written or opened.
void ProcessDroppedFile(std::int32_t count, std::int32_t index, const Text& path, const Text& extension);

}  // namespace tavrel

#pragma once
// Test hooks of the dropped-file handles: tests make handles of their own and
// see when one is freed.

#include <optional>
#include <vector>

#include "platform/text/text.h"
#include "platform/win/drop_files.h"

namespace tavrel {

// Tests: a drop handle over the names, in order; a name given as nothing cannot
// be fetched. It lives until DragFinish.
HDROP CreateDropHandleForTesting(std::vector<std::optional<Text>> names);
// Whether the handle is still alive (not finished).
bool IsDropHandleAlive(HANDLE drop);

}  // namespace tavrel

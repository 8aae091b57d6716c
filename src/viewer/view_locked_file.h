#pragma once
// The viewer window: shows the locked file named by the first argument, unlocked
// in memory only, under a title with its path, its height and width in pixels and
// its size in whole megabytes.

#include <cstdint>

#include "platform/text/text.h"

namespace tavrel {

// The created event's viewing road: reads, unlocks, measures, titles and shows the
// file of the first argument. Every failure still writes the title (with zeros)
// and leaves the picture box empty; nothing is reported.
void ViewLockedFile();
// The size-changed event: the picture box takes the window's client size, width first.
void OnViewerSizeChanged();

// The buffer's byte count; 0 for the empty buffer.
std::int32_t GetByteCount(const ByteBuffer& bytes);
// count / 2^20.
double BytesToMegabytes(std::int32_t count);

}  // namespace tavrel

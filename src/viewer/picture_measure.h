#pragma once
// The size of a picture held in memory, as GDI+ measures it. When the bytes, read
// as a text up to their first zero byte, name an existing file or folder, that
// file is measured instead. Each call stands alone: it starts GDI+, loads,
// measures, disposes and shuts GDI+ down. Every failure gives 0.

#include <cstdint>

#include "platform/com/interfaces.h"
#include "platform/text/text.h"

namespace tavrel {

std::int32_t GetPictureHeight(const ByteBuffer& bytes);
std::int32_t GetPictureWidth(const ByteBuffer& bytes);

// The text's UTF-16 code units in code page 936, little-endian, with their
// terminating zero unit; the empty buffer for the empty text.
ByteBuffer TextToWideBytes(const Text& text);

// Drops the caller's reference to the interface.
void ReleaseInterface(IUnknown* object);

}  // namespace tavrel

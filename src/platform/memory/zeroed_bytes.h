#pragma once
// Byte buffers for whole files, which may be hundreds of megabytes.

#include <cstddef>
#include <optional>

#include "platform/text/text.h"

namespace tavrel {

// A buffer of size zero bytes, or nothing when the memory cannot be had. A large
// buffer is backed by huge pages where the system offers them, so that filling it
// takes a few hundred page faults instead of one per 4 KiB.
std::optional<ByteBuffer> AllocateZeroedBytes(std::size_t size);

}  // namespace tavrel

#pragma once
// Byte buffers for whole files, which may be hundreds of megabytes.

#include <cstddef>
#include <optional>

#include "platform/text/text.h"

namespace tavrel {

// A buffer of size zero bytes. A large buffer is backed by huge pages where the
// system offers them, so that filling it takes a few hundred page faults instead of
// one per 4 KiB. Running out of memory is answered as any allocation's is (by
// default a fault of the run time).
ByteBuffer NewZeroedBytes(std::size_t size);
// The same, or nothing when the memory cannot be had.
std::optional<ByteBuffer> AllocateZeroedBytes(std::size_t size);

}  // namespace tavrel

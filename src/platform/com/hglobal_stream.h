#pragma once
// A read stream over a global memory block.

#include "platform/com/interfaces.h"
#include "platform/memory/global_memory.h"

namespace tavrel {

// A stream positioned at the block's start that reads the block's bytes as they
// are at each read. With deleteOnRelease false the block stays the caller's;
// with true the stream frees it when its last reference goes. S_OK and the
// stream with one reference; E_INVALIDARG for a handle that names no block,
// E_POINTER for a null out.
HRESULT CreateStreamOnHGlobal(HGLOBAL block, bool deleteOnRelease, IStream** stream);

}  // namespace tavrel

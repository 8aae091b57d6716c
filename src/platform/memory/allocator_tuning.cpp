#include "platform/memory/allocator_tuning.h"

#include <malloc.h>

namespace tavrel {

void TuneAllocatorForWholeFiles() {
    // Buffers up to 32 MiB (the largest threshold glibc accepts) come from the heap,
    // and up to 64 MiB of freed heap stays with the process. Larger buffers are
    // still mapped and unmapped one by one.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

}  // namespace tavrel

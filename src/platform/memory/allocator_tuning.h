#pragma once

namespace tavrel {

// Lets the C library keep freed memory of file-sized buffers for reuse instead of
// handing every such buffer back to the system and faulting it in again for the
// next file (costly, and a batch drop makes two such buffers per file).
void TuneAllocatorForWholeFiles();

}  // namespace tavrel

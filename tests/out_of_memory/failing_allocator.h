#pragma once
// This test program's own operator new and delete, which can be told to fail. A
// failing allocation behaves as the standard library's does when the system has
// no more memory: it calls the new handler, and throws std::bad_alloc when there
// is none.

#include <cstddef>

namespace tavrel {

// From now on every allocation of at least this many bytes fails (SIZE_MAX: none).
void FailAllocationsFrom(std::size_t bytes);

}  // namespace tavrel

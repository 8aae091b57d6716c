#pragma once
// Test hooks of the registry.

#include <functional>

#include "platform/registry/registry.h"
#include "platform/text/text.h"

namespace tavrel {

// Tests make chosen writes fail as a key that can be neither opened nor created
// would: the function sees every write's root and path and returns true for
// those that fail. An empty function ends this.
void SetRegistryWriteFaultForTesting(std::function<bool(int root, const Text& path)> fails);

}  // namespace tavrel

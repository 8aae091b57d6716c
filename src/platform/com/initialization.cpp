/*
 * Keeps one count of COM initialisations per thread, shared by the Co and Ole calls; object
 * creation checks it.
 */
#include "platform/com/initialization.h"

namespace tavrel {
namespace {

thread_local std::int32_t initializations = 0;

}  // namespace

// Post-increment, so only the call that finds the count at 0 answers S_OK.
HRESULT CoInitialize(void* /*reserved*/) { return initializations++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
    // The guard keeps the count from going below 0.
    if (initializations > 0) --initializations;
}

HRESULT OleInitialize(void* reserved) { return CoInitialize(reserved); }

void OleUninitialize() { CoUninitialize(); }

std::int32_t ComInitializationCount() { return initializations; }

}  // namespace tavrel

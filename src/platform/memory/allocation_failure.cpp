/*
 * Counts live guards per thread, so nested guards keep Active true until the outermost ends.
 */
#include "platform/memory/allocation_failure.h"

namespace tavrel {
namespace {

thread_local int guards = 0;

}  // namespace

AllocationFailureGivesValue::AllocationFailureGivesValue() { ++guards; }
AllocationFailureGivesValue::~AllocationFailureGivesValue() { --guards; }
bool AllocationFailureGivesValue::Active() { return guards > 0; }

}  // namespace tavrel

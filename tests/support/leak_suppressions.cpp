// The test programs take the same leak suppressions as the program.
#include "platform/runtime/leak_suppressions.h"

#include "app/program.h"

namespace tavrel {

int ProgramMain() { return 0; }

}  // namespace tavrel

#pragma once

namespace tavrel {

// The program's start, called by main once the run time is up.
int ProgramMain();

}  // namespace tavrel

#include "app/program.h"

int main() { return tavrel::ProgramMain(); }

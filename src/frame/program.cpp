#include "frame/program.h"

int qln_main(int, char**) { return 0; }

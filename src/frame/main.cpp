/*
 * Hands the command line to qln_main and exits with its result.
 */
#include "frame/program.h"

int main(int argc, char** argv) { return qln_main(argc, argv); }

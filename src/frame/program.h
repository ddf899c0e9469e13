// The program: start-up, the main menu tree and the orderly shut-down.
#pragma once

// Runs QLN with the command-line arguments; returns the process exit code.
int qln_main(int argc, char** argv);

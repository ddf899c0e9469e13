// The program: start-up, the main menu tree and the orderly shut-down.
#pragma once

#include <string>
#include <vector>

class Host;

// Runs QLN with the command-line arguments (argv[0] first) on the given host; returns the
// process exit code.
int qln_run(const std::vector<std::string>& args, Host& host);

// Chooses the host (the terminal, or the headless backend when QLN_BACKEND=headless), handles
// --help and --version, and runs QLN.
int qln_main(int argc, char** argv);

// include-layers SRC: prints every upward include and include cycle of the tree under SRC, each
// naming its file and line; exits 1 when there is any.
#include <cstdio>

#include "include_layers.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: include-layers SRC\n");
    return 2;
  }
  std::vector<std::string> problems = include_layers::check(argv[1]);
  for (const std::string& p : problems) std::printf("%s\n", p.c_str());
  if (!problems.empty()) {
    std::printf("%zu layering problem(s); the table is in README.md, Development\n",
                problems.size());
    return 1;
  }
  return 0;
}

// qln-check DIR: checks the family links of the data set in DIR and lists every broken
// invariant. Exit status 0 for a sound data set, 1 when problems were found, 2 for a usage error.
#include <cstdio>
#include <string>

#include "store/data_check.h"

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]) == "--help") {
    std::fprintf(stderr, "Usage: qln-check DIR\n");
    return 2;
  }
  DataCheckReport report = data_check(argv[1]);
  for (const std::string& line : report.problems) std::printf("%s\n", line.c_str());
  if (report.sound()) {
    std::printf("sound: %d individuals, %d marriages\n", report.individuals, report.marriages);
    return 0;
  }
  std::printf("%zu problem(s)\n", report.problems.size());
  return 1;
}

// qln-check DIR: checks the data set in DIR and lists every broken invariant. Exit status 0 for
// a sound and complete data set, 1 when problems were found, 2 when the set cannot be checked
// (a file that is a directory, cannot be read or is too large; a usage error).
#include <cstdio>
#include <string>

#include "notes/notes_check.h"
#include "store/data_check.h"

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]) == "--help") {
    std::fprintf(stderr, "Usage: qln-check DIR\n");
    return 2;
  }
  try {
    data_check_add_part(&notes_check_part);
    const DataCheckReport report = data_check(argv[1]);
    for (const std::string& line : report.problems) std::printf("%s\n", line.c_str());
    for (const std::string& line : report.notes) std::printf("note: %s\n", line.c_str());
    if (report.sound()) {
      std::printf("sound: %d individuals, %d marriages, %d names\n", report.individuals,
                  report.marriages, report.names);
      return 0;
    }
    if (report.cannot_check) {
      std::printf("cannot check\n");
      return 2;
    }
    std::printf("%zu problem(s)\n", report.problems.size());
    return 1;
  } catch (...) {
    std::printf("cannot check\n");
    return 2;
  }
}

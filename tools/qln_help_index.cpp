// qln-help-index DIR: builds the index of the help text DIR/frhelp (DIR/frhelp.NDX) the way QLN
// does at start when the text is newer than its index, so a program directory can be shipped
// with an index that is up to date. Exit status 0 when the index is there and fits the text.
#include <cstdio>
#include <string>

#include "base/config_block.h"
#include "console/help.h"

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]) == "--help") {
    std::fprintf(stderr, "Usage: qln-help-index DIR\n");
    return 2;
  }
  std::string dir = argv[1];
  if (dir.empty() || dir.back() != '/') dir += '/';
  if (dir.size() >= cfg::kProgramPath.size) {
    std::fprintf(stderr, "qln-help-index: directory name too long\n");
    return 2;
  }
  config().set_text(cfg::kProgramPath, dir);
  help_open("frhelp");
  if (!help_has_topic(0)) {
    std::fprintf(stderr, "qln-help-index: no help text in %s\n", dir.c_str());
    return 1;
  }
  return 0;
}

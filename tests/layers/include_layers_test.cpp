/*
 * Checks the include-layer checker against small source trees written to disk. Each case gives a
 * set of files and the exact problem lines expected for them. A temporary folder is filled from
 * the case, include_layers::check reads it, and the folder is deleted again before the next case
 * starts.
 */
#include "include_layers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A throw-away src/ tree: each file given as its path and its lines.
class Tree {
 public:
  explicit Tree(const std::vector<std::pair<std::string, std::string>>& files) {
    // The object's address keeps the folders of two trees alive at once in this process apart.
    root_ = fs::temp_directory_path() /
            ("qln_layers_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    // A run that ended before its destructor may have left files here, which would be checked
    // along with the new ones.
    fs::remove_all(root_);
    for (const auto& [path, text] : files) {
      // An ofstream creates the file but not its folders, so store/ must exist before
      // store/records.cpp is opened.
      fs::create_directories((root_ / path).parent_path());
      std::ofstream(root_ / path) << text;
    }
  }
  ~Tree() { fs::remove_all(root_); }
  // The root plays the part of src/ itself: a file stored as store/s.cpp is reported as
  // src/store/s.cpp.
  std::vector<std::string> problems() const { return include_layers::check(root_); }

 private:
  fs::path root_;
};

TEST(IncludeLayers, NamesEveryUpwardIncludeAndCycleByFileAndLine) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    // Compared as a whole vector, so wording, order and number of lines must all match; empty
    // means the tree passes.
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"downward and sideways includes pass",
       {{"base/bytes.h", "#pragma once\n"},
        {"store/records.h", "#include \"base/bytes.h\"\n#include <vector>\n"},
        {"store/records.cpp", "#include \"store/records.h\"\n"},
        {"console/menu.h", "#include \"store/records.h\"\n"},
        {"store/title_screens.cpp", "#include \"console/menu.h\"\n"},
        {"lists/a.cpp", "#include \"maintain/b.h\"\n"},
        {"maintain/b.h", "#include \"print/p.h\"\n"},
        {"print/p.h", "#include \"console/menu.h\"\n"},
        {"store/records_test.cpp", "#include \"testing/x.h\"\n"},
        {"testing/x.h", "#include \"frame/f.h\"\n"},
        {"frame/f.h", "#include \"lists/a.h\"\n"},
        {"lists/a.h", "\n"}},
       {}},
      {"an upward include names the file and line",
       {{"store/records.cpp", "#include <string>\n\n#include \"console/menu.h\"\n"},
        {"console/menu.h", "\n"}},
       {"src/store/records.cpp:3: upward include of console/menu.h (console) from the store "
        "layer"}},
      {"an include named beside the file counts too",
       {{"store/records.cpp", "#include \"../console/menu.h\"\n"}, {"console/menu.h", "\n"}},
       {"src/store/records.cpp:1: upward include of console/menu.h (console) from the store "
        "layer"}},
      {"a data module may not include a screen module of its own folder",
       {{"store/create_data.cpp", "#include \"store/create_data_screen.h\"\n"},
        {"store/create_data_screen.h", "\n"}},
       {"src/store/create_data.cpp:1: upward include of store/create_data_screen.h (screen "
        "(console)) from the store layer"}},
      {"a module of no layer",
       {{"gadgets/g.h", "\n"}, {"store/s.cpp", "#include \"gadgets/g.h\"\n"}},
       {"src/gadgets/g.h:1: folder has no layer in the table",
        "src/store/s.cpp:1: gadgets/g.h is in a folder with no layer in the table"}},
      {"a cycle of headers across features",
       {{"lists/a.h", "#include \"maintain/b.h\"\n"},
        {"lists/a.cpp", "#include \"lists/a.h\"\n"},
        {"maintain/b.h", "\n#include \"maintain/c.h\"\n"},
        {"maintain/c.h", "#include \"lists/a.h\"\n"}},
       {"src/lists/a.h:1: include cycle: src/lists/a.h:1 includes maintain/b.h; "
        "src/maintain/b.h:2 includes maintain/c.h; src/maintain/c.h:1 includes lists/a.h"}},
  };
  for (const Case& c : cases) {
    // All cases share one assertion, so this names the failing one.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Tree(c.files).problems(), c.expected);
  }
}

}  // namespace

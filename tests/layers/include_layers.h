// The layering of src/ as a check: every file belongs to the layer of its folder, except that a
// `*_screen` or `*_screens` module in a folder below the console belongs to the screen layer (the
// console's). A file may include files of its own layer or below, never above, and the graph of
// includes between files has no cycle. The table is the one in the README's development section.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace include_layers {

struct Layer {
  const char* name;
  std::vector<std::string> folders;
};

// Lowest first.
inline const std::vector<Layer>& layers() {
  static const std::vector<Layer> table = {
      {"platform", {"platform"}},
      {"base", {"base"}},
      {"values", {"values"}},
      {"store", {"store"}},
      {"console", {"console"}},
      {"print", {"print"}},
      {"features",
       {"maintain", "pedigree", "notes", "charts", "lists", "focus", "fun", "exchange"}},
      {"frame", {"frame"}},
      {"sample", {"sample"}},
      {"testing", {"testing"}},
  };
  return table;
}

inline std::optional<int> folder_rank(const std::string& folder) {
  const auto& table = layers();
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto& f = table[i].folders;
    if (std::find(f.begin(), f.end(), folder) != f.end()) return static_cast<int>(i);
  }
  return std::nullopt;
}

inline int console_rank() { return *folder_rank("console"); }

inline bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A module's name: its path under src/ without the extension ("store/records").
struct ModuleRank {
  int rank = 0;
  bool screen = false;
};

inline std::optional<ModuleRank> module_rank(const std::string& module) {
  std::size_t slash = module.find('/');
  if (slash == std::string::npos) return std::nullopt;
  std::optional<int> rank = folder_rank(module.substr(0, slash));
  if (!rank) return std::nullopt;
  ModuleRank r{*rank, false};
  if (ends_with(module, "_screen") || ends_with(module, "_screens")) {
    r.screen = true;
    r.rank = std::max(r.rank, console_rank());
  }
  return r;
}

inline std::string layer_name(const ModuleRank& r) {
  std::string name = layers()[static_cast<std::size_t>(r.rank)].name;
  return r.screen && r.rank == console_rank() ? "screen (console)" : name;
}

struct Include {
  std::string file;  // path under src/ of the including file
  int line = 0;
  std::string target;  // path under src/ of the included file
};

// Every problem as "src/FILE:LINE: text", sorted.
inline std::vector<std::string> check(const std::filesystem::path& src) {
  namespace fs = std::filesystem;
  std::vector<std::string> problems;
  std::map<std::string, std::vector<Include>> edges;  // file -> its includes
  std::set<std::string> nodes;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& path : files) {
    std::string rel = fs::relative(path, src).generic_string();
    // Tests stand above everything and nothing includes them.
    if (ends_with(rel, "_test.cpp")) continue;
    std::string module = rel.substr(0, rel.rfind('.'));
    nodes.insert(rel);
    std::optional<ModuleRank> from = module_rank(module);
    if (!from) {
      problems.push_back("src/" + rel + ":1: folder has no layer in the table");
      continue;
    }
    std::ifstream in(path);
    std::string text;
    int line_number = 0;
    while (std::getline(in, text)) {
      ++line_number;
      std::size_t at = text.find_first_not_of(" \t");
      if (at == std::string::npos || text.compare(at, 8, "#include") != 0) continue;
      std::size_t open = text.find('"', at);
      if (open == std::string::npos) continue;
      std::size_t close = text.find('"', open + 1);
      if (close == std::string::npos) continue;
      std::string target_file = text.substr(open + 1, close - open - 1);
      // Named from src/, or beside the including file.
      if (!fs::exists(src / target_file)) {
        const fs::path beside = path.parent_path() / target_file;
        if (!fs::exists(beside)) continue;  // not one of ours
        target_file = fs::relative(beside, src).lexically_normal().generic_string();
      }
      std::string target = target_file.substr(0, target_file.rfind('.'));  // its module
      std::string where = "src/" + rel + ":" + std::to_string(line_number) + ": ";
      std::optional<ModuleRank> to = module_rank(target);
      if (!to) {
        problems.push_back(where + target_file + " is in a folder with no layer in the table");
        continue;
      }
      if (to->rank > from->rank) {
        problems.push_back(where + "upward include of " + target_file + " (" + layer_name(*to) +
                           ") from the " + layer_name(*from) + " layer");
      }
      edges[rel].push_back({rel, line_number, target_file});
    }
  }
  // Cycles: a depth-first walk over the files; each back edge closes one cycle, reported
  // through the includes that make it.
  std::map<std::string, int> state;  // 0 new, 1 on the path, 2 done
  std::vector<const Include*> path;
  std::set<std::string> reported;
  std::function<void(const std::string&)> visit = [&](const std::string& file) {
    state[file] = 1;
    for (const Include& inc : edges[file]) {
      if (!nodes.count(inc.target)) continue;
      int s = state[inc.target];
      if (s == 0) {
        path.push_back(&inc);
        visit(inc.target);
        path.pop_back();
      } else if (s == 1) {
        std::vector<const Include*> cycle;
        std::size_t i = path.size();
        while (i > 0 && path[i - 1]->target != inc.target) --i;
        // path[i..] leads from inc.target round to `file`; inc closes it.
        std::string text;
        std::string key;
        for (std::size_t k = i; k < path.size(); ++k) cycle.push_back(path[k]);
        cycle.push_back(&inc);
        std::vector<std::string> names;
        for (const Include* c : cycle) names.push_back(c->target);
        std::sort(names.begin(), names.end());
        for (const auto& n : names) key += n + " ";
        if (!reported.insert(key).second) continue;
        for (const Include* c : cycle) {
          text +=
              "src/" + c->file + ":" + std::to_string(c->line) + " includes " + c->target + "; ";
        }
        problems.push_back("src/" + cycle.front()->file + ":" +
                           std::to_string(cycle.front()->line) +
                           ": include cycle: " + text.substr(0, text.size() - 2));
      }
    }
    state[file] = 2;
  };
  for (const std::string& m : nodes) {
    if (state[m] == 0) visit(m);
  }
  std::sort(problems.begin(), problems.end());
  return problems;
}

}  // namespace include_layers

/*
 * Prepares a throwaway data set for a benchmark and times the system sort as a yardstick. Each
 * set's directory joins one process-wide list, which a single exit handler walks to delete them.
 * The order of set-up matters: the host is installed before the console opens, and the data
 * directory is chosen before people are generated.
 */
#include "bench_data_set.h"

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>

#include <cstdlib>
#include <filesystem>

#include "console/field_format.h"
#include "console/field_types.h"
#include "console/menu.h"
#include "console/screen.h"
#include "print/print_destination.h"
#include "sample/sample_data.h"
#include "store/name_dictionary_screen.h"
#include "store/record_file.h"
#include "store/records.h"
#include "store/title_file.h"

namespace {

std::vector<std::string>* g_dirs = nullptr;  // never freed: the exit handler still needs them

void silent(std::string_view) {}

}  // namespace

std::string bench_data_set(HeadlessHost& host, const BenchDataSet& set) {
  std::string templ =
      (std::filesystem::temp_directory_path() / (std::string(set.tag) + "-XXXXXX")).string();
  // mkdtemp replaces the six X's in place, so templ holds the real directory name from here on.
  if (mkdtemp(templ.data()) == nullptr) std::abort();
  if (g_dirs == nullptr) {
    g_dirs = new std::vector<std::string>();
    std::atexit([] {
      for (const std::string& d : *g_dirs) std::filesystem::remove_all(d);
    });
  }
  const std::string dir = templ + "/";
  g_dirs->push_back(dir);
  // The printer is a file in the scratch directory: nothing is ever spooled.
  const std::string printer = dir + "printer";
  ::setenv("QLN_PRINTER", printer.c_str(), 1);
  ::setenv("QLN_TODAY", "2026-01-02", 1);
  host_set(&host);
  if (set.feeder) {
    host.set_feeder(set.feeder);
  } else {
    host.set_feeder([](HeadlessHost&, const ScreenBuffer&) { return false; });
  }
  msg_set(22, attr_bold);
  scr_open();
  forms_register_builtin_types();
  name_register_field_types();
  field_format_register_types();
  line_chars_load();
  uinit(kRecordSlots);
  ufile_set_message_sink(&silent);
  usetdir(dir);
  SampleSummary summary;
  if (!sample_data_generate({.people = set.people, .seed = set.seed}, &summary)) std::abort();
  start_numbers_load();
  pr_startup();
  return dir;
}

double bench_sort_command_seconds(const std::string& keys, const std::string& sorted) {
  std::vector<std::string> args = {"/usr/bin/sort", "-f", "-o", sorted, keys};
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must not change or go away before the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string locale = "LC_ALL=C";
  // The child sees only this variable, so the caller's own locale cannot alter the sort order.
  char* envp[] = {locale.data(), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp) != 0) return -1;
  int status = 0;
  // Death by a signal or a non-zero exit status gives -1, so callers test for a negative result
  // before using it in a ratio.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return -1;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// qln-sample: writes a sample data set of a realistic family tree.
//
//   qln-sample DIR --people N [--seed S] [--start-rin R] [--start-mrin M]
//
// DIR is created when missing; a data set already there is replaced. The same seed gives the
// same files. Prints one line: how many people and marriages were written.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/file.h"
#include "sample/sample_data.h"
#include "store/record_file.h"
#include "store/records.h"

namespace {

constexpr const char* kUsage =
    "usage: qln-sample DIR --people N [--seed S] [--start-rin R] [--start-mrin M]\n";

// A whole decimal number of at most 20 digits; false for anything else.
bool parse_number(std::string_view text, std::uint64_t* out) {
  if (text.empty() || text.size() > 20) return false;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  *out = value;
  return true;
}

int fail(const std::string& why) {
  std::fprintf(stderr, "qln-sample: %s\n", why.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  SampleOptions options;
  bool have_people = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--people" || arg == "--seed" || arg == "--start-rin" || arg == "--start-mrin") {
      std::uint64_t value = 0;
      if (i + 1 >= argc || !parse_number(argv[i + 1], &value)) {
        return fail(std::string(arg) + " needs a whole number\n" + kUsage);
      }
      ++i;
      if (arg == "--seed") {
        options.seed = value;
        continue;
      }
      std::uint32_t small = value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value);
      if (arg == "--people") {
        options.people = small;
        have_people = true;
      } else if (arg == "--start-rin") {
        options.start_rin = small;
      } else {
        options.start_mrin = small;
      }
    } else if (!arg.empty() && arg[0] != '-' && dir.empty()) {
      dir = arg;
    } else {
      return fail("unexpected argument: " + std::string(arg) + "\n" + kUsage);
    }
  }
  if (dir.empty() || !have_people) return fail(std::string("missing arguments\n") + kUsage);
  if (std::string why = sample_check_options(options); !why.empty()) return fail(why);

  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return fail("cannot create " + dir + ": " + ec.message());
  // The path is used as a directory prefix as it stands: no drive letters, no backslashes.
  std::string prefix = std::filesystem::absolute(dir, ec).string();
  if (ec) return fail("cannot find " + dir + ": " + ec.message());
  if (prefix.back() != '/') prefix += '/';

  // A QLN working on this directory keeps it locked: its data is not pulled away under it.
  if (file_lock_directory(prefix) == DirLock::kBusy) return fail(file_lock_busy_text(dir));
  usetdir(prefix);
  SampleSummary summary;
  bool ok = sample_data_generate(options, &summary);
  ucloseall();
  file_unlock_directory();
  if (!ok) return 1;
  std::printf("%u people, %u marriages written to %s\n", summary.people, summary.marriages,
              dir.c_str());
  return 0;
}

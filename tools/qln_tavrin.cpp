// qln-tavrin: a data set written out as a TAVRIN interchange file, and a TAVRIN file read in as
// a new data set.
//
//   qln-tavrin export DATADIR FILE.tvr [--from RIN] [--to RIN] [--force]
//   qln-tavrin import FILE.tvr DATADIR
//
// Export refuses a data set the checker finds damaged unless --force is given. Import makes a
// new data set: DATADIR must be missing or empty, and nothing is left there unless the whole
// file was taken. Both print a summary; import also prints a line for every record or link it
// could not take. The exit status is 0 on success, 1 on failure, 2 for wrong arguments.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "exchange/tavrin_export.h"
#include "exchange/tavrin_import.h"
#include "platform/file.h"
#include "store/record_file.h"

namespace {

constexpr const char* kUsage =
    "usage: qln-tavrin export DATADIR FILE.tvr [--from RIN] [--to RIN] [--force]\n"
    "       qln-tavrin import FILE.tvr DATADIR\n";

int usage(const std::string& why) {
  std::fprintf(stderr, "qln-tavrin: %s\n%s", why.c_str(), kUsage);
  return 2;
}

bool parse_rin(std::string_view text, std::uint32_t* out) {
  if (text.empty() || text.size() > 5) return false;
  std::uint32_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<std::uint32_t>(c - '0');
  }
  *out = n;
  return n != 0;
}

std::string prefix_of(const std::string& dir) {
  std::error_code ec;
  std::string p = std::filesystem::absolute(dir, ec).string();
  if (p.empty() || p.back() != '/') p += '/';
  return p;
}

int run_export(const std::vector<std::string>& args) {
  if (args.size() < 2) return usage("export needs DATADIR and FILE.tvr");
  TavrinExportOptions options;
  for (std::size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--force") {
      options.force = true;
    } else if ((args[i] == "--from" || args[i] == "--to") && i + 1 < args.size()) {
      std::uint32_t* rin = args[i] == "--from" ? &options.from_rin : &options.to_rin;
      if (!parse_rin(args[++i], rin)) return usage(args[i - 1] + " needs a RIN (1-99999)");
    } else {
      return usage("unexpected argument: " + args[i]);
    }
  }
  const std::string dir = prefix_of(args[0]);
  if (!std::filesystem::is_directory(dir)) return usage(args[0] + " is not a directory");
  // A QLN working on the data keeps it locked: its changes are not read half made.
  if (file_lock_directory(dir) == DirLock::kBusy) {
    std::fprintf(stderr, "qln-tavrin: %s\n", file_lock_busy_text(dir).c_str());
    return 1;
  }
  std::string text;
  TavrinExportSummary summary;
  std::vector<std::string> problems;
  const bool ok = tavrin_export(dir, options, &text, &summary, &problems);
  ucloseall();
  file_unlock_directory();
  if (!ok) {
    for (const std::string& p : problems) std::fprintf(stderr, "qln-tavrin: %s\n", p.c_str());
    return 1;
  }
  // Written beside the file and renamed over it: a failed write leaves any old file whole.
  const std::string file = args[1];
  const std::string temporary = file + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(temporary, ec);
      std::fprintf(stderr, "qln-tavrin: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, file, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    std::fprintf(stderr, "qln-tavrin: cannot write %s\n", file.c_str());
    return 1;
  }
  std::printf("%u individuals, %u families, %u notes written to %s\n", summary.people,
              summary.families, summary.notes, file.c_str());
  return 0;
}

int run_import(const std::vector<std::string>& args) {
  if (args.size() != 2) return usage("import needs FILE.tvr and DATADIR");
  std::ifstream in(args[0], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "qln-tavrin: cannot read %s\n", args[0].c_str());
    return 1;
  }
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  TavrinImportSummary summary;
  const bool ok = tavrin_import(bytes, args[1], &summary);
  for (const std::string& m : summary.messages) std::fprintf(stderr, "%s\n", m.c_str());
  if (!ok) {
    std::fprintf(stderr, "qln-tavrin: nothing imported\n");
    return 1;
  }
  std::printf(
      "%u individuals, %u families, %u notes imported into %s; %u tags skipped, %u dates "
      "changed, %u characters replaced, %u texts cut\n",
      summary.people, summary.families, summary.notes, args[1].c_str(), summary.skipped_tags,
      summary.changed_dates, summary.replaced_characters, summary.cut_texts);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage("missing command");
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  uinit(kRecordSlots);
  if (command == "export") return run_export(args);
  if (command == "import") return run_import(args);
  return usage("unknown command: " + command);
}

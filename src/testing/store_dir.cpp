/*
 * Gives each test a record store in its own scratch directory: SetUp points the store there and
 * captures its messages, and TearDown closes the files before deleting the directory.
 */
#include "testing/store_dir.h"

#include <filesystem>

#include "platform/file.h"
#include "store/journal.h"
#include "store/record_file.h"
#include "store/records.h"
#include "testing/test_support.h"

namespace {
void collect(std::string_view line) { store_test_messages().emplace_back(line); }
}  // namespace

std::vector<std::string>& store_test_messages() {
  // Lives as long as the program and is shared by its tests, so SetUp empties it.
  static std::vector<std::string> messages;
  return messages;
}

void StoreDirTest::SetUp() {
  dir_ = test_make_temp_dir() + "/";
  file_faults_clear();
  uinit(kRecordSlots);
  usetdir(dir_);
  ufile_set_message_sink(&collect);
  store_test_messages().clear();
  // A kill loses nothing the kernel holds: the tests need no syncs to the disk.
  journal_set_durable(false);
}

void StoreDirTest::TearDown() {
  data_close_all();
  ucloseall();
  file_faults_clear();
  ufile_set_message_sink(nullptr);
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::string StoreDirTest::contents(const std::string& name) const {
  return test_file_bytes(dir_ + name);
}

std::string test_record_header(int count, int free_head, int area) {
  std::string h(static_cast<std::size_t>(area), ' ');
  std::string c = std::to_string(count), f = std::to_string(free_head);
  // Count 12 with free_head 0 puts "12" in bytes 1-2 and "0" in byte 11; an area below 11 makes
  // the second replace throw.
  h.replace(1, c.size(), c);
  h.replace(11, f.size(), f);
  return h;
}

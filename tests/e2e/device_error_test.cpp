// Device errors during a session: the prompt, Retry and Abort at start-up and later.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/file.h"
#include "store/records.h"
#include "testing/program_session.h"
#include "testing/test_support.h"

namespace {

// A fresh data set in a directory of its own; the current directory becomes it.
std::string data_set_dir() {
  std::string dir = test_make_temp_dir();
  EXPECT_EQ(chdir(dir.c_str()), 0);
  EXPECT_TRUE(data_files_create());
  data_close_all();
  return dir;
}

bool rang_reminder(const ProgramSession& s) {
  std::vector<std::string> log = s.log();
  return std::find(log.begin(), log.end(), "TONE 1300 1") != log.end();
}

const std::string kReadFault = "Read fault while reading on drive ";

}  // namespace

TEST(DeviceError, RetryAtStartUpRepeatsTheRead) {
  std::string dir = data_set_dir();
  // The title record is read when the data disk is first used.
  file_fault_inject("reptitl2.dat", FileOp::kRead, 1, EIO);
  ProgramSession s({"qln"}, dir);
  s.keys("ENTER");
  EXPECT_EQ(s.row(22).substr(0, kReadFault.size()), kReadFault);
  EXPECT_NE(s.row(22).find(".  Abort or Retry?"), std::string::npos);
  s.keys("\"r\"");
  EXPECT_NE(s.screen().find("MAIN MENU"), std::string::npos);
  EXPECT_EQ(s.row(22), "");
}

TEST(DeviceError, AbortAtStartUpEndsWithoutTheReminder) {
  std::string dir = data_set_dir();
  file_fault_inject("reptitl2.dat", FileOp::kRead, 1, EIO);
  ProgramSession s({"qln"}, dir);
  s.keys("ENTER \"a\"");
  EXPECT_TRUE(s.ended());
  EXPECT_EQ(s.exit_code(), 0);
  EXPECT_FALSE(rang_reminder(s));
}

TEST(DeviceError, AbortLaterEndsWithTheReminder) {
  std::string dir = data_set_dir();
  ProgramSession s({"qln"}, dir);
  s.keys("ENTER");
  // Creating the data files again writes indiv2.dat first.
  file_fault_inject("indiv2.dat", FileOp::kWrite, 1, EIO);
  s.keys("\"8\" \"1\" \"y\"");
  EXPECT_NE(s.row(22).find("Write fault while writing on drive "), std::string::npos);
  s.keys("\"a\"");
  EXPECT_NE(s.screen().find("BACKUP REMINDER!"), std::string::npos);
  s.keys("ENTER");
  EXPECT_TRUE(s.ended());
  EXPECT_EQ(s.exit_code(), 0);
}

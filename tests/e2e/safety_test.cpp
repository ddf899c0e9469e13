// The data is safe however a session ends: reservations given back at the end of input and at
// an Abort, an Abort in the middle of a deletion undone, a damaged header or a data set that
// cannot be written opened read-only, a second writer never let in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file.h"
#include "sample/sample_data.h"
#include "store/data_check.h"
#include "store/data_set.h"
#include "store/record_file.h"
#include "store/records.h"
#include "testing/family_builder.h"
#include "testing/program_session.h"
#include "testing/test_support.h"

namespace {

std::string quoted(int n) { return "\"" + std::to_string(n) + "\""; }

bool has(const std::string& screen, const std::string& text) {
  return screen.find(text) != std::string::npos;
}

class SafetySession : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test_make_temp_dir() + "/";
    uinit(kRecordSlots);
    usetdir(dir_);
    SampleSummary summary;
    ASSERT_TRUE(sample_data_generate({.people = 60, .seed = 5}, &summary));
    close_files();
  }
  void close_files() {
    data_close_all();
    ucloseall();
  }
  std::string problems() {
    close_files();
    DataCheckReport r = data_check(dir_);
    std::string out = r.unreadable ? "unreadable\n" : "";
    for (const std::string& p : r.problems) out += p + "\n";
    return out;
  }
  std::string files() {
    return test_file_bytes(dir_ + "indiv2.dat") + "|" + test_file_bytes(dir_ + "marr2.dat") + "|" +
           test_file_bytes(dir_ + "name2.dat");
  }
  // The number of records of indiv2.dat (marr2.dat), from its header.
  long count_of(const std::string& name) {
    return std::stol(test_file_bytes(dir_ + name).substr(1, 10));
  }

  std::string dir_;
};

// The end of input (a closed terminal ends the input the same way) and an Abort at the
// device-error prompt, inside Add Individual and inside Add Family: the record reserved for the
// new person or family goes back on its free chain.
TEST_F(SafetySession, ReservationsAreGivenBackOnEveryWayOut) {
  struct Case {
    const char* what;
    const char* keys;
    bool abort;
  };
  const Case cases[] = {
      {"end of input in Add Individual", "ENTER \"1\" \"1\"", false},
      {"end of input in Add Family", "ENTER \"1\" \"2\"", false},
      {"end of input at a new husband", "ENTER \"1\" \"2\" \"1\"", false},
      {"Abort in Add Individual", "ENTER \"1\" \"1\" \"M\" ENTER \"Zyx\" ENTER", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = files();
    {
      // A read of the name file fails while the new person's surname is looked up.
      if (c.abort) file_fault_inject("name2.dat", FileOp::kRead, 1, EIO);
      ProgramSession s({"qln"}, dir_);
      s.keys(c.keys);
      if (c.abort) {
        ASSERT_TRUE(has(s.row(22), "Abort or Retry?")) << s.screen();
        s.keys("\"a\"");
      }
    }
    // Before the repair: "indiv2.dat record 61: deleted but not on the free chain".
    EXPECT_EQ(problems(), "");
  }
}

// Abort in the middle of Delete Individual: the deletion is undone, the person stays live and
// off the free chain, and the shut-down writes no stale counts.
TEST_F(SafetySession, AbortInTheMiddleOfADeletionUndoesIt) {
  const std::string before = files();
  file_fault_inject("indiv2.dat", FileOp::kWrite, 3, EIO);
  {
    ProgramSession s({"qln"}, dir_);
    s.keys("ENTER \"3\" \"1\" \"1\" " + quoted(49) + " ENTER \"Y\"");
    ASSERT_TRUE(has(s.row(22), "Abort or Retry?")) << s.row(22);
    // The data path is empty: the prompt names the directory it stands for, not ".".
    EXPECT_TRUE(has(s.row(22), "on drive " + std::filesystem::canonical(dir_).string() + ".  "))
        << s.row(22);
    s.keys("\"a\"");
  }
  EXPECT_EQ(problems(), "");
  EXPECT_TRUE(files() == before);
}

// A header that counts fewer records than the file holds is damage: the set opens read-only
// (after "Damaged file header"), so Add Individual cannot overwrite person 13.
TEST_F(SafetySession, LowCountInAHeaderOpensTheSetReadOnly) {
  std::string indiv = test_file_bytes(dir_ + "indiv2.dat");
  indiv.replace(1, 10, "12        ");
  std::ofstream(dir_ + "indiv2.dat", std::ios::binary | std::ios::trunc) << indiv;
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER");
  EXPECT_TRUE(has(s.row(22), "Damaged file header")) << s.row(22);
  s.keys("ENTER \"1\" \"1\"");
  EXPECT_EQ(s.row(22), "The data files are read-only: changes cannot be saved. Press <Return>");
  s.keys("ENTER");
  s.end_input();
  EXPECT_EQ(test_file_bytes(dir_ + "indiv2.dat"), indiv);
}

// When the lock cannot be taken (here: the lock file cannot be made) the set is opened
// read-only: browsing works without any question, every change is refused, nothing is written.
TEST_F(SafetySession, NoLockMeansReadOnly) {
  const std::string before = files();
  file_fault_inject("qln.lck", FileOp::kOpen, 1, EROFS);
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER");
  EXPECT_EQ(s.row(22), "The data files are read-only: changes cannot be saved. Press <Return>")
      << s.screen();
  s.keys("ENTER");
  ASSERT_TRUE(has(s.screen(), "MAIN MENU"));
  // Modify Individual by RIN: the person is shown; saving is refused.
  s.keys("\"2\" \"1\" \"1\" " + quoted(7) + " ENTER \"Y\"");
  EXPECT_TRUE(has(s.screen(), "RIN:7")) << s.screen();
  s.keys("F1");
  EXPECT_EQ(s.row(22), "The data files are read-only: changes cannot be saved. Press <Return>")
      << s.screen();
  s.keys("ENTER \"0\" \"1\" \"1\"");
  EXPECT_EQ(s.row(22), "The data files are read-only: changes cannot be saved. Press <Return>")
      << s.screen();
  s.end_input();
  EXPECT_EQ(files(), before);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "qln.jnl"));
}

// A data file that cannot be written (a read-only medium): the set opens read-only, no file of
// it is opened for writing, so browsing asks no device question; a change is refused without a
// write being tried (a write would meet the injected write-protect error and ask).
TEST_F(SafetySession, ReadOnlyMediumCanBeBrowsed) {
  const std::string before = files();
  file_fault_inject("indiv2.dat", FileOp::kAccess, 1, EROFS);
  for (const char* f : {"indiv2.dat", "marr2.dat", "name2.dat"}) {
    file_fault_inject(f, FileOp::kWrite, 1, EROFS);
  }
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER");
  EXPECT_EQ(s.row(22), "The data files are read-only: changes cannot be saved. Press <Return>");
  s.keys("ENTER \"2\" \"1\" \"1\" " + quoted(12) + " ENTER \"Y\"");
  EXPECT_TRUE(has(s.screen(), "RIN:12")) << s.screen();
  s.keys("F1");
  EXPECT_EQ(s.row(22), "The data files are read-only: changes cannot be saved. Press <Return>");
  s.keys("ENTER \"0\" \"3\" \"1\" \"1\" " + quoted(12) + " ENTER \"Y\"");
  EXPECT_EQ(s.row(22), "The data files are read-only: changes cannot be saved. Press <Return>");
  s.keys("ENTER");
  for (const std::string& line : s.log())
    EXPECT_EQ(line.find("Write-protected"), std::string::npos);
  EXPECT_FALSE(has(s.screen(), "Write-protected"));
  s.end_input();
  EXPECT_EQ(file_faults_unfired(), 3);  // no write was tried
  EXPECT_TRUE(files() == before);
}

// A journal left on a set that cannot be written cannot be played back: the set is not opened.
TEST_F(SafetySession, JournalOnAReadOnlySetIsNotPlayedBack) {
  std::ofstream(dir_ + "qln.jnl") << "QLNJRNL1";
  file_fault_inject("qln.lck", FileOp::kOpen, 1, EROFS);
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER");
  EXPECT_EQ(s.row(22), "An interrupted change cannot be undone: the data files are read-only.");
  EXPECT_EQ(s.row(23), "Press <Return>");
  s.keys("ENTER");
  EXPECT_TRUE(s.ended());
  EXPECT_TRUE(std::filesystem::exists(dir_ + "qln.jnl"));
}

}  // namespace

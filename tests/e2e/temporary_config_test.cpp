// System Utilities > Temporarily Change Configuration as a person uses it: the two screens, the
// changes taking effect at once, and a change of the data directory that respects its lock and
// plays back its journal.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <string>

#include "base/config_block.h"
#include "console/form_hooks.h"
#include "console/screen.h"
#include "platform/file.h"
#include "store/data_set.h"
#include "store/journal.h"
#include "store/record_file.h"
#include "store/records.h"
#include "testing/family_builder.h"
#include "testing/program_session.h"
#include "testing/test_support.h"

namespace {

namespace fs = std::filesystem;

std::string downs(int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += " DOWN";
  return keys;
}

// From the main menu to the first configuration screen.
constexpr const char* kOpen = "\"8\" \"4\"";
// The second screen's first field (the notes editor) to its forms type field.
constexpr int kToFormsType = 13;

// Holds a directory's lock as another program would.
class ForeignLock {
 public:
  explicit ForeignLock(const std::string& dir)
      : fd_(::open((dir + "/qln.lck").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  ~ForeignLock() { release(); }
  void release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// True when the directory's lock is free for another program.
bool lock_free(const std::string& dir) {
  const int fd = ::open((dir + "/qln.lck").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

}  // namespace

TEST(TemporaryConfig, AColourAndASettingTakeEffectAtOnce) {
  ProgramSession s;
  s.keys("ENTER");
  s.keys(kOpen);
  EXPECT_EQ(s.row(1), std::string(28, ' ') + "TEMPORARY CONFIGURATION");
  EXPECT_EQ(s.row(15).substr(48, 1), "7");
  const bool print_rins = config().flag(cfg::kPrintRins);
  // The normal characters' colour (row 15, column 48) becomes 14, yellow.
  s.keys(downs(6) + " \"14\" F1");
  EXPECT_EQ(config().byte(cfg::kScreenColours, 0), 14);
  // The second screen is drawn in the new colour.
  EXPECT_EQ(s.row(0), std::string(28, ' ') + "TEMPORARY CONFIGURATION");
  EXPECT_EQ(scr_buffer().at(0, 28).attr, 0x0E);
  // "Print RINs and MRINs on reports?" (row 9) answered the other way.
  s.keys(downs(6) + (print_rins ? " \"n\"" : " \"y\"") + " F1");
  EXPECT_EQ(config().flag(cfg::kPrintRins), !print_rins);
  EXPECT_NE(s.screen().find("SYSTEM UTILITIES MENU"), std::string::npos);
  EXPECT_EQ(scr_buffer().at(s.cursor_row(), 25).attr, 0x0E);
  // The delivered block is untouched; the screens show the block in use.
  EXPECT_EQ(config_defaults()[cfg::kScreenColours.offset], 7);
  s.keys(kOpen);
  EXPECT_EQ(s.row(15).substr(48, 2), "14");
  s.keys("F2 F2");
  EXPECT_EQ(config().byte(cfg::kScreenColours, 0), 14);
}

TEST(TemporaryConfig, QuitLeadsToTheSecondScreenAndFormsChoicesAreNormalised) {
  ProgramSession s;
  s.keys("ENTER");
  const struct {
    const char* typed;
    char stored;
  } cases[] = {{"c", 'C'}, {"X", '?'}, {"s", 'S'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    s.keys(kOpen);
    const std::string first = s.screen();
    // F2 on the first screen leaves the block as it was and shows the second.
    s.keys("F2");
    EXPECT_EQ(s.row(0), std::string(28, ' ') + "TEMPORARY CONFIGURATION");
    EXPECT_NE(s.screen(), first);
    s.keys(downs(kToFormsType) + " \"" + c.typed + "\" F1");
    EXPECT_EQ(config().byte(cfg::kFormsType), c.stored);
  }
}

TEST(TemporaryConfig, AnswerNToCarriageReturnStoresSingleKeyMenus) {
  ProgramSession s;
  s.keys("ENTER");
  config().set_flag(cfg::kMenuNoReturn, false);
  s.keys("\"8\" ENTER \"4\" ENTER");
  EXPECT_EQ(s.row(10).substr(64, 1), "Y");
  s.keys(downs(3) + " \"n\" F1 F2");
  EXPECT_TRUE(config().menu_no_return());
}

TEST(TemporaryConfig, ADataDiskWithoutALockIsReadOnlyAndTheOldLockIsGivenUp) {
  ProgramSession s;
  s.keys("ENTER");
  const std::string home = s.dir() + "/";
  const std::string missing = test_make_temp_dir() + "/none/";
  s.keys(std::string(kOpen) + " \"" + missing + "\" F1");
  EXPECT_EQ(s.row(22), std::string(kReadOnlyText) + " Press <Return>");
  s.keys("ENTER F2");
  EXPECT_EQ(config().text(cfg::kDataPath), missing);
  EXPECT_TRUE(data_set_read_only());
  EXPECT_TRUE(lock_free(home));
}

TEST(TemporaryConfig, DataDiskChangeTakesTheLockFirstAndPlaysBackTheJournal) {
  // The other data set: one person, then a change to him cut short before its commit, so its
  // journal holds his record as it was.
  const std::string other = test_make_temp_dir() + "/";
  uinit(kRecordSlots);
  usetdir(other);
  ASSERT_TRUE(data_files_create());
  ASSERT_EQ(build_person('M'), 1);
  data_close_all();
  const std::string before = test_file_bytes(other + "indiv2.dat");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    IndividualBuffer person;
    if (!indiv_read(person, 1)) _exit(1);
    person.record.set_sex('F');
    // The change is written but never committed: the program dies first.
    DataChange change;
    _exit(indiv_write(person, 1) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(journal_present(other));
  ASSERT_NE(test_file_bytes(other + "indiv2.dat"), before);
  usetdir("");

  ProgramSession s;
  s.keys("ENTER");
  const std::string home = s.dir() + "/";
  // A person stored here: the ditto key would copy from him.
  s.keys("\"8\" \"1\" ENTER \"0\" \"1\" \"1\" \"M\" ENTER \"Ditto\" ENTER \"Ditto\" ENTER F1");
  s.keys("\"N\" F2 \"Y\" \"0\" \"8\"");
  ASSERT_NE(ditto_source().individual, nullptr) << s.screen();
  s.keys("\"0\"");
  ASSERT_FALSE(lock_free(home));
  {
    // Another program holds the other set: refused, and this one is still the data directory.
    ForeignLock foreign(other);
    s.keys(std::string(kOpen) + " \"" + other + "\" F1");
    EXPECT_NE(s.row(22).find("Another QLN is using the data in"), std::string::npos);
    s.keys("ENTER F2");
    EXPECT_EQ(config().text(cfg::kDataPath), "");
    EXPECT_FALSE(lock_free(home));
    EXPECT_TRUE(journal_present(other));
  }
  // Free: taken, its journal played back, and this directory's lock given up.
  s.keys(std::string(kOpen) + " \"" + other + "\" F1");
  EXPECT_EQ(s.row(0), std::string(28, ' ') + "TEMPORARY CONFIGURATION");
  s.keys("F2");
  EXPECT_EQ(config().text(cfg::kDataPath), other);
  EXPECT_FALSE(journal_present(other));
  EXPECT_EQ(test_file_bytes(other + "indiv2.dat"), before);
  EXPECT_FALSE(lock_free(other));
  EXPECT_TRUE(lock_free(home));
  // What the ditto key copies belonged to the other set's names.
  EXPECT_EQ(ditto_source().individual, nullptr);
  s.end_input();
  EXPECT_TRUE(lock_free(other));
}

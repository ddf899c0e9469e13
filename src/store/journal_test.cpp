#include "store/journal.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/device_error.h"
#include "platform/file.h"
#include "store/data_set.h"
#include "store/records.h"
#include "testing/store_dir.h"
#include "testing/test_support.h"

namespace {

namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>;

// Every file of a directory with its bytes.
Files files_of(const std::string& dir) {
  Files out;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.is_regular_file()) out[e.path().filename()] = test_file_bytes(e.path().string());
  }
  return out;
}

void copy_dir(const std::string& from, const std::string& to) {
  fs::remove_all(to);
  fs::create_directories(to);
  for (const auto& e : fs::directory_iterator(from))
    fs::copy(e.path(), to + "/" + e.path().filename().string());
}

class JournalTest : public StoreDirTest {
 protected:
  void SetUp() override {
    StoreDirTest::SetUp();
    ASSERT_TRUE(data_files_create());
    for (int i = 0; i < 4; ++i) person('M');
    family(1, 2);
    ASSERT_TRUE(indiv_delete(3));
    data_close_all();
  }
  void TearDown() override {
    journal_set_durable(true);
    StoreDirTest::TearDown();
  }

  RecordNumber person(char sex) {
    RecordNumber n = indiv_alloc();
    IndividualBuffer b;
    b.number = n;
    b.record.set_sex(sex);
    b.record.set_surname(1);
    EXPECT_TRUE(indiv_write(b, n));
    return n;
  }

  RecordNumber family(RecordNumber husband, RecordNumber wife) {
    RecordNumber m = marr_alloc();
    MarriageBuffer b;
    b.number = m;
    b.record.set_husband(husband);
    b.record.set_wife(wife);
    EXPECT_TRUE(marr_write(b, m));
    return m;
  }

  // One change touching both files: a new person (from the free chain) as the child of family
  // 1, a person changed, a new marriage appended, a marriage released.
  static bool the_change() {
    DataChange change;
    const RecordNumber child = indiv_alloc();
    if (child == kNoRecord) return false;
    IndividualBuffer c;
    c.number = child;
    c.record.set_sex('F');
    c.record.set_parents_marriage(1);
    MarriageBuffer m;
    if (!marr_read(m, 1)) return false;
    m.record.set_youngest_child(child);
    IndividualBuffer p;
    if (!indiv_read(p, 4)) return false;
    p.record.set_given1(7);
    MarriageBuffer added;
    added.number = marr_alloc();
    added.record.set_husband(4);
    if (added.number == kNoRecord) return false;
    p.record.set_own_marriage(added.number);
    return indiv_write(c, child) && marr_write(m, 1) && indiv_write(p, 4) &&
           marr_write(added, added.number) && marr_delete(added.number) && change.commit();
  }
};

// A kill at any write of a change, before it, in the middle of it or after it, the journal's
// own writes included, leaves after the next open the data set as it was before the change or
// as it is after it, byte for byte, and no journal.
TEST_F(JournalTest, KillAtEveryWriteLeavesTheChangeWholeOrNotAtAll) {
  const std::string base = dir_ + "base";
  fs::create_directories(base);
  for (const auto& [name, bytes] : files_of(dir_)) {
    std::ofstream(base + "/" + name, std::ios::binary) << bytes;
  }
  const Files before = files_of(base);

  const std::string counted = dir_ + "counted/";
  copy_dir(base, counted);
  usetdir(counted);
  file_kill_at_write(0, KillPoint::kBefore);
  ASSERT_TRUE(the_change());
  data_close_all();
  const int writes = file_disk_writes();
  const Files after = files_of(counted);
  ASSERT_NE(before, after);
  ASSERT_GT(writes, 10);

  int kills = 0;
  int undone = 0;
  for (int nth = 1; nth <= writes; ++nth) {
    for (KillPoint point : {KillPoint::kBefore, KillPoint::kMiddle, KillPoint::kAfter}) {
      SCOPED_TRACE("write " + std::to_string(nth) + " point " + std::to_string(int(point)));
      const std::string run = dir_ + "run/";
      copy_dir(base, run);
      pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        usetdir(run);
        file_kill_at_write(nth, point);
        bool ok = the_change();
        data_close_all();
        _exit(ok ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
      ++kills;
      bool played = false;
      usetdir(run);
      ASSERT_TRUE(journal_recover(run, &played));
      undone += played ? 1 : 0;
      const Files now = files_of(run);
      EXPECT_TRUE(now == before || now == after);
    }
  }
  EXPECT_EQ(kills, 3 * writes);
  EXPECT_GT(undone, 0);
  EXPECT_TRUE(store_test_messages().empty());
}

// A change given up in the program (a failed write, an Abort unwinding through it) is put back
// at once: the bytes, the lengths and the record layer's counts, so the next allocation and
// the next close see the data set as it was.
TEST_F(JournalTest, FailedOrAbortedChangeIsPutBackInPlace) {
  const Files before = files_of(dir_);
  for (int nth = 1; nth <= 12; ++nth) {
    SCOPED_TRACE(nth);
    file_fault_inject("marr2.dat", FileOp::kWrite, nth, ENOSPC);
    const bool ok = the_change();
    file_faults_clear();
    data_close_all();
    if (ok) break;
    EXPECT_EQ(files_of(dir_), before);
  }
  const Files done = files_of(dir_);
  EXPECT_NE(done, before);

  // Abort from the device-error prompt in the middle of a deletion's writes.
  device_error_set_handler([](const DeviceError&) -> DeviceAnswer { throw AbortProgram{}; });
  file_fault_inject("indiv2.dat", FileOp::kWrite, 2, EIO);
  EXPECT_THROW(
      {
        DataChange change;
        (void)indiv_delete(4);
        (void)change.commit();
      },
      AbortProgram);
  device_error_set_handler(nullptr);
  file_faults_clear();
  const RecordFile* f = ufile_slot(data_files.indiv);
  ASSERT_NE(f, nullptr);
  const std::int32_t head = f->free_head;
  data_close_all();
  EXPECT_EQ(files_of(dir_), done);
  ASSERT_TRUE(indiv_open(false));
  EXPECT_EQ(ufile_slot(data_files.indiv)->free_head, head);
}

// A torn journal (cut short, or with a wrong checksum) is removed without touching the data;
// a whole one is played back however often the playback itself is interrupted.
TEST_F(JournalTest, TornJournalIsDroppedAndPlaybackCanBeRepeated) {
  const Files before = files_of(dir_);
  // Leave a whole journal behind: kill after the change's first data write.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    file_kill_at_write(4, KillPoint::kAfter);
    (void)the_change();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(journal_present(dir_));
  const std::string journal = test_file_bytes(dir_ + "qln.jnl");
  ASSERT_GT(journal.size(), 16u);

  for (std::size_t cut : {std::size_t{0}, std::size_t{5}, journal.size() - 1}) {
    SCOPED_TRACE(cut);
    Files damaged = files_of(dir_);
    damaged.erase("qln.jnl");
    std::ofstream(dir_ + "qln.jnl", std::ios::binary | std::ios::trunc) << journal.substr(0, cut);
    bool played = true;
    ASSERT_TRUE(journal_recover(dir_, &played));
    EXPECT_FALSE(played);
    EXPECT_FALSE(journal_present(dir_));
    EXPECT_TRUE(files_of(dir_) == damaged);
    for (const auto& [name, bytes] : damaged) {
      std::ofstream(dir_ + name, std::ios::binary | std::ios::trunc) << bytes;
    }
  }
  std::string flipped = journal;
  flipped[journal.size() / 2] = static_cast<char>(flipped[journal.size() / 2] ^ 1);
  std::ofstream(dir_ + "qln.jnl", std::ios::binary | std::ios::trunc) << flipped;
  bool played = true;
  ASSERT_TRUE(journal_recover(dir_, &played));
  EXPECT_FALSE(played);

  // The whole journal, played back twice over (as after a kill during the playback).
  std::ofstream(dir_ + "qln.jnl", std::ios::binary | std::ios::trunc) << journal;
  ASSERT_TRUE(journal_recover(dir_, &played));
  EXPECT_TRUE(played);
  std::ofstream(dir_ + "qln.jnl", std::ios::binary | std::ios::trunc) << journal;
  ASSERT_TRUE(journal_recover(dir_, &played));
  EXPECT_TRUE(files_of(dir_) == before);
}

// With the data on disk made durable, a change costs two syncs: the journal before the data,
// the data before the journal goes.
TEST_F(JournalTest, ChangeCostsTwoSyncs) {
  journal_set_durable(true);
  IndividualBuffer p;
  MarriageBuffer m;
  ASSERT_TRUE(indiv_read(p, 4) && marr_read(m, 1));
  const std::uint64_t start = journal_sync_count();
  DataChange change;
  change.cover(data_files.indiv, 4);
  change.cover(data_files.marr, 1);
  m.record.set_youngest_child(4);
  p.record.set_parents_marriage(1);
  ASSERT_TRUE(indiv_write(p, 4) && marr_write(m, 1) && change.commit());
  EXPECT_EQ(journal_sync_count() - start, 2u);
}

}  // namespace

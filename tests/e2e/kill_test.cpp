// Kills at every write: each data-changing operation is typed into the real program, and the
// program is killed (SIGKILL, in a forked copy of this test) at its n-th write to a disk file,
// before the write, after half of its bytes and after all of them, for every n the operation
// makes, the journal's writes included. After each kill the data set is opened again as the
// program opens it (journal played back, reservations reclaimed): the checker must find it
// sound, and its files must be byte for byte those after some whole number of the operation's
// changes (a record reserved when the kill came may remain, as a free record on its chain).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/config_block.h"
#include "platform/device_error.h"
#include "platform/file.h"
#include "store/data_check.h"
#include "store/data_set.h"
#include "store/journal.h"
#include "store/record_file.h"
#include "store/records.h"
#include "testing/family_builder.h"
#include "testing/program_session.h"
#include "testing/test_support.h"

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

std::string quoted(const std::string& text) { return "\"" + text + "\""; }
std::string quoted(int n) { return quoted(std::to_string(n)); }

// The data files of a directory (the lock file left out: it holds nothing).
Files files_of(const std::string& dir) {
  Files out;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename();
    if (e.is_regular_file() && name != "qln.lck") out[name] = test_file_bytes(e.path().string());
  }
  return out;
}

void copy_dir(const std::string& from, const std::string& to) {
  fs::remove_all(to);
  fs::create_directories(to);
  for (const auto& e : fs::directory_iterator(from)) {
    if (e.path().filename() != "qln.lck") {
      fs::copy(e.path(), to + "/" + e.path().filename().string());
    }
  }
}

// The keys of a new person on the individual screen (each new name verified).
std::string person_keys(char sex, const std::string& surname, bool new_surname,
                        const std::string& given, bool new_given) {
  std::string keys;
  if (sex != 0) keys += quoted(std::string(1, sex)) + " ENTER ";
  keys += quoted(surname) + " ENTER ";
  if (new_surname) keys += quoted(surname) + " ENTER ";
  keys += quoted(given) + " ENTER ";
  if (new_given) keys += quoted(given) + " ENTER ";
  return keys + "F1";
}

// A fault for a run: the n-th `op` on `file` fails with `err`; device errors are answered with
// Abort when `abort`, else with Retry.
struct Fault {
  const char* file;
  FileOp op;
  int nth;
  int err;
  bool abort;
};

bool g_abort = false;
DeviceAnswer answer_device_error(const DeviceError&) {
  if (g_abort && abort_allowed()) throw AbortProgram{};
  return g_abort ? DeviceAnswer::kFail : DeviceAnswer::kRetry;
}

// The reference run's snapshots: the files after each change.
std::string g_snap_dir;
std::string g_run_dir;
int g_snaps = 0;
void snapshot() { copy_dir(g_run_dir, g_snap_dir + "/" + std::to_string(++g_snaps)); }

// Opens the data set of `dir` as the program does at start, then closes it again.
DataSetOpen reopen(const std::string& dir) {
  usetdir(dir + "/");
  const DataSetOpen opened = data_set_open();
  data_set_close();
  usetdir("");
  return opened;
}

class KillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test_make_temp_dir();
    base_ = root_ + "/base";
    fs::create_directories(base_);
    uinit(kRecordSlots);
    usetdir(base_ + "/");
    ASSERT_TRUE(data_files_create());
  }

  // Runs `script` (one KEYS line each) in a forked copy of this test on a copy of the base
  // set, killed at write `nth` (0: not killed), or with `fault` injected and device errors
  // answered by `answer`. Returns the child's wait status; the child leaves the number of its
  // writes, and whether its fault fired, beside the set.
  int run(const std::vector<std::string>& script, int nth, KillPoint point, bool reference,
          const Fault* fault = nullptr) {
    const std::string dir = root_ + "/run";
    copy_dir(base_, dir);
    pid_t child = fork();
    if (child == 0) {
      g_run_dir = dir;
      g_snap_dir = root_ + "/snaps";
      if (reference) journal_set_commit_observer(&snapshot);
      file_kill_at_write(nth, point);
      if (fault != nullptr) file_fault_inject(fault->file, fault->op, fault->nth, fault->err);
      int unfired = 0;
      // The scripts type no answer to "Would you like to create notes?".
      config().set_flag(cfg::kNotesAfterSaving, false);
      {
        ProgramSession s({"qln"}, dir);
        if (fault != nullptr) {
          g_abort = fault->abort;
          device_error_set_handler(&answer_device_error);
        }
        for (const std::string& keys : script) {
          if (!s.ended()) s.keys(keys);
        }
        s.end_input();
        unfired = file_faults_unfired();  // the session clears the faults as it goes
      }
      std::ofstream(root_ + "/writes") << file_disk_writes() << " " << unfired;
      _exit(fault == nullptr && ::testing::Test::HasFailure() ? 3 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
  }

  // Every write, read and close of each file of the set fails in turn (ENOSPC; EIO answered
  // with Retry, and with Abort), until the n-th such operation is past the script. After each
  // run the set, opened again, must be sound with no journal left; after a Retry it is the
  // reference run's set, after an Abort the state after some whole number of its changes.
  void faults_everywhere(const std::vector<std::string>& script) {
    close_files();
    fs::remove_all(root_ + "/snaps");
    fs::create_directories(root_ + "/snaps");
    ASSERT_EQ(run(script, 0, KillPoint::kBefore, true), 0);
    std::vector<Files> states{files_of(base_)};
    for (int i = 1; fs::exists(root_ + "/snaps/" + std::to_string(i)); ++i) {
      states.push_back(files_of(root_ + "/snaps/" + std::to_string(i)));
    }
    const Files reference = states.back();
    add_reclaimed(&states);
    struct Mode {
      FileOp op;
      int err;
      bool abort;
    };
    const Mode modes[] = {
        {FileOp::kWrite, ENOSPC, false}, {FileOp::kWrite, EIO, false}, {FileOp::kWrite, EIO, true},
        {FileOp::kRead, EIO, false},     {FileOp::kRead, EIO, true},   {FileOp::kClose, EIO, false},
    };
    int runs = 0;
    for (const char* file : {"indiv2.dat", "marr2.dat", "name2.dat", "qln.jnl"}) {
      for (const Mode& mode : modes) {
        // The journal is only read when a set is opened again.
        if (std::string_view(file) == "qln.jnl" && mode.op == FileOp::kRead) continue;
        // Every write fails in turn; reads and closes, of which there are many more, at
        // growing steps.
        for (int nth = 1;; nth = mode.op == FileOp::kWrite ? nth + 1 : nth + 1 + nth / 2) {
          SCOPED_TRACE(std::string(file) + " op " + std::to_string(static_cast<int>(mode.op)) +
                       " errno " + std::to_string(mode.err) + (mode.abort ? " abort" : "") +
                       " nth " + std::to_string(nth));
          const Fault fault{file, mode.op, nth, mode.err, mode.abort};
          ASSERT_EQ(run(script, 0, KillPoint::kBefore, false, &fault), 0);
          int writes = 0;
          int unfired = 0;
          std::ifstream(root_ + "/writes") >> writes >> unfired;
          if (unfired > 0) break;  // past the script's operations of this kind
          ++runs;
          const std::string dir = root_ + "/run";
          ASSERT_EQ(reopen(dir), DataSetOpen::kOpen);
          EXPECT_FALSE(journal_present(dir + "/"));
          const DataCheckReport report = data_check(dir + "/");
          EXPECT_TRUE(report.sound());
          for (const std::string& p : report.problems) ADD_FAILURE() << p;
          const Files now = files_of(dir);
          if (mode.err == EIO && !mode.abort && mode.op != FileOp::kClose) {
            EXPECT_TRUE(now == reference) << "a Retry did not end as the run without faults";
          } else if (mode.abort) {
            bool known = false;
            for (const Files& state : states) known = known || state == now;
            EXPECT_TRUE(known) << "not the state after a whole number of changes";
          }
        }
      }
    }
    std::printf("%d fault runs\n", runs);
    RecordProperty("fault_runs", runs);
    EXPECT_GT(runs, 20);
  }

  // Adds each state with the reservations it holds given back, as the next start does.
  void add_reclaimed(std::vector<Files>* states) {
    const std::size_t whole = states->size();
    for (std::size_t i = 0; i < whole; ++i) {
      const std::string dir = root_ + "/reclaimed";
      fs::remove_all(dir);
      fs::create_directories(dir);
      for (const auto& [name, bytes] : (*states)[i]) {
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
      }
      ASSERT_EQ(reopen(dir), DataSetOpen::kOpen);
      Files reclaimed = files_of(dir);
      if (reclaimed != (*states)[i]) states->push_back(std::move(reclaimed));
    }
  }

  // Kills the script at every write and judges each outcome. The counts go to the test's
  // record (and to the log).
  // `changes`: how many changes the script makes (so a script that goes astray is seen).
  void kill_everywhere(const std::vector<std::string>& script, std::size_t expected_changes) {
    close_files();
    // The reference run: the writes it makes and the states after its changes.
    fs::remove_all(root_ + "/snaps");
    fs::create_directories(root_ + "/snaps");
    ASSERT_EQ(run(script, 0, KillPoint::kBefore, true), 0);
    int writes = 0;
    std::ifstream(root_ + "/writes") >> writes;
    std::vector<Files> states{files_of(base_)};
    for (int i = 1; fs::exists(root_ + "/snaps/" + std::to_string(i)); ++i) {
      states.push_back(files_of(root_ + "/snaps/" + std::to_string(i)));
    }
    const std::size_t changes = states.size() - 1;
    ASSERT_EQ(changes, expected_changes);
    add_reclaimed(&states);
    int kills = 0;
    int played = 0;
    for (int nth = 1; nth <= writes; ++nth) {
      for (KillPoint point : {KillPoint::kBefore, KillPoint::kMiddle, KillPoint::kAfter}) {
        SCOPED_TRACE("killed at write " + std::to_string(nth) + ", point " +
                     std::to_string(static_cast<int>(point)));
        const int status = run(script, nth, point, false);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        ++kills;
        const std::string dir = root_ + "/run";
        played += journal_present(dir + "/") ? 1 : 0;
        ASSERT_EQ(reopen(dir), DataSetOpen::kOpen);
        EXPECT_FALSE(journal_present(dir + "/"));
        const DataCheckReport report = data_check(dir + "/");
        EXPECT_TRUE(report.sound());
        for (const std::string& p : report.problems) ADD_FAILURE() << p;
        const Files now = files_of(dir);
        bool known = false;
        for (const Files& state : states) known = known || state == now;
        EXPECT_TRUE(known) << "not the state after a whole number of changes";
      }
    }
    RecordProperty("writes", writes);
    RecordProperty("kills", kills);
    RecordProperty("journals_played_back", played);
    std::printf("%d changes, %d writes, %d kills, %d journals played back\n",
                static_cast<int>(changes), writes, kills, played);
    EXPECT_EQ(kills, 3 * writes);
    EXPECT_GT(played, 0);
  }

  void close_files() {
    data_close_all();
    ucloseall();
    usetdir("");
  }

  std::string root_;
  std::string base_;
};

TEST_F(KillTest, AddIndividual) {
  (void)build_person('M');
  kill_everywhere(
      {
          "ENTER \"1\" \"1\"",
          person_keys('M', "Wren", true, "Tom", true),
          "\"1\"",
          person_keys('F', "Wren", false, "Ada", true),
          "\"1\"",
      },
      9);
}

TEST_F(KillTest, ModifyIndividualWithANewName) {
  const RecordNumber h = build_person('M');
  (void)build_family(h, build_person('F'));
  kill_everywhere(
      {
          "ENTER \"2\" \"1\" \"1\" " + quoted(h) + " ENTER \"Y\"",
          "ENTER ENTER F10 \"Quillon\" ENTER \"Quillon\" ENTER F1",
      },
      2);
}

TEST_F(KillTest, AddFamily) {
  const RecordNumber h = build_person('M');
  const RecordNumber first_wife = build_person('F');
  const RecordNumber kid = build_person('F');
  (void)build_family(h, first_wife);
  kill_everywhere(
      {
          "ENTER \"1\" \"2\"",
          "\"2\" " + quoted(h) + " ENTER \"Y\" \"Y\"",
          "\"1\" " + person_keys('F', "Lark", true, "Jo", true),
          "F1",
          "\"2\" " + quoted(kid) + " ENTER \"Y\"",
          "\"1\" " + person_keys('M', "Lark", false, "Ben", true),
          "\"1\" " + person_keys('F', "Lark", false, "Sue", true),
          "\"4\" ENTER",
      },
      15);
}

TEST_F(KillTest, FamilyStructureChanges) {
  const RecordNumber h = build_person('M'), w = build_person('F');
  const RecordNumber a = build_person('F'), b = build_person('M');
  const RecordNumber loner = build_person('M'), p = build_person('M'), w2 = build_person('F');
  const RecordNumber f1 = build_family(h, w, {a, b});
  const RecordNumber f2 = build_family(p, kNoRecord);
  (void)build_family(p, kNoRecord, {});
  kill_everywhere(
      {
          "ENTER \"2\" \"3\"",
          // Add Child at position 1, Delete Child at position 2.
          "\"1\" \"1\" " + quoted(f1) + " ENTER \"Y\" \"2\" " + quoted(loner) + " ENTER \"Y\"",
          "\"1\" ENTER \"N\"",
          "\"3\" \"1\" " + quoted(f1) + " ENTER \"Y\" \"2\" ENTER \"N\" \"0\"",
          // Add Parent: a wife for family 2; Delete Parent: the husband of family 2.
          "\"2\" \"1\" " + quoted(f2) + " ENTER \"Y\" \"2\" \"2\" " + quoted(w2) + " ENTER \"Y\"",
          "ENTER \"0\"",
          "\"4\" \"1\" " + quoted(f2) + " ENTER \"Y\" \"1\" \"N\" \"0\"",
      },
      4);
}

TEST_F(KillTest, Deletions) {
  const RecordNumber h = build_person('M'), w = build_person('F');
  const RecordNumber a = build_person('F'), b = build_person('M');
  const RecordNumber w2 = build_person('F'), c = build_person('M');
  const RecordNumber f1 = build_family(h, w, {a, b});
  (void)build_family(h, w2, {c});
  (void)build_family(b, kNoRecord);
  kill_everywhere(
      {
          // Delete Individual: a husband of two families, who is also a child.
          "ENTER \"3\" \"1\" \"1\" " + quoted(b) + " ENTER \"Y\"",
          "\"1\" " + quoted(h) + " ENTER \"Y\" \"0\"",
          // Delete Family.
          "\"2\" \"1\" " + quoted(f1) + " ENTER \"Y\" \"Y\"",
      },
      3);
}

}  // namespace

namespace {

TEST_F(KillTest, FaultsInAddFamily) {
  const RecordNumber h = build_person('M');
  const RecordNumber kid = build_person('F');
  (void)build_family(h, build_person('F'));
  faults_everywhere({
      "ENTER \"1\" \"2\"",
      "\"2\" " + quoted(h) + " ENTER \"Y\" \"Y\"",
      "\"1\" " + person_keys('F', "Lark", true, "Jo", true),
      "F1",
      "\"2\" " + quoted(kid) + " ENTER \"Y\"",
      "\"4\" ENTER",
  });
}

TEST_F(KillTest, FaultsInStructureChangesAndDeletions) {
  const RecordNumber h = build_person('M'), w = build_person('F');
  const RecordNumber a = build_person('F'), loner = build_person('M');
  const RecordNumber f1 = build_family(h, w, {a});
  faults_everywhere({
      "ENTER \"2\" \"3\"",
      "\"1\" \"1\" " + quoted(f1) + " ENTER \"Y\" \"2\" " + quoted(loner) + " ENTER \"Y\"",
      "\"1\" ENTER \"N\" \"0\" \"0\"",
      "\"3\" \"1\" \"1\" " + quoted(h) + " ENTER \"Y\" \"0\"",
      "\"2\" \"1\" " + quoted(f1) + " ENTER \"Y\" \"Y\"",
  });
}

}  // namespace

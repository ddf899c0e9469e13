#include "notes/note_store.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/config_block.h"
#include "maintain/delete_records.h"
#include "maintain/record_screens.h"
#include "notes/notes_check.h"
#include "notes/notes_editor.h"
#include "platform/file.h"
#include "store/data_check.h"
#include "store/data_set.h"
#include "store/journal.h"
#include "testing/scripted_console.h"
#include "testing/store_dir.h"

namespace {

std::vector<std::string>& g_messages = store_test_messages();

std::vector<NoteLine> lines_of(std::initializer_list<std::pair<bool, std::string>> list) {
  std::vector<NoteLine> out;
  for (const auto& [flag, text] : list) out.push_back({.paragraph = flag, .text = text});
  return out;
}

// `n` lines of `width` letters, a paragraph every tenth line.
std::vector<NoteLine> long_note(int n, std::size_t width = 60) {
  std::vector<NoteLine> out;
  for (int i = 0; i < n; ++i) {
    std::string text = "Line " + std::to_string(i) + " ";
    text.resize(width, static_cast<char>('a' + i % 26));
    out.push_back({.paragraph = i % 10 == 0, .text = text});
  }
  return out;
}

class NoteStoreTest : public StoreDirTest {
 protected:
  void SetUp() override {
    StoreDirTest::SetUp();
    ASSERT_TRUE(data_files_create());
    for (int i = 0; i < 3; ++i) {
      RecordNumber n = indiv_alloc();
      ASSERT_NE(n, kNoRecord);
      IndividualBuffer p;
      p.number = n;
      p.record.set_surname(1);
      p.record.set_sex('M');
      ASSERT_TRUE(indiv_write(p, n));
    }
    data_close_all();
  }

  IndividualBuffer person(RecordNumber n) {
    IndividualBuffer p;
    EXPECT_TRUE(indiv_read(p, n));
    data_close_all();
    return p;
  }

  std::vector<NoteLine> load(RecordNumber n) {
    std::vector<NoteLine> lines;
    EXPECT_TRUE(notes_load(person(n).record, &lines));
    return lines;
  }

  void save(RecordNumber n, const std::vector<NoteLine>& lines) {
    IndividualBuffer p = person(n);
    ASSERT_TRUE(notes_save(&p, lines, true));
    data_close_all();
  }

  NotesCheckReport check() { return notes_check(dir_.substr(0, dir_.size() - 1)); }

  // The whole checker, as qln-check runs it, with its notes part.
  static void expect_qln_check_sound(const std::string& dir) {
    data_check_add_part(&notes_check_part);
    const DataCheckReport report = data_check(dir);
    EXPECT_TRUE(report.sound());
    for (const std::string& p : report.problems) ADD_FAILURE() << p;
  }

  std::string record_bytes(RecordNumber n) {
    return contents("notes2.dat").substr(kNoteRecordSize * n, kNoteRecordSize);
  }
};

TEST_F(NoteStoreTest, LinesRoundTripAndPackAcrossRecords) {
  // 254 bytes of line data hold three lines of 82 bytes and 8 of the fourth.
  std::vector<NoteLine> note = long_note(4, 80);
  save(1, note);
  EXPECT_EQ(load(1), note);
  const RecordNumber first = person(1).record.notes_record();
  EXPECT_EQ(first, 2);
  const std::string r2 = record_bytes(2);
  EXPECT_EQ(static_cast<unsigned char>(r2[0]), 3);  // next record
  EXPECT_EQ(r2[2], 1);                              // the first line's flag
  EXPECT_EQ(r2.substr(3, 6), "Line 0");
  EXPECT_TRUE(check().sound()) << check().problems.front();
}

TEST_F(NoteStoreTest, EndMarkerGoesToTheNextRecordWhenTheTextFillsOne) {
  // Three lines of 82 bytes and one of 8 bytes fill the 254 bytes exactly.
  std::vector<NoteLine> note = long_note(3, 80);
  note.push_back({.paragraph = false, .text = "abcdef"});
  save(1, note);
  EXPECT_EQ(record_bytes(2).substr(2 + 246, 8), std::string("\0abcdef\0", 8));
  const std::string r3 = record_bytes(3);
  EXPECT_EQ(r3.substr(0, 4), std::string("\0\0\0\0", 4));  // last record, end marker
  EXPECT_EQ(load(1).size(), 4u);
  EXPECT_TRUE(check().sound());
}

TEST_F(NoteStoreTest, EmptyNoteIsAChainOfTheEndMarkerAlone) {
  save(1, {});
  EXPECT_EQ(person(1).record.notes_record(), 2);
  EXPECT_EQ(record_bytes(2), std::string("\0\0\1", 3) + std::string(253, '\0'));
  EXPECT_TRUE(load(1).empty());
}

// Copy-on-write: a 3-record note replaced by a 1-record one is written into a fourth record
// first; then the old three go on the free chain, and the next note reuses them.
TEST_F(NoteStoreTest, ReplacedChainIsFreedAfterTheNewOneAndReused) {
  save(1, long_note(8, 80));  // 8 x 82 bytes: records 2-4
  EXPECT_EQ(person(1).record.notes_record(), 2);
  save(1, lines_of({{true, "Short now."}}));
  EXPECT_EQ(person(1).record.notes_record(), 5);
  NotesCheckReport r = check();
  EXPECT_TRUE(r.sound());
  EXPECT_EQ(r.free_records, 3);
  EXPECT_EQ(r.unused_records, 0);
  save(2, long_note(7, 80));  // 3 records: all from the free chain
  EXPECT_EQ(person(2).record.notes_record(), 2);
  r = check();
  EXPECT_EQ(r.records, 4);
  EXPECT_EQ(r.free_records, 0);
  EXPECT_EQ(load(1), lines_of({{true, "Short now."}}));
  EXPECT_EQ(load(2).size(), 7u);
}

TEST_F(NoteStoreTest, ABlankLineRunComesBackAsOneParagraphBreak) {
  save(1, lines_of({{true, "One."}, {true, "Two."}, {false, "Three."}}));
  EXPECT_EQ(load(1), lines_of({{true, "One."}, {true, "Two."}, {false, "Three."}}));
}

TEST_F(NoteStoreTest, DeleteAllFreesTheChainAfterTheRecordNamesNone) {
  save(1, long_note(5));
  IndividualBuffer p = person(1);
  ASSERT_TRUE(notes_delete_all(&p));
  data_close_all();
  EXPECT_EQ(person(1).record.notes_record(), kNoRecord);
  NotesCheckReport r = check();
  EXPECT_TRUE(r.sound());
  EXPECT_EQ(r.free_records, r.records);
}

// Every write of a save failing in turn, with a full disk and with a write fault: the old note
// stays readable, the record still names it, and the data set stays sound with no note record
// lost.
TEST_F(NoteStoreTest, FailureAtEveryWriteOfASaveKeepsTheOldNote) {
  const std::vector<NoteLine> old_note = long_note(7, 70);
  save(2, long_note(3));
  save(1, old_note);
  IndividualBuffer p = person(2);
  ASSERT_TRUE(notes_delete_all(&p));  // some records on the free chain
  data_close_all();
  for (int err : {ENOSPC, EIO}) {
    // Each file until a save meets no fault there.
    for (const char* file : {"notes2.dat", "indiv2.dat"}) {
      bool saved = false;
      for (int nth = 1; !saved; ++nth) {
        ASSERT_LT(nth, 60);
        SCOPED_TRACE(std::string(file) + " write " + std::to_string(nth) + " errno " +
                     std::to_string(err));
        file_faults_clear();
        file_fault_inject(file, FileOp::kWrite, nth, err);
        IndividualBuffer q = person(1);
        const RecordNumber before = q.record.notes_record();
        saved = notes_save(&q, long_note(12, 75), true);
        data_close_all();
        file_faults_clear();
        NotesCheckReport r = check();
        expect_qln_check_sound(dir_);
        EXPECT_EQ(r.unused_records, 0);
        if (!saved) {
          EXPECT_EQ(q.record.notes_record(), before);
          EXPECT_EQ(person(1).record.notes_record(), before);
          std::vector<NoteLine> want = old_note;
          EXPECT_EQ(load(1), want);
        } else {
          EXPECT_EQ(load(1).size(), 12u);
          // Back to the old note for the next round.
          save(1, old_note);
        }
      }
    }
  }
}

// A kill at any write of a save (the journal's own included), before, during or after it: once
// the journal is played back at the next open, the record names the old note or the new one,
// whole, and no record is lost or owned twice.
TEST_F(NoteStoreTest, KillAtEveryWriteOfASaveLeavesTheOldNoteOrTheNew) {
  const std::vector<NoteLine> old_note = long_note(7, 70);
  const std::vector<NoteLine> new_note = long_note(12, 75);
  save(2, long_note(3));
  save(1, old_note);
  IndividualBuffer p = person(2);
  ASSERT_TRUE(notes_delete_all(&p));
  data_close_all();
  ucloseall();
  const std::string base = dir_ + "base/";
  std::filesystem::create_directories(base);
  auto copy_files = [](const std::string& from, const std::string& to) {
    std::filesystem::create_directories(to);
    for (const auto& e : std::filesystem::directory_iterator(from)) {
      if (e.is_regular_file()) {
        std::filesystem::copy_file(e.path(), to + e.path().filename().string(),
                                   std::filesystem::copy_options::overwrite_existing);
      }
    }
  };
  copy_files(dir_, base);
  usetdir(base);
  file_kill_at_write(0, KillPoint::kBefore);
  {
    IndividualBuffer q = person(1);
    ASSERT_TRUE(notes_save(&q, new_note, true));
  }
  data_close_all();
  const int writes = file_disk_writes();
  ASSERT_GT(writes, 5);
  copy_files(dir_, base);  // back to the note before the save
  for (int nth = 1; nth <= writes; ++nth) {
    for (KillPoint point : {KillPoint::kBefore, KillPoint::kMiddle, KillPoint::kAfter}) {
      SCOPED_TRACE("write " + std::to_string(nth) + " point " + std::to_string(int(point)));
      const std::string run =
          dir_ + "run" + std::to_string(nth) + "_" + std::to_string(int(point)) + "/";
      copy_files(base, run);
      pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        usetdir(run);
        file_kill_at_write(nth, point);
        IndividualBuffer q;
        bool ok = indiv_read(q, 1) && notes_save(&q, new_note, true);
        data_close_all();
        _exit(ok ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
      usetdir(run);
      ASSERT_TRUE(journal_recover(run));
      NotesCheckReport r = notes_check(run.substr(0, run.size() - 1));
      expect_qln_check_sound(run);
      EXPECT_EQ(r.unused_records, 0);
      std::vector<NoteLine> lines = load(1);
      EXPECT_TRUE(lines == old_note || lines == new_note);
      data_close_all();
      ucloseall();
      std::filesystem::remove_all(run);
    }
  }
}

// A 2,000-line note is stored, loaded into the editor, edited there and stored again whole.
TEST_F(NoteStoreTest, TwoThousandLineNoteLoadsEditsAndSavesWhole) {
  const std::vector<NoteLine> note = long_note(2000, 70);
  save(1, note);
  ASSERT_EQ(load(1), note);
  ScriptedConsole con;
  NotesEditor editor;
  editor.load(load(1));
  con.keys("CTRL-END END \" the end\" F1");
  ASSERT_TRUE(editor.notes_edit_loop());
  std::vector<NoteLine> edited = editor.store();
  save(1, edited);
  const std::vector<NoteLine> back = load(1);
  ASSERT_EQ(back.size(), 2000u);
  EXPECT_EQ(back.back().text, note.back().text + " the end");
  EXPECT_TRUE(std::equal(note.begin(), note.end() - 1, back.begin()));
  EXPECT_TRUE(check().sound());
}

TEST_F(NoteStoreTest, FileOfAllRecordsRefusesANewChainAndKeepsTheOld) {
  save(1, lines_of({{true, "Kept."}}));
  // A notes file whose header says every record number but one is in use.
  {
    std::fstream f(dir_ + "notes2.dat", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(0);
    f << " 65534     0         ";
  }
  std::filesystem::resize_file(dir_ + "notes2.dat", 256u * 65535u);
  IndividualBuffer p = person(1);
  g_messages.clear();
  EXPECT_TRUE(notes_save(&p, lines_of({{true, "Fits in one."}}), true));  // record 65535
  data_close_all();
  EXPECT_EQ(person(1).record.notes_record(), 65535);
  p = person(2);
  EXPECT_FALSE(notes_save(&p, long_note(8, 80), true));
  data_close_all();
  EXPECT_EQ(g_messages, std::vector<std::string>{"\aAll note records are in use."});
  EXPECT_EQ(person(2).record.notes_record(), kNoRecord);
}

TEST_F(NoteStoreTest, OverlongStoredLineIsCutToTheLineWidth) {
  save(1, lines_of({{true, "x"}}));
  // Record 2 rewritten with a 200-character text and no terminator until far on.
  std::string r(256, '\0');
  r[2] = 1;
  for (int i = 0; i < 200; ++i) r[3 + i] = 'y';
  std::fstream f(dir_ + "notes2.dat", std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(256 * 2);
  f.write(r.data(), 256);
  f.close();
  std::vector<NoteLine> lines = load(1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, std::string(80, 'y'));
}

TEST_F(NoteStoreTest, DamagedChainIsReportedNotFollowed) {
  save(1, long_note(8, 80));
  // Record 3 links back to record 2.
  std::fstream f(dir_ + "notes2.dat", std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(256 * 3);
  f.write("\2\0", 2);
  f.close();
  g_messages.clear();
  std::vector<NoteLine> lines;
  EXPECT_FALSE(notes_load(person(1).record, &lines));
  EXPECT_TRUE(lines.empty());
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_NE(g_messages[0].find("Damaged note chain (record 2)"), std::string::npos);
  EXPECT_FALSE(check().sound());
  // A damaged old note is not overwritten by a save, and the save is refused.
  IndividualBuffer p = person(1);
  EXPECT_FALSE(notes_save(&p, long_note(2), true));
}

// ---- Separate note files ----

TEST_F(NoteStoreTest, IdNumbersThatCannotNameANoteFile) {
  struct Case {
    const char* id;
    bool usable;
  };
  constexpr Case kCases[] = {
      {"A123", true},        {"smith-01", true},    {"-rf", true},        {"x.txt", true},
      {"indiv2.dat", false}, {"NOTES2.DAT", false}, {"marr2.dat", false}, {"qln.lck", false},
      {"../up", false},      {"a/b", false},        {"a\\b", false},      {"C:X", false},
      {".hidden", false},    {"PRN", false},        {"con.txt", false},   {"nul", false},
      {"lpt2", false},       {"tab\there", false},  {"\x80\x81", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(note_file_name_usable(c.id), c.usable);
  }
  g_messages.clear();
  EXPECT_EQ(note_file_name("   "), "");
  EXPECT_EQ(note_file_name("indiv2.dat"), "");
  EXPECT_EQ(note_file_name("A12  "), "A12");
  EXPECT_EQ(g_messages, (std::vector<std::string>{
                            "Must have an ID NO. to edit note.",
                            "\aThis ID NO. cannot be used as a note file name.",
                        }));
}

TEST_F(NoteStoreTest, NoteFileReadingRules) {
  std::ofstream(dir_ + "A1", std::ios::binary)
      << "\r\n\r\nFirst\tline \r\nsecond\x01 line\r\n\r\n  \r\n\r\nThird\r\n"
      << std::string(300, 'z') << "\n"
      << "last without end";
  std::vector<NoteLine> lines;
  ASSERT_TRUE(note_file_read("A1", &lines));
  EXPECT_EQ(lines, lines_of({{true, "First   line"},
                             {false, "second line"},
                             {true, "Third"},
                             {false, std::string(255, 'z')},
                             {false, "last without end"}}));
  EXPECT_TRUE(note_file_read("B2", &lines));  // missing: an empty note
  EXPECT_TRUE(lines.empty());
}

TEST_F(NoteStoreTest, NoteFileIsReplacedWholeOrNotAtAll) {
  const auto note = lines_of({{true, "One"}, {false, "two"}, {true, "Three"}});
  ASSERT_TRUE(note_file_write("A1", note));
  EXPECT_EQ(contents("A1"), "One\r\ntwo\r\n\r\nThree\r\n");
  // A file copied from another disk in capitals is replaced under its own name.
  std::filesystem::rename(dir_ + "A1", dir_ + "b7");
  ASSERT_TRUE(note_file_write("B7", lines_of({{true, "New"}})));
  EXPECT_EQ(contents("b7"), "New\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "B7"));
  for (FileOp op : {FileOp::kCreate, FileOp::kWrite, FileOp::kSync, FileOp::kRename}) {
    SCOPED_TRACE(static_cast<int>(op));
    file_faults_clear();
    file_fault_inject(op == FileOp::kRename ? "b7" : ".qln-note.tmp", op, 1, ENOSPC);
    g_messages.clear();
    EXPECT_FALSE(note_file_write("b7", note));
    EXPECT_FALSE(g_messages.empty());
    EXPECT_EQ(contents("b7"), "New\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ + ".qln-note.tmp"));
  }
}

TEST_F(NoteStoreTest, ReadOnlyDataSetTakesNoNoteChanges) {
  save(1, lines_of({{true, "Kept."}}));
  ASSERT_TRUE(note_file_write("A1", lines_of({{true, "Kept too."}})));
  const std::string notes = contents("notes2.dat");
  data_set_set_read_only(true);
  g_messages.clear();
  IndividualBuffer p = person(1);
  EXPECT_FALSE(notes_save(&p, lines_of({{true, "Changed."}}), true));
  EXPECT_FALSE(note_file_write("A1", lines_of({{true, "Changed."}})));
  data_set_set_read_only(false);
  data_close_all();
  EXPECT_EQ(contents("notes2.dat"), notes);
  EXPECT_EQ(contents("A1"), "Kept too.\r\n");
  EXPECT_EQ(person(1).record.notes_record(), p.record.notes_record());
  ASSERT_FALSE(g_messages.empty());
  EXPECT_EQ(g_messages.back(), kReadOnlyText);
}

TEST_F(NoteStoreTest, SeparateFilesModeLoadsByIdNumber) {
  config().set_flag(cfg::kSeparateNoteFiles, true);
  IndividualBuffer p = person(1);
  std::vector<NoteLine> lines;
  g_messages.clear();
  EXPECT_FALSE(notes_load(p.record, &lines));
  EXPECT_EQ(g_messages, std::vector<std::string>{"Must have an ID NO. to edit note."});
  p.record.set_id_number("K9");
  std::ofstream(dir_ + "K9") << "Hello\r\n";
  EXPECT_TRUE(notes_load(p.record, &lines));
  EXPECT_EQ(lines, lines_of({{true, "Hello"}}));
  config().set_flag(cfg::kSeparateNoteFiles, false);
}

}  // namespace

namespace {

// Deleting an individual gives his note chain back, so no record is owned twice later.
TEST_F(NoteStoreTest, DeletingAnIndividualFreesHisNoteChain) {
  save(1, long_note(8, 80));
  save(2, long_note(2));
  individual_work = person(1);
  current_rin = 1;
  delete_individual();
  NotesCheckReport r = check();
  EXPECT_TRUE(r.sound());
  EXPECT_EQ(r.notes, 1);
  EXPECT_EQ(r.free_records, 3);
  EXPECT_EQ(r.unused_records, 0);
  save(3, long_note(8, 80));  // takes the freed records
  EXPECT_EQ(person(3).record.notes_record(), 2);
  EXPECT_TRUE(check().sound());
}

}  // namespace

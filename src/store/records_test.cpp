/*
 * Checks the store of individuals and marriages at three levels: the bytes of a record in memory,
 * the arithmetic between record numbers and RINs, and the files on disk. The file tests build a
 * small data set, damage it or inject a file fault, call the store, and then compare the returned
 * numbers, the raw file contents and the exact list of messages shown. The message list, the open
 * file slots, the starting numbers and deleted_check are globals that the tests share. Raw bytes
 * are therefore read or replaced while the data files are closed, and messages already checked are
 * cleared before the next exact comparison.
 */
#include "store/records.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "store/data_set.h"
#include "store/title_file.h"
#include "testing/store_dir.h"
#include "testing/test_support.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string>& g_messages = store_test_messages();

std::string zeros(std::size_t n) { return std::string(n, '\0'); }

// Least significant byte first, as numbers lie in the files: 1000 (0x3E8) gives E8 03 00 00.
std::string le32(std::uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

class RecordsTest : public StoreDirTest {
 protected:
  void SetUp() override {
    StoreDirTest::SetUp();
    // These globals outlive a test, and several tests leave them changed (1000 and 70, or 99991),
    // so each test starts from known values here.
    start_rin = 1;
    start_mrin = 1;
    deleted_check = true;
  }
  void TearDown() override { StoreDirTest::TearDown(); }
  void put(const std::string& name, const std::string& bytes) const {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the caller goes on. An existing file is replaced whole.
    std::ofstream(dir_ + name, std::ios::binary) << bytes;
  }
  // A fresh data set with `people` individuals (sex 'M', surname = record number) and
  // `couples` marriages (husband = record number).
  void make_data(int people, int couples) {
    // A failed ASSERT in this helper returns from the helper only; the calling test goes on.
    ASSERT_TRUE(data_files_create());
    // Records go in ascending order because a write may reach at most one past the end, so each
    // write here is an append.
    for (int n = 1; n <= people; ++n) {
      IndividualBuffer b;
      b.record.set_sex('M');
      b.record.set_surname(static_cast<std::uint16_t>(n));
      ASSERT_TRUE(indiv_write(b, static_cast<RecordNumber>(n)));
    }
    for (int n = 1; n <= couples; ++n) {
      MarriageBuffer b;
      b.record.set_husband(static_cast<RecordNumber>(n));
      b.record.set_divorced('N');
      ASSERT_TRUE(marr_write(b, static_cast<RecordNumber>(n)));
    }
    // Closing lets a test read or replace the files on disk directly; the next store call opens
    // them again. Clearing the messages makes later exact comparisons see the test's own messages
    // only.
    data_close_all();
    g_messages.clear();
  }
  std::vector<std::string> one(const std::string& line) const { return {line}; }
};

// The high and low byte of each number differ, so a wrong byte order or a shifted offset shows up:
// surname 0x0102 must lie as 02 01 at bytes 0 and 1.
TEST(RecordLayout, IndividualFieldsLandOnTheirBytes) {
  IndividualRecord r;
  r.set_surname(0x0102);
  r.set_given1(0x0304);
  r.set_given3(0x0506);
  r.set_title(0x0708);
  r.set_sex('F');
  // Birth starts at byte 11: the date takes 11 to 13, the alternate year 14, place level 1 takes
  // 15 and 16, and level 4 starts at 15 + 2 * 3 = 21.
  EventData birth{
      .date = {0x11, 0x12, 0x13}, .alt_year_offset = 1, .place = {0x2122, 0, 0, 0x2324}};
  r.set_birth(birth);
  r.set_burial(EventData{.date = {0x31, 0x32, 0x33}});
  r.set_sealed_to_parents(OrdinanceData{.date = {0x41, 0x42, 0x43}, .temple = 0x4445});
  r.set_older_sibling(0x5152);
  r.set_own_marriage(0x5354);
  r.set_parents_marriage(0x5556);
  r.set_id_number("ABCDEFGHIJ");  // all 10 characters: no terminator
  r.set_notes_record(0x6162);
  auto b = r.bytes();
  EXPECT_EQ(b[0], 0x02);
  EXPECT_EQ(b[1], 0x01);
  EXPECT_EQ(b[2], 0x04);
  EXPECT_EQ(b[6], 0x06);
  EXPECT_EQ(b[9], 0x07);
  EXPECT_EQ(b[10], 'F');
  EXPECT_EQ(b[11], 0x11);
  EXPECT_EQ(b[14], 1);
  EXPECT_EQ(b[15], 0x22);
  EXPECT_EQ(b[21], 0x24);
  EXPECT_EQ(b[47], 0x31);
  EXPECT_EQ(b[69], 0x41);
  // The temple follows the 3 date bytes of the ordinance at 69, so its low byte is at 72.
  EXPECT_EQ(b[72], 0x45);
  EXPECT_EQ(b[74], 0x52);
  EXPECT_EQ(b[77], 0x53);
  EXPECT_EQ(b[78], 0x56);
  EXPECT_EQ(std::string(b.begin() + 80, b.begin() + 90), "ABCDEFGHIJ");
  EXPECT_EQ(b[90], 0x62);
  EXPECT_EQ(b[91], 0x61);
  EXPECT_EQ(r.id_number(), "ABCDEFGHIJ");
  EXPECT_EQ(r.birth(), birth);
  EXPECT_EQ(r.sealed_to_parents().temple, 0x4445);
  // Fourteen characters are cut to the field's ten; a longer copy would run into the notes number
  // at byte 90.
  r.set_id_number("12345678901234");
  EXPECT_EQ(r.id_number(), "1234567890");
  // A shorter text must wipe the longer one before it: byte 82 held '3' and has to be 0 now, or
  // the id would read back with old digits behind it.
  r.set_id_number("A1");
  EXPECT_EQ(r.id_number(), "A1");
  EXPECT_EQ(b[82], 0);
}

// The sealing takes 5 bytes from 18, which puts the two next-marriage links at the odd offsets 23
// and 25. Comparing all 28 bytes also proves that no setter touches a neighbouring field.
TEST(RecordLayout, MarriageWordsAtOddOffsets) {
  MarriageRecord m;
  m.set_husband(0x0102);
  m.set_wife(0x0304);
  m.set_youngest_child(0x0506);
  m.set_marriage(EventData{.date = {7, 8, 9}, .place = {0x0A0B, 0, 0, 0}});
  m.set_sealing(OrdinanceData{.date = {0x11, 0x12, 0x13}, .temple = 0x1415});
  m.set_husband_next_marriage(0x2122);
  m.set_wife_next_marriage(0x2324);
  m.set_divorced('Y');
  auto b = m.bytes();
  const std::uint8_t expected[28] = {0x02, 0x01, 0x04, 0x03, 0x06, 0x05, 7,    8,  9,    0,
                                     0x0B, 0x0A, 0,    0,    0,    0,    0,    0,  0x11, 0x12,
                                     0x13, 0x15, 0x14, 0x22, 0x21, 0x24, 0x23, 'Y'};
  EXPECT_TRUE(std::equal(b.begin(), b.end(), expected));
  EXPECT_EQ(m.next_marriage_for('M'), 0x2122);
  EXPECT_EQ(m.next_marriage_for('F'), 0x2324);
  // With a sex other than 'M' or 'F' there is no telling which link to follow, so a walk over the
  // marriages ends at once.
  EXPECT_EQ(m.next_marriage_for(' '), kNoRecord);
  EXPECT_EQ(m.next_marriage_for('D'), kNoRecord);
}

TEST(RinArithmetic, RecordNumbersAndRins) {
  start_rin = 1000;
  start_mrin = 50;
  EXPECT_EQ(rin_of(2), 1001u);
  EXPECT_EQ(mrin_of(1), 50u);
  struct Case {
    std::uint32_t rin;
    RecordNumber record;
  };
  // The record is rin - start + 1 and must fit 16 bits: 1000 + 65534 gives 65535, the last record
  // number, and one more is refused. The largest 32-bit value needs a real range check, since
  // merely cutting 0xFFFFFFFF - 999 to 16 bits would give the plausible record 64536.
  for (Case c : {Case{999, 0}, Case{1000, 1}, Case{1001, 2}, Case{1000 + 65534, 65535},
                 Case{1000 + 65535, 0}, Case{0xFFFFFFFFu, 0}}) {
    SCOPED_TRACE(c.rin);
    EXPECT_EQ(record_of_rin(c.rin), c.record);
  }
  EXPECT_EQ(record_of_mrin(49), kNoRecord);
  EXPECT_EQ(record_of_mrin(60), 11);
  // This test has no fixture to reset the starting numbers, so it puts them back itself.
  start_rin = 1;
  start_mrin = 1;
}

TEST_F(RecordsTest, NewDataSetHoldsExactlyTheEmptyFiles) {
  put("alpha.dat", test_record_header(0, 0, 24));  // an index of earlier data
  ASSERT_TRUE(data_files_create());
  EXPECT_TRUE(g_messages.empty());
  // An empty file is just its header, which fills one record's space; record n therefore starts at
  // n times the record size.
  EXPECT_EQ(contents("indiv2.dat"), test_record_header(0, 0, 92));
  EXPECT_EQ(contents("marr2.dat"), test_record_header(0, 0, 28));
  // The root name record is 2 + 4 + 13 + 2 = 21 bytes, with the text starting at byte 2.
  std::string name_root = zeros(2) + "NAME" + zeros(13) + zeros(2);
  EXPECT_EQ(contents("name2.dat"), test_record_header(1, 0, 21) + name_root);
  EXPECT_EQ(contents("namadd2.dat"), test_record_header(1, 0, 224) + zeros(224));
  EXPECT_EQ(contents("notes2.dat"), test_record_header(1, 0, 256) + zeros(256));
  EXPECT_EQ(contents("reptitl2.dat"),
            test_record_header(1, 0, 92) + zeros(80) + le32(0) + le32(1) + le32(1));
  EXPECT_FALSE(fs::exists(dir_ + "alpha.dat"));
  EXPECT_EQ(data_files.indiv, kNoSlot);
  EXPECT_EQ(data_files.name, kNoSlot);
  EXPECT_EQ(ufile_slot(0), nullptr);  // nothing left open
}

TEST_F(RecordsTest, RecreatingClearsDataButKeepsNotes) {
  make_data(3, 1);
  // The second notes record is filled with 'n', so that a recreated or shortened notes file could
  // not pass for the kept one.
  std::string notes = test_record_header(2, 0, 256) + zeros(256) + std::string(256, 'n');
  put("notes2.dat", notes);
  ASSERT_TRUE(data_files_create());
  EXPECT_EQ(contents("indiv2.dat"), test_record_header(0, 0, 92));
  EXPECT_EQ(contents("marr2.dat"), test_record_header(0, 0, 28));
  EXPECT_EQ(contents("notes2.dat"), notes);
}

TEST_F(RecordsTest, CreationFailureIsShownAndStops) {
  // The files are created in a fixed order, and the first failure ends the work: indiv2.dat, made
  // before the fault, stays, and name2.dat is never reached.
  file_fault_inject("marr2.dat", FileOp::kCreate, 1, EACCES);
  EXPECT_FALSE(data_files_create());
  EXPECT_EQ(g_messages, one("Error: Permission denied, file: " + dir_ + "marr2.dat (ucreat)"));
  EXPECT_TRUE(fs::exists(dir_ + "indiv2.dat"));
  EXPECT_FALSE(fs::exists(dir_ + "name2.dat"));
  EXPECT_EQ(ufile_slot(0), nullptr);
}

TEST_F(RecordsTest, OpenReportsAMissingFileUnlessQuiet) {
  EXPECT_FALSE(indiv_open(true));
  EXPECT_TRUE(g_messages.empty());
  EXPECT_FALSE(marr_open(false));
  EXPECT_EQ(g_messages,
            one("Error: No such file or directory, file: " + dir_ + "marr2.dat (uopen)"));
  make_data(0, 0);
  EXPECT_TRUE(indiv_open(true));
  // The slot number is kept because closing sets data_files.indiv to kNoSlot, and the test still
  // has to look at the slot that was used.
  int slot = data_files.indiv;
  EXPECT_TRUE(indiv_open(false));  // already open: the same slot
  EXPECT_EQ(data_files.indiv, slot);
  data_close_all();
  EXPECT_EQ(data_files.indiv, kNoSlot);
  EXPECT_EQ(ufile_slot(slot), nullptr);
}

TEST_F(RecordsTest, ReadWriteRoundTripOfAFamily) {
  make_data(0, 0);
  // Father 1, mother 2, children A (3, oldest), B (4), C (5); marriage 1.
  MarriageBuffer family;
  family.record.set_husband(1);
  family.record.set_wife(2);
  family.record.set_youngest_child(5);
  ASSERT_TRUE(marr_write(family, 1));
  for (RecordNumber n = 1; n <= 5; ++n) {
    IndividualBuffer p;
    p.record.set_sex(n == 2 ? 'F' : 'M');
    if (n <= 2) p.record.set_own_marriage(1);
    if (n >= 3) {
      p.record.set_parents_marriage(1);
      // The sibling links run from young to old: 5 points to 4, 4 to 3, and 3 holds 0. Starting
      // from youngest_child 5, the walk below meets 5, 4, 3.
      p.record.set_older_sibling(n == 3 ? kNoRecord : static_cast<RecordNumber>(n - 1));
    }
    ASSERT_TRUE(indiv_write(p, n));
  }
  // Closing first makes the reads below go through freshly opened files.
  data_close_all();
  MarriageBuffer m;
  ASSERT_TRUE(marr_read(m, 1));
  EXPECT_EQ(m.number, 1);
  std::vector<RecordNumber> order;  // youngest first, as the chain runs
  for (RecordNumber c = m.record.youngest_child(); c != kNoRecord;) {
    IndividualBuffer child;
    ASSERT_TRUE(indiv_read(child, c));
    EXPECT_EQ(child.record.parents_marriage(), 1);
    order.push_back(c);
    c = child.record.older_sibling();
    // Stops the test if wrong links make the chain run in a circle.
    ASSERT_LT(order.size(), 10u);
  }
  EXPECT_EQ(order, (std::vector<RecordNumber>{5, 4, 3}));
  EXPECT_TRUE(g_messages.empty());
}

TEST_F(RecordsTest, DeletedRecordsAndTheDeletedCheck) {
  make_data(3, 2);
  // Starting numbers other than 1 show that the messages give RINs and MRINs, not record numbers:
  // record 2 is 2 + 1000 - 1 = 1001, and marriage 1 is 70.
  start_rin = 1000;
  start_mrin = 70;
  ASSERT_TRUE(indiv_delete(2));
  ASSERT_TRUE(marr_delete(1));
  data_close_all();
  // The deleted record: zero, the chain link in its first 4 bytes, 'D' at the mark.
  std::string deleted = contents("indiv2.dat").substr(92 * 2, 92);
  // The link is zero because the free chain was empty before this deletion, so only the mark at
  // byte 10 stands out.
  EXPECT_EQ(deleted, zeros(10) + "D" + zeros(81));

  IndividualBuffer p;
  // A number set beforehand shows that the failed read resets it to kNoRecord rather than leaving
  // it alone.
  p.number = 9;
  EXPECT_FALSE(indiv_read(p, 2));
  EXPECT_EQ(p.number, kNoRecord);
  EXPECT_EQ(g_messages, one("Individual record 1001 has been deleted."));
  g_messages.clear();
  MarriageBuffer m;
  EXPECT_FALSE(marr_read(m, 1));
  EXPECT_EQ(g_messages, one("Marriage record 70 has been deleted."));
  g_messages.clear();
  {
    ScopedDeletedCheckOff scan;
    EXPECT_TRUE(indiv_read(p, 2));
    EXPECT_EQ(p.record.sex(), 'D');
    EXPECT_TRUE(p.record.deleted());
    EXPECT_TRUE(marr_read(m, 1));
    EXPECT_TRUE(m.record.deleted());
  }
  EXPECT_TRUE(deleted_check);
  EXPECT_TRUE(g_messages.empty());
}

TEST_F(RecordsTest, AllocationReservesTheRecordAndReusesDeletedOnes) {
  make_data(3, 0);
  RecordNumber a = indiv_alloc();
  RecordNumber b = indiv_alloc();  // before `a` is written: still a new number
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 5);
  // ubeof gives the number one past the last record, so 6 means that both reservations already lie
  // in the file.
  EXPECT_EQ(ubeof(data_files.indiv), 6u);
  // The reservation is a deleted-looking record: scans skip it, reads refuse it.
  IndividualBuffer p;
  EXPECT_FALSE(indiv_read(p, 4));
  EXPECT_EQ(g_messages, one("Individual record 4 has been deleted."));
  g_messages.clear();
  // The owner of `b` quits: the record goes back, and is the next one handed out.
  ASSERT_TRUE(indiv_delete(b));
  EXPECT_EQ(indiv_alloc(), b);
  // A deleted individual's number is reused.
  ASSERT_TRUE(indiv_delete(2));
  EXPECT_EQ(indiv_alloc(), 2);
  p.record.set_sex('F');
  ASSERT_TRUE(indiv_write(p, 2));
  EXPECT_TRUE(indiv_read(p, 2));
  // Marriages are numbered on their own; what happened to the individuals has no effect here.
  EXPECT_EQ(marr_alloc(), 1);
  EXPECT_EQ(marr_alloc(), 2);
  EXPECT_TRUE(g_messages.empty());
}

// The opening scan reads indiv2.dat in runs of 712 records (the last one ends at the last
// record): reservations on both sides of a run boundary and in the last run are found, the
// records of a free chain that crosses the runs are left alone, and a run that cannot be read is
// read record by record.
TEST_F(RecordsTest, ReclaimFindsReservationsInEveryRun) {
  constexpr int kPeople = 2 * 712 + 100;
  ASSERT_TRUE(data_files_create());
  std::vector<std::uint8_t> people(kPeople * indiv_layout::kSize, 0);
  // Each record is marked live, so that only the records deleted or reserved below carry 'D'.
  for (int n = 0; n < kPeople; ++n) people[n * indiv_layout::kSize + indiv_layout::kSex] = 'M';
  ASSERT_TRUE(indiv_open(false));
  ASSERT_TRUE(ubwrite_many(data_files.indiv, people, 1));
  const std::vector<RecordNumber> chain = {5, 800, 1450};  // one in each run
  // 712 ends the first run and 713 starts the second. The last run begins at 1524 - 712 + 1 = 813
  // and so overlaps the second.
  const std::vector<RecordNumber> reserved = {712, 713, 1500, kPeople};
  // The reads: the header, then the runs 1-712, 713-1424 and 813-1524.
  for (int run_fault : {0, 3, 4}) {
    SCOPED_TRACE(run_fault);
    for (RecordNumber n : chain) ASSERT_TRUE(indiv_delete(n));
    for (RecordNumber n : reserved) {
      IndividualBuffer placeholder;
      // Looks like what indiv_alloc leaves behind: a zeroed record with 'D' that is on no chain.
      // Only the missing chain membership tells it from a deleted record.
      placeholder.record.set_sex('D');
      ASSERT_TRUE(indiv_write(placeholder, n));
    }
    data_close_all();
    if (run_fault != 0) file_fault_inject("indiv2.dat", FileOp::kRead, run_fault, EIO);
    // Four is the number of reservations; the three chain records also carry 'D' but are not
    // counted. The count stays the same when a run fails, and a second call finds nothing because
    // all are now on the chain.
    EXPECT_EQ(data_set_reclaim_reservations(), 4);
    // Shows that the injected fault was really met, so the record-by-record path has run.
    EXPECT_EQ(file_faults_unfired(), 0);
    EXPECT_EQ(data_set_reclaim_reservations(), 0);
    EXPECT_TRUE(g_messages.empty());
    // The chain now holds them all.
    std::set<RecordNumber> handed;
    // Seven allocations must give exactly the seven freed numbers. A record chained twice or lost
    // would leave a number out of the set or bring in a new one from the end, 1525.
    for (std::size_t i = 0; i < chain.size() + reserved.size(); ++i) handed.insert(indiv_alloc());
    std::set<RecordNumber> expected(chain.begin(), chain.end());
    expected.insert(reserved.begin(), reserved.end());
    EXPECT_EQ(handed, expected);
    data_close_all();
  }
}

TEST_F(RecordsTest, ChainPointingAtALiveRecordIsAbandoned) {
  make_data(3, 0);
  // A damaged header: the free chain starts at record 2, which is a live person.
  std::string file = contents("indiv2.dat");
  // Only the first 21 bytes of the 92-byte header space are replaced, by a piece of the same
  // length, so the records keep their places.
  file.replace(0, 21, test_record_header(3, 2, 21));
  put("indiv2.dat", file);
  EXPECT_EQ(indiv_alloc(), 4);
  EXPECT_EQ(g_messages, one("Error: Deleted records lost, file: " + dir_ + "indiv2.dat (uballoc)"));
  IndividualBuffer p;
  ASSERT_TRUE(indiv_read(p, 2));
  EXPECT_EQ(p.record.surname(), 2);  // untouched
  // The whole chain is dropped, so later allocations do not run into the same damage.
  EXPECT_EQ(ufile_slot(data_files.indiv)->free_head, 0);
}

// A free chain that loops never hands out one record twice: it is damage, reported, and the
// new records go to the end.
TEST_F(RecordsTest, LoopingFreeChainHandsOutNoRecordTwice) {
  struct Case {
    const char* what;
    std::vector<std::pair<RecordNumber, std::uint32_t>> links;  // deleted record, its link
    RecordNumber head;
  };
  const Case cases[] = {
      {"a record linking to itself", {{3, 3}}, 3},
      {"2 -> 4 -> 2", {{2, 4}, {4, 2}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    data_close_all();
    make_data(5, 0);
    std::string file = contents("indiv2.dat");
    for (const auto& [n, link] : c.links) {
      std::string r(92, '\0');
      r[10] = 'D';
      // The chain link lies in the first 4 bytes, low byte first, as in a really deleted record.
      for (int i = 0; i < 4; ++i)
        r[static_cast<std::size_t>(i)] = static_cast<char>(link >> (8 * i));
      file.replace(92 * n, 92, r);
    }
    file.replace(0, 21, test_record_header(5, c.head, 21));
    put("indiv2.dat", file);
    std::set<RecordNumber> given;
    // Three allocations are one more than the longer loop holds: a chain followed blindly would
    // give 2, 4 and then 2 again.
    for (int i = 0; i < 3; ++i) {
      const RecordNumber n = indiv_alloc();
      ASSERT_NE(n, kNoRecord);
      EXPECT_TRUE(given.insert(n).second) << n << " handed out twice";
    }
    // One message for three allocations: the chain is given up when the damage is first met.
    EXPECT_EQ(g_messages,
              one("Error: Deleted records lost, file: " + dir_ + "indiv2.dat (uballoc)"));
  }
}

// Create Data Files reports completion only when every file was closed, and the session goes
// on with the new set's starting numbers at once.
TEST_F(RecordsTest, CreationNeedsEveryCloseAndLoadsTheNewStartingNumbers) {
  start_rin = 500;
  start_mrin = 70;
  file_fault_inject("namadd2.dat", FileOp::kClose, 2, EIO);  // the close after record 1
  EXPECT_FALSE(data_files_create());
  EXPECT_EQ(g_messages, one("Error: Input/output error, file: " + dir_ + "namadd2.dat (uclose)"));
  file_faults_clear();
  // A failed creation leaves the starting numbers of the session as they were; only the successful
  // second run loads the new set's 1 and 1.
  EXPECT_EQ(start_rin, 500u);
  ASSERT_TRUE(data_files_create());
  EXPECT_EQ(start_rin, 1u);
  EXPECT_EQ(start_mrin, 1u);
}

TEST_F(RecordsTest, AllocationStopsAtTheLargestRin) {
  struct Case {
    int records;
    std::uint32_t start;
    RecordNumber expected;
  };
  // The next record is records + 1, and its RIN is records + start: 9 + 99990 = 99999 is still
  // allowed, 10 + 99990 = 100000 is not.
  const Case cases[] = {
      {9, 99990, 10},  // RIN 99999
      {10, 99990, 0},  // RIN 100000
      {0, 99999, 1},   // RIN 99999
      {0, 100000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.records) + " records from " + std::to_string(c.start));
    make_data(c.records, c.records);
    g_messages.clear();
    // Set after make_data, because creating the data set loads the starting number 1.
    start_rin = c.start;
    start_mrin = c.start;
    EXPECT_EQ(indiv_alloc(), c.expected);
    EXPECT_EQ(marr_alloc(), c.expected);
    if (c.expected == 0) {
      EXPECT_EQ(g_messages, (std::vector<std::string>{"\aCannot add -- RIN would be too large.",
                                                      "\aCannot add -- MRIN would be too large."}));
      // A refusal must not leave a reserved record behind, so the file has not grown.
      EXPECT_EQ(ubeof(data_files.indiv), static_cast<std::uint32_t>(c.records) + 1);
    } else {
      EXPECT_TRUE(g_messages.empty());
    }
    data_close_all();
  }
}

TEST_F(RecordsTest, RefusedAllocationPutsAChainRecordBack) {
  make_data(10, 0);
  ASSERT_TRUE(indiv_delete(10));
  start_rin = 99991;  // record 10 would be RIN 100000
  EXPECT_EQ(indiv_alloc(), 0);
  EXPECT_EQ(g_messages, one("\aCannot add -- RIN would be too large."));
  // Record 10 heads the chain again after the refusal, so it is not lost and can be handed out
  // once the RIN fits.
  EXPECT_EQ(ufile_slot(data_files.indiv)->free_head, 10);
  start_rin = 1;
  EXPECT_EQ(indiv_alloc(), 10);
}

TEST_F(RecordsTest, AllRecordNumbersInUse) {
  make_data(0, 0);
  for (const char* name : {"indiv2.dat", "marr2.dat"}) {
    int size = std::string(name) == "indiv2.dat" ? 92 : 28;
    put(name, test_record_header(65535, 0, size));
    // Room for the header and 65535 records, the most a 16-bit record number can reach. Growing
    // the file by resizing fills it with zeros, and with no free chain there is nothing left to
    // hand out.
    fs::resize_file(dir_ + name, static_cast<std::uintmax_t>(size) * 65536);
  }
  EXPECT_EQ(indiv_alloc(), 0);
  EXPECT_EQ(marr_alloc(), 0);
  EXPECT_EQ(g_messages, (std::vector<std::string>{"\aAll individual records are in use.",
                                                  "\aAll marriage records are in use."}));
}

TEST_F(RecordsTest, StartNumbersComeFromTheTitleFile) {
  start_numbers_load();  // no file: no message, both 1
  EXPECT_EQ(start_rin, 1u);
  EXPECT_EQ(start_mrin, 1u);
  EXPECT_TRUE(g_messages.empty());
  struct Case {
    std::uint32_t rin, mrin;
    std::uint32_t expect_rin, expect_mrin;
  };
  // Values that are not positive come out as 1: both 0 and the stored bit pattern of -5. Each of
  // the two numbers is corrected on its own, so 0 and 5 give 1 and 5.
  for (Case c :
       {Case{1000, 2000, 1000, 2000}, Case{0, 5, 1, 5}, Case{0xFFFFFFFBu /* -5 */, 0, 1, 1}}) {
    SCOPED_TRACE(c.rin);
    // The record is 92 bytes: 80 of title, then the disk number and the two starting numbers at 4
    // bytes each.
    put("reptitl2.dat",
        test_record_header(1, 0, 92) + "TITLE" + zeros(75) + le32(2) + le32(c.rin) + le32(c.mrin));
    start_numbers_load();
    EXPECT_EQ(start_rin, c.expect_rin);
    EXPECT_EQ(start_mrin, c.expect_mrin);
    EXPECT_EQ(data_files.title, kNoSlot);
  }
  EXPECT_TRUE(g_messages.empty());
}

}  // namespace

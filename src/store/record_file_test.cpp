/*
 * Exercises the record file layer against real files in a test directory and checks three things
 * side by side: what a call returns, which lines reach the message list, and which bytes are on
 * disk. Tests either build a file through the layer or write its bytes directly, so that damaged
 * headers and chains can be staged. The slot table, the directory prefix, u_missing and the
 * message list are shared global state, so several tests clear or preset them between steps.
 * Injected read and write errors and a killed child process show that slot and file still agree
 * after work is cut short.
 */
#include "store/record_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "store/data_set.h"
#include "testing/store_dir.h"
#include "testing/test_support.h"

namespace {

namespace fs = std::filesystem;

// A reference, not a copy: clearing g_messages between cases empties the very list that
// store_test_messages returned.
std::vector<std::string>& g_messages = store_test_messages();

// A record of `size` bytes: a free link in its first 4 bytes, `fill` after it.
std::string record(int size, std::uint32_t link, char fill = 'r') {
  std::string r(static_cast<std::size_t>(size), fill);
  // Lowest byte first, as the layer stores links: 3 becomes 03 00 00 00, and 0xFFFFFFFF becomes
  // four FF bytes.
  for (int i = 0; i < 4; ++i) r[i] = static_cast<char>((link >> (8 * i)) & 0xFF);
  return r;
}

// Fills the header text with spaces up to the header area. resize would also cut, so `area` must
// not be smaller than the text.
std::string padded(std::string h, int area) {
  h.resize(static_cast<std::size_t>(area), ' ');
  return h;
}

std::vector<std::uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

// File names are joined to dir_ without a separator, so dir_ has to end in a slash. Slots opened
// by a test start at 0, which some tests rely on when they look at slot 0 directly.
class RecordFileTest : public StoreDirTest {
 protected:
  void SetUp() override {
    StoreDirTest::SetUp();
    // A successful open leaves u_missing as it was, so a value from an earlier test would
    // otherwise carry over into this one.
    u_missing = false;
  }
  void TearDown() override { StoreDirTest::TearDown(); }

  // Writes the bytes past the layer, without any slot. The stream is a temporary that closes at
  // the end of the statement, so the file is complete before the next uopen reads it.
  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ + name, std::ios::binary) << bytes;
  }
  // A 92-byte record file holding `count` records 'a', 'b', ... with an empty chain.
  int make_records(const std::string& name, int count, int size = 92) {
    // The slot is returned still open, and the caller closes it when it needs to. `size` replaces
    // the usual 92, and a count of 5 gives records filled with 'a' to 'e'.
    int slot = ucreat(name, UF_RDWR | UF_HEADER, size);
    EXPECT_NE(slot, kNoSlot);
    for (int n = 1; n <= count; ++n) {
      std::vector<std::uint8_t> r(static_cast<std::size_t>(size),
                                  static_cast<std::uint8_t>('a' + n - 1));
      EXPECT_TRUE(ubwrite(slot, r, static_cast<RecordNumber>(n)));
    }
    return slot;
  }
  std::string error(std::string_view text, std::string_view file, std::string_view op) const {
    return "Error: " + std::string(text) + ", file: " + std::string(file) + " (" + std::string(op) +
           ")";
  }
  // Comparing the whole list with a single line also proves that no second message was shown.
  std::vector<std::string> one(const std::string& line) const { return {line}; }
};

// The area is 21 / record_size rounded up, times the record size: 12-byte records need two
// records, 24 bytes, while 21-byte records fit the text exactly in one.
TEST_F(RecordFileTest, NewFileHoldsExactlyOneHeaderArea) {
  struct Case {
    int record_size;
    std::size_t area;
  };
  for (Case c :
       {Case{92, 92}, Case{28, 28}, Case{21, 21}, Case{12, 24}, Case{256, 256}, Case{224, 224}}) {
    SCOPED_TRACE(c.record_size);
    int slot = ucreat("new.dat", UF_RDWR | UF_HEADER, c.record_size);
    ASSERT_NE(slot, kNoSlot);
    uclose(slot);
    std::string on_disk = contents("new.dat");
    ASSERT_EQ(on_disk.size(), c.area);
    // The literal pins the header text itself, so this check does not depend on what
    // test_record_header builds.
    EXPECT_EQ(on_disk.substr(0, 21), " 0         0         ");
    EXPECT_EQ(on_disk, padded(test_record_header(0, 0), static_cast<int>(c.area)));
  }
  EXPECT_TRUE(g_messages.empty());
}

TEST_F(RecordFileTest, RecordsFollowTheHeaderArea) {
  int slot = make_records("alpha.dat", 2, 12);
  uclose(slot);
  std::string on_disk = contents("alpha.dat");
  // With a two-record header area, record 1 starts at 12 * (1 + 2 - 1) = 24 and record 2 at 36.
  ASSERT_EQ(on_disk.size(), 24u + 2 * 12);
  EXPECT_EQ(on_disk.substr(0, 24), padded(test_record_header(2, 0), 24));
  EXPECT_EQ(on_disk.substr(24, 12), std::string(12, 'a'));
  EXPECT_EQ(on_disk.substr(36, 12), std::string(12, 'b'));
}

TEST_F(RecordFileTest, AppendsOnlyOnePastTheEndAndWritesTheHeaderThrough) {
  int slot = make_records("indiv2.dat", 0);
  std::vector<std::uint8_t> r(92, 'x');
  // The file is empty, so record 1 is the one that may be appended; accepting record 2 would leave
  // a gap before it.
  EXPECT_FALSE(ubwrite(slot, r, 2));
  EXPECT_EQ(g_messages, one(error("Bad record number (2)", dir_ + "indiv2.dat", "ubwrite")));
  g_messages.clear();
  ASSERT_TRUE(ubwrite(slot, r, 1));
  EXPECT_EQ(ubeof(slot), 2u);
  // The header on disk is current while the file is still open.
  EXPECT_EQ(contents("indiv2.dat").substr(0, 21), test_record_header(1, 0));
  ASSERT_TRUE(ubwrite(slot, r, 1));  // rewriting a record leaves the count
  EXPECT_EQ(ubeof(slot), 2u);

  std::vector<std::uint8_t> in(92);
  struct Case {
    RecordNumber n;
    bool ok;
  };
  // The order matters: the good read fills `in`, and the refused read of record 2 after it must
  // leave the buffer alone, which the comparison after the loop confirms.
  for (Case c : {Case{0, false}, Case{1, true}, Case{2, false}}) {
    SCOPED_TRACE(c.n);
    g_messages.clear();
    EXPECT_EQ(ubread(slot, in, c.n), c.ok);
    if (!c.ok) {
      EXPECT_EQ(g_messages, one(error("Bad record number (" + std::to_string(c.n) + ")",
                                      dir_ + "indiv2.dat", "ubread")));
    }
  }
  EXPECT_EQ(in, r);
}

// Deleting 3 and then 5 builds the chain 5 -> 3 -> 0. The file is closed and reopened in between,
// so the chain has to survive on disk and not just in the slot.
TEST_F(RecordFileTest, FreedRecordsAreReusedLastFreedFirst) {
  int slot = make_records("marr2.dat", 5, 28);
  ASSERT_TRUE(ubdelete(slot, 3));
  ASSERT_TRUE(ubdelete(slot, 5));
  uclose(slot);
  std::string on_disk = contents("marr2.dat");
  // Count 5 and free head 5: a delete does not lower the count, it only moves the head.
  EXPECT_EQ(on_disk.substr(0, 21), test_record_header(5, 5));
  // Each freed record starts with the link to the one freed before it.
  EXPECT_EQ(on_disk.substr(28 * 3, 4), std::string("\0\0\0\0", 4));
  // The length is given because the string holds zero bytes; without it the text would end after
  // the first byte.
  EXPECT_EQ(on_disk.substr(28 * 5, 4), std::string("\3\0\0\0", 4));

  slot = uopen("marr2.dat", UF_RDWR | UF_HEADER, 28);
  ASSERT_NE(slot, kNoSlot);
  std::vector<std::uint8_t> r(28, 'n');
  // 5 and 3 come off the chain; then it is empty and the next number is count + 1 = 6. Writing
  // record 6 is what raises the count, so the final header reads 6 and 0.
  for (RecordNumber expected : {5, 3, 6}) {
    SCOPED_TRACE(expected);
    std::uint32_t n = uballoc(slot);
    ASSERT_EQ(n, expected);
    ASSERT_TRUE(ubwrite(slot, r, static_cast<RecordNumber>(n)));
  }
  uclose(slot);
  EXPECT_EQ(contents("marr2.dat").substr(0, 21), test_record_header(6, 0));
  EXPECT_TRUE(g_messages.empty());
}

// With two records, 3 is the number just past the end and is accepted without touching slot or
// file, while 4 lies beyond that and is an error.
TEST_F(RecordFileTest, DeletingJustPastTheEndChangesNothing) {
  int slot = make_records("indiv2.dat", 2);
  std::string before = contents("indiv2.dat");
  EXPECT_TRUE(ubdelete(slot, 3));
  EXPECT_EQ(ubeof(slot), 3u);
  EXPECT_EQ(ufile_slot(slot)->free_head, 0);
  EXPECT_EQ(contents("indiv2.dat"), before);
  EXPECT_FALSE(ubdelete(slot, 4));
  EXPECT_EQ(g_messages, one(error("Bad record number (4)", dir_ + "indiv2.dat", "ubdelete")));
}

TEST_F(RecordFileTest, RecordZeroIsNeverDeletedEvenInAFullFile) {
  // 65535 records: record 0 minus 1 equals the low 16 bits of the count, which must not make
  // it pass as the record past the end.
  put("full.dat", test_record_header(65535, 0) + std::string(28 - 21, ' '));
  // Growing the file fills it with zero bytes, which saves writing 65535 records. The size has to
  // fit the count, since a header that claims more than the file holds is refused.
  fs::resize_file(dir_ + "full.dat", 28 + 65535ull * 28);
  int slot = uopen("full.dat", UF_RDWR | UF_HEADER, 28);
  ASSERT_NE(slot, kNoSlot);
  // count + 1 no longer fits the 16-bit RecordNumber here, which is why ubeof returns a 32-bit
  // value.
  EXPECT_EQ(ubeof(slot), 65536u);
  EXPECT_FALSE(ubdelete(slot, 0));
  EXPECT_EQ(g_messages, one(error("Bad record number (0)", dir_ + "full.dat", "ubdelete")));
  EXPECT_EQ(ufile_slot(slot)->free_head, 0);
  EXPECT_FALSE(ufile_slot(slot)->header_dirty);
  // Every record number can be read and written once the count passes the 16-bit range.
  std::vector<std::uint8_t> r(28, 'z');
  EXPECT_TRUE(ubwrite(slot, r, 65535));
  EXPECT_EQ(ubeof(slot), 65536u);
}

TEST_F(RecordFileTest, DamagedFreeChainIsAbandoned) {
  struct Case {
    const char* what;
    std::uint32_t link;
    FreeRecordCheck check;
  };
  // A lambda without captures converts to the plain function pointer that FreeRecordCheck
  // requires.
  static constexpr FreeRecordCheck kNeverFree = [](std::span<const std::uint8_t>) { return false; };
  const Case cases[] = {
      {"link beyond the count", 3, nullptr},
      {"link far beyond, as a negative number", 0xFFFFFFFFu, nullptr},
      {"head record is not free", 0, kNeverFree},
  };
  // The file has two records with record 1 as the free head. A link of 3 lies past the count of 2,
  // and so does 0xFFFFFFFF; the last case has a sound link, so the check alone rejects it. Each
  // time the new record goes to the end, number 3.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_messages.clear();
    put("chain.dat", padded(test_record_header(2, 1), 28) + record(28, c.link) + record(28, 0));
    int slot = uopen("chain.dat", UF_RDWR | UF_HEADER, 28);
    ASSERT_NE(slot, kNoSlot);
    EXPECT_EQ(uballoc(slot, c.check), 3u);
    EXPECT_EQ(g_messages, one(error("Deleted records lost", dir_ + "chain.dat", "uballoc")));
    EXPECT_EQ(ufile_slot(slot)->free_head, 0);
    // The file is still open, so the emptied chain must already have been written through by
    // uballoc. The count stays 2 because nothing was written to record 3.
    EXPECT_EQ(contents("chain.dat").substr(0, 21), test_record_header(2, 0));
    uclose(slot);
  }
  // A sound chain passes the check.
  g_messages.clear();
  // The chain runs 2 -> 1 -> 0, so the calls give 2 and 1 and then the end, 3.
  put("chain.dat", padded(test_record_header(2, 2), 28) + record(28, 0) + record(28, 1));
  int slot = uopen("chain.dat", UF_RDWR | UF_HEADER, 28);
  // The check accepts a record only at its full 28 bytes, so it also proves that uballoc passes
  // the whole record and not just the link.
  static constexpr FreeRecordCheck kAlwaysFree = [](std::span<const std::uint8_t> r) {
    return r.size() == 28;
  };
  EXPECT_EQ(uballoc(slot, kAlwaysFree), 2u);
  EXPECT_EQ(uballoc(slot, kAlwaysFree), 1u);
  EXPECT_EQ(uballoc(slot, kAlwaysFree), 3u);
  EXPECT_TRUE(g_messages.empty());
}

TEST_F(RecordFileTest, DamagedHeadersAreRefused) {
  // The records carry 'r' after their link, so they cannot pass for the zeroed remains of a cut
  // append; a count lower than the file holds is therefore damage.
  const std::string two_records = record(28, 0) + record(28, 0);
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The file name here is not one of the data files, so damage means refusal and not a read-only
  // opening. Two zeroed records past the count are refused as well, because recovery covers one
  // unfinished append at most.
  const Case cases[] = {
      {"letters in the count", padded(" 2x        0         ", 28) + two_records},
      {"count beyond 65535", padded(test_record_header(65536, 0), 28) + two_records},
      {"free head beyond the count", padded(test_record_header(2, 3), 28) + two_records},
      {"count beyond the file", padded(test_record_header(3, 0), 28) + two_records},
      {"zero bytes in the header", std::string(28, '\0') + two_records},
      {"count lower than the file holds", padded(test_record_header(1, 0), 28) + two_records},
      {"a blank between digits", padded(" 1 2       0         ", 28) + two_records},
      {"all blanks", std::string(28, ' ') + two_records},
      {"two records past the count", padded(test_record_header(0, 0), 28) + std::string(56, '\0')},
      {"shorter than a header", " 0        "},
      {"empty file", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_messages.clear();
    // Preset to true, so the check below proves that the failed open set it to false. UF_QUIET is
    // passed for a similar reason: it silences a missing file and must not silence damage.
    u_missing = true;
    put("bad.dat", c.bytes);
    EXPECT_EQ(uopen("bad.dat", UF_RDWR | UF_HEADER | UF_QUIET, 28), kNoSlot);
    EXPECT_EQ(g_messages, one(error("Damaged file header", dir_ + "bad.dat", "uopen")));
    EXPECT_FALSE(u_missing);
    // A refused open must give its slot back, or repeated attempts would use up the table.
    EXPECT_EQ(ufile_slot(0), nullptr);
  }
}

TEST_F(RecordFileTest, SoundHeadersAreAccepted) {
  const std::string three = record(28, 0) + record(28, 0) + record(28, 0);
  struct Case {
    const char* what;
    std::string header;
    std::uint32_t eof;
    std::int32_t free_head;
  };
  // The second header is right of its usual place: '3' stands at byte 4 and '1' at byte 14, both
  // still inside their ten-byte fields. A count of 3 gives an end of 4.
  const Case cases[] = {
      {"exact", test_record_header(3, 2), 4, 2},
      {"leading blanks", "    3         1      ", 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put("good.dat", padded(c.header, 28) + three);
    int slot = uopen("good.dat", UF_RDWR | UF_HEADER, 28);
    ASSERT_NE(slot, kNoSlot);
    EXPECT_EQ(ubeof(slot), c.eof);
    EXPECT_EQ(ufile_slot(slot)->free_head, c.free_head);
    uclose(slot);
  }
  EXPECT_TRUE(g_messages.empty());
}

// An append cut short after its record but before the header leaves one record past the count:
// when it is zeros or a reservation's placeholder it is cut off without a word; anything else
// past the count is damage. A damaged header of a data file opens the data set read-only, so
// the user can still browse: the message is shown once and every write is refused.
TEST_F(RecordFileTest, InterruptedAppendIsRecoveredAndDamagedDataFilesOpenReadOnly) {
  std::string placeholder(28, '\0');
  placeholder[27] = 'D';
  // The last tail is 10 bytes, an append cut off in the middle of the record. In each round the
  // file must shrink back to header plus one record, 28 + 28 = 56 bytes.
  for (const std::string& tail : {std::string(28, '\0'), placeholder, std::string(10, '\0')}) {
    put("marr2.dat", padded(test_record_header(1, 0), 28) + record(28, 0) + tail);
    int slot = uopen("marr2.dat", UF_RDWR | UF_HEADER, 28);
    ASSERT_NE(slot, kNoSlot);
    EXPECT_EQ(ubeof(slot), 2u);
    uclose(slot);
    EXPECT_EQ(contents("marr2.dat").size(), 56u);
  }
  EXPECT_TRUE(g_messages.empty());
  EXPECT_FALSE(data_set_read_only());

  // The extra record now has 'r' bytes, so it is neither zeros nor a placeholder and counts as
  // damage.
  put("marr2.dat", padded(test_record_header(1, 0), 28) + record(28, 0) + record(28, 0));
  for (int i = 0; i < 2; ++i) {
    int slot = uopen("marr2.dat", UF_RDWR | UF_HEADER, 28);
    ASSERT_NE(slot, kNoSlot);
    // The header says one record, but the end is 3: the count is taken from the file's size, so
    // the record past the stored count can be read too.
    EXPECT_EQ(ubeof(slot), 3u);  // both records can be read
    const std::array<std::uint8_t, 28> bytes{};
    EXPECT_FALSE(ubwrite(slot, bytes, 1));
    uclose(slot);
  }
  EXPECT_TRUE(data_set_read_only());
  // Two rounds give one damage line, reported once per file, and one read-only line for each
  // refused write.
  EXPECT_EQ(g_messages,
            (std::vector<std::string>{error("Damaged file header", dir_ + "marr2.dat", "uopen"),
                                      kReadOnlyText, kReadOnlyText}));
  EXPECT_EQ(contents("marr2.dat"),
            padded(test_record_header(1, 0), 28) + record(28, 0) + record(28, 0));
  // The read-only state is global; left on, it would have later writes refused.
  data_set_set_read_only(false);
}

TEST_F(RecordFileTest, MissingFiles) {
  EXPECT_EQ(uopen("absent.dat", UF_RDWR | UF_HEADER | UF_QUIET, 92), kNoSlot);
  EXPECT_TRUE(u_missing);
  EXPECT_TRUE(g_messages.empty());

  // Reset so that the second open has to set the flag again, this time without UF_QUIET and
  // therefore with a message.
  u_missing = false;
  EXPECT_EQ(uopen("absent.dat", UF_RDWR | UF_HEADER, 92), kNoSlot);
  EXPECT_TRUE(u_missing);
  EXPECT_EQ(g_messages, one(error("No such file or directory", dir_ + "absent.dat", "uopen")));

  // A successful open leaves the flag; any other failure clears it.
  ASSERT_NE(ucreat("there.dat", UF_RDWR), kNoSlot);
  EXPECT_NE(uopen("there.dat", UF_READ), kNoSlot);
  EXPECT_TRUE(u_missing);
  // A directory in the file's place gives a failure other than a missing file, so the message
  // appears in spite of UF_QUIET.
  fs::create_directory(dir_ + "sub");
  g_messages.clear();
  EXPECT_EQ(uopen("sub", UF_RDWR | UF_QUIET), kNoSlot);
  EXPECT_FALSE(u_missing);
  EXPECT_EQ(g_messages, one(error("Is a directory", dir_ + "sub", "uopen")));
}

TEST_F(RecordFileTest, EighthOpenFileIsRefused) {
  make_records("indiv2.dat", 0);
  // make_records already holds slot 0, so this loop fills 1 to 6 with the same file and the next
  // open finds no slot left.
  for (int i = 1; i < kRecordSlots; ++i) ASSERT_EQ(uopen("indiv2.dat", UF_RDWR | UF_HEADER, 92), i);
  EXPECT_EQ(uopen("indiv2.dat", UF_RDWR | UF_HEADER, 92), kNoSlot);
  // The name as the caller gave it: no path has been built yet.
  EXPECT_EQ(g_messages, one(error("Too many files open", "indiv2.dat", "uopen")));
  uclose(3);
  EXPECT_EQ(uopen("indiv2.dat", UF_RDWR | UF_HEADER, 92), 3);  // the lowest free slot
}

TEST_F(RecordFileTest, BadFileNumbers) {
  int slot = make_records("indiv2.dat", 1);
  uclose(slot);
  std::vector<std::uint8_t> r(92);
  struct Case {
    const char* op;
    std::function<bool()> call;
  };
  // Three kinds of bad number are covered: 7, one past the last slot; -1; and `slot`, which is in
  // range but already closed. None has a file behind it, so the message carries *UNKNOWN* in place
  // of a path.
  const Case cases[] = {
      {"ubread", [&] { return ubread(7, r, 1); }},
      {"ubread", [&] { return ubread(-1, r, 1); }},
      {"ubwrite", [&] { return ubwrite(slot, r, 1); }},
      {"ubeof", [&] { return ubeof(slot) != 0; }},
      {"ubdelete", [&] { return ubdelete(slot, 1); }},
      {"uballoc", [&] { return uballoc(slot) != 0; }},
      {"uread", [&] { return uread(slot, r) != -1; }},
      {"uwrite", [&] { return uwrite(slot, r) != -1; }},
      {"useek", [&] { return useek(slot, 0, 0) >= 0; }},
      {"uclose",
       [&] {
         // uclose is judged by its message here; the lambda returns false so that it fits the
         // loop's check.
         uclose(slot);
         return false;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    g_messages.clear();
    EXPECT_FALSE(c.call());
    EXPECT_EQ(g_messages, one(error("Bad file number", "*UNKNOWN*", c.op)));
  }
}

TEST_F(RecordFileTest, ShortReadShowsTheSystemErrorOrQuestionMarks) {
  int slot = make_records("indiv2.dat", 2);
  std::vector<std::uint8_t> r(92);
  file_fault_inject("indiv2.dat", FileOp::kRead, 1, EINVAL);
  EXPECT_FALSE(ubread(slot, r, 1));
  EXPECT_EQ(g_messages, one(error("Invalid argument", dir_ + "indiv2.dat", "uread")));
  // A file cut short behind the program's back: no system error to show.
  g_messages.clear();
  // Record 2 starts at 92 * 2 = 184, so 10 of its 92 bytes remain. The read comes up short without
  // an error code, which is shown as question marks.
  fs::resize_file(dir_ + "indiv2.dat", 92 * 2 + 10);
  EXPECT_FALSE(ubread(slot, r, 2));
  EXPECT_EQ(g_messages, one(error("???", dir_ + "indiv2.dat", "uread")));
  g_messages.clear();
  // A failed read must not spoil the slot: record 1 is still whole and readable.
  EXPECT_TRUE(ubread(slot, r, 1));
  EXPECT_EQ(r, std::vector<std::uint8_t>(92, 'a'));
  EXPECT_LT(useek(slot, -1, 0), 0);
  EXPECT_EQ(g_messages, one(error("Invalid argument", dir_ + "indiv2.dat", "useek")));
}

TEST_F(RecordFileTest, FailedWritesAreShownAndLeaveTheFileConsistent) {
  const std::string path = dir_ + "f.dat";
  std::vector<std::uint8_t> r(28, 'w');
  // Creating: the header write fails.
  file_fault_inject("f.dat", FileOp::kWrite, 1, ENOSPC);
  EXPECT_EQ(ucreat("f.dat", UF_RDWR | UF_HEADER, 28), kNoSlot);
  EXPECT_EQ(g_messages, one(error("Disk may be full", path, "ucreat")));
  EXPECT_EQ(ufile_slot(0), nullptr);

  int slot = make_records("f.dat", 2, 28);
  // Leaves 2 records with record 1 free. This is the state that each failed call below must fall
  // back to.
  ASSERT_TRUE(ubdelete(slot, 1));
  struct Case {
    const char* what;
    // An append or delete writes the record first and the header second, so 1 hits the record and
    // 2 the header. Taking a record from the chain writes just the header, so there 1 is the
    // header.
    int nth;  // which write of the call fails
    std::function<bool()> call;
    std::string line;
  };
  const Case cases[] = {
      {"record of an append", 1, [&] { return ubwrite(slot, r, 3); },
       error("Disk may be full", path, "uwrite")},
      {"header after an append", 2, [&] { return ubwrite(slot, r, 3); },
       error("Disk may be full", path, "ubwrite")},
      {"free link", 1, [&] { return ubdelete(slot, 2); },
       error("Disk write error", path, "uwrite")},
      {"header after a delete", 2, [&] { return ubdelete(slot, 2); },
       error("Disk may be full", path, "ubdelete")},
      {"header after a chain take", 1, [&] { return uballoc(slot) != 0; },
       error("Disk may be full", path, "uballoc")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_messages.clear();
    file_fault_inject("f.dat", FileOp::kWrite, c.nth, ENOSPC);
    EXPECT_FALSE(c.call());
    EXPECT_EQ(g_messages, one(c.line));
    // The slot still describes the file: 2 records, record 1 free.
    EXPECT_EQ(ubeof(slot), 3u);
    EXPECT_EQ(ufile_slot(slot)->free_head, 1);
  }
  // A chain read that fails.
  g_messages.clear();
  // uballoc has to read the head record for its link, so a failed read yields 0, which is no valid
  // record number.
  file_fault_inject("f.dat", FileOp::kRead, 1, EINVAL);
  EXPECT_EQ(uballoc(slot), 0u);
  EXPECT_EQ(g_messages, one(error("Disk read error", path, "uread")));

  // The failures left the slot's counts as the header on disk has them: nothing is out of date.
  EXPECT_FALSE(ufile_slot(slot)->header_dirty);
  uclose(slot);
  slot = uopen("f.dat", UF_RDWR | UF_HEADER, 28);
  ASSERT_NE(slot, kNoSlot);
  EXPECT_EQ(ubeof(slot), 3u);
  EXPECT_EQ(ufile_slot(slot)->free_head, 1);
}

TEST_F(RecordFileTest, ProgramKilledMidWorkLeavesConsistentFiles) {
  pid_t pid = ::fork();
  if (pid == 0) {
    // The child has its own copy of the message list, which the parent never sees, so its messages
    // go to standard error instead.
    ufile_set_message_sink(nullptr);
    int slot = ucreat("indiv2.dat", UF_RDWR | UF_HEADER, 92);
    std::vector<std::uint8_t> r(92, 'k');
    bool ok = slot != kNoSlot;
    for (RecordNumber n = 1; ok && n <= 10; ++n) ok = ubwrite(slot, r, n);
    // Deleting 4 and 7 makes the chain 7 -> 4; taking 7 leaves 4 as the head, which the parent
    // expects to find in the header.
    ok = ok && ubdelete(slot, 4) && ubdelete(slot, 7) && uballoc(slot) == 7;
    if (!ok) ::_exit(1);
    ::raise(SIGKILL);  // no close, no exit handlers
    ::_exit(2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // Tells the intended kill from an ordinary exit: status 1 means that one of the child's steps
  // failed before it.
  ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
  int slot = uopen("indiv2.dat", UF_RDWR | UF_HEADER, 92);
  ASSERT_NE(slot, kNoSlot);
  EXPECT_EQ(ubeof(slot), 11u);
  EXPECT_EQ(ufile_slot(slot)->free_head, 4);
  EXPECT_EQ(uballoc(slot), 4u);
  EXPECT_TRUE(g_messages.empty());
}

TEST_F(RecordFileTest, NamesAreCompletedByTheDirectoryRule) {
  std::string other = dir_ + "other/";
  std::string drive = dir_ + "drive/";
  fs::create_directory(other);
  fs::create_directory(drive);
  // The variable stands for drive Q. The cases below show that the drive letter works in either
  // case and with or without a backslash after the colon.
  setenv("QLN_DRIVE_Q", drive.c_str(), 1);
  struct Case {
    const char* name;
    std::string path;
  };
  const Case cases[] = {
      {"bare.dat", dir_ + "bare.dat"},
      {"Q:\\DRIVE.DAT", drive + "DRIVE.DAT"},
      {"q:onroot.dat", drive + "onroot.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int slot = ucreat(c.name, UF_RDWR);
    ASSERT_NE(slot, kNoSlot);
    EXPECT_EQ(ufile_slot(slot)->path, c.path);
    EXPECT_TRUE(fs::exists(c.path));
    uclose(slot);
  }
  // substr(1) drops the leading slash, which the backslash replaces; the loop then turns the
  // remaining slashes.
  std::string absolute = "\\" + other.substr(1) + "ABS.DAT";  // "\tmp\...\other\ABS.DAT"
  for (char& ch : absolute) {
    if (ch == '/') ch = '\\';
  }
  int slot = ucreat(absolute, UF_RDWR);
  ASSERT_NE(slot, kNoSlot);
  EXPECT_EQ(ufile_slot(slot)->path, other + "ABS.DAT");
  uclose(slot);

  // Saved prefixes nest.
  upushdir(other);
  EXPECT_EQ(upath("x.dat").path, other + "x.dat");
  // An empty prefix is saved and restored like any other; under it a bare name stays as it is.
  upushdir("");
  EXPECT_EQ(upath("x.dat").path, "x.dat");
  upopdir();
  EXPECT_EQ(u_data_dir(), other);
  upopdir();
  EXPECT_EQ(u_data_dir(), dir_);
  EXPECT_TRUE(g_messages.empty());
}

TEST_F(RecordFileTest, PlainFilesAndUnlink) {
  int slot = ucreat("print.dat", UF_WRITE);
  ASSERT_NE(slot, kNoSlot);
  EXPECT_EQ(uwrite(slot, bytes_of("line one\r\n")), 10);
  EXPECT_EQ(useek(slot, 0, 2), 10);
  uclose(slot);
  EXPECT_EQ(contents("print.dat"), "line one\r\n");  // no header, no newline translation

  slot = uopen("print.dat", UF_READ, 2);
  std::vector<std::uint8_t> buf(64);
  // From position 5 of 10 bytes, a 64-byte buffer receives the 5 that are left; a short read is a
  // result and not an error.
  EXPECT_EQ(useek(slot, 5, 0), 5);
  EXPECT_EQ(uread(slot, buf), 5);
  // A file without header accepts any record number but 0.
  EXPECT_TRUE(ubread(slot, std::span(buf).first(2), 3));
  // Without a header area record 3 starts at 2 * (3 - 1) = 4, the blank after "line".
  EXPECT_EQ(std::string(buf.begin(), buf.begin() + 2), " o");
  uclose(slot);

  EXPECT_TRUE(uunlink("print.dat"));
  EXPECT_FALSE(fs::exists(dir_ + "print.dat"));
  // The second delete also returns false, but silently; u_missing is what tells an absent file
  // from a failed delete.
  EXPECT_FALSE(uunlink("print.dat"));
  EXPECT_TRUE(u_missing);
  EXPECT_TRUE(g_messages.empty());
}

}  // namespace

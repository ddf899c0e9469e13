/*
 * Builds a small, sound set of data files in a temporary directory, damages one thing at a time,
 * and checks that data_check reports that damage by record and number. Damage goes in by two
 * routes: through the record buffers, which are changed and then written out, or straight into the
 * bytes of a finished file, for states the record layer would not be used to write. The
 * table-driven tests rebuild the set for each case, so the order is SetUp, change the buffers,
 * write, damage the bytes, check. Expected texts are parts of lines in some tests and whole lines
 * in others, and extra problems beside the expected one do not fail a case.
 */
#include "store/data_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "store/record_file.h"
#include "store/records.h"
#include "testing/store_dir.h"
#include "testing/test_support.h"

namespace {

// A family: father 1, mother 2, children 3 (older) and 4 (younger) in marriage 1, and a second
// marriage 2 of the father with wife 5.
class DataCheckTest : public StoreDirTest {
 protected:
  // Fills the buffers in memory; nothing of the family reaches the disk until write(). The
  // children chain runs from youngest_child 4 through older_sibling to 3, and the father's
  // marriages run from own_marriage 1 through husband_next_marriage to 2. The tests call this
  // again between cases: it restores the fields set here but leaves any other field as the last
  // case left it.
  void SetUp() override {
    StoreDirTest::SetUp();
    ASSERT_TRUE(data_files_create());
    for (int i = 1; i <= 5; ++i) people_[i].record.set_sex(i == 1 || i == 3 ? 'M' : 'F');
    people_[1].record.set_own_marriage(1);
    people_[2].record.set_own_marriage(1);
    people_[5].record.set_own_marriage(2);
    people_[3].record.set_parents_marriage(1);
    people_[4].record.set_parents_marriage(1);
    people_[4].record.set_older_sibling(3);
    families_[1].record.set_husband(1);
    families_[1].record.set_wife(2);
    families_[1].record.set_youngest_child(4);
    families_[1].record.set_husband_next_marriage(2);
    families_[2].record.set_husband(1);
    families_[2].record.set_wife(5);
  }
  // Puts buffer i into record i and closes the files afterwards, because the checker reads the
  // files on its own and not through the open record layer.
  void write() {
    for (int i = 1; i <= 5; ++i) ASSERT_TRUE(indiv_write(people_[i], static_cast<RecordNumber>(i)));
    for (int m = 1; m <= 2; ++m)
      ASSERT_TRUE(marr_write(families_[m], static_cast<RecordNumber>(m)));
    data_close_all();
  }

  // Runs the check afresh on each call, so it shows the directory as it is now, one line per
  // problem. A sound set gives an empty string.
  std::string problems() {
    DataCheckReport r = data_check(dir_);
    std::string out;
    for (const std::string& p : r.problems) out += p + "\n";
    return out;
  }

  // Element 0 is unused, so that an index is also the record number.
  IndividualBuffer people_[6];
  MarriageBuffer families_[3];
};

}  // namespace

TEST_F(DataCheckTest, SoundFamily) {
  write();
  DataCheckReport r = data_check(dir_);
  EXPECT_TRUE(r.sound()) << problems();
  EXPECT_EQ(r.individuals, 5);
  EXPECT_EQ(r.marriages, 2);
}

TEST_F(DataCheckTest, BrokenLinksAreNamed) {
  struct Case {
    const char* what;
    // Gets both whole arrays, so a case can break either side of a link. A plain function pointer
    // is enough because these lambdas capture nothing.
    void (*damage)(IndividualBuffer* p, MarriageBuffer* f);
    const char* expected;
  };
  // Each case breaks one link and leaves its counterpart in place. With youngest_child set to 3,
  // for example, the chain of marriage 1 starts at 3 and never reaches 4, while person 4 still
  // names marriage 1 as the parents' marriage.
  const Case cases[] = {
      {"child points elsewhere",
       [](IndividualBuffer* p, MarriageBuffer*) { p[4].record.set_parents_marriage(2); },
       "marr2.dat record 1: child 4 has parents_marriage 2"},
      {"child out of every chain",
       [](IndividualBuffer*, MarriageBuffer* f) { f[1].record.set_youngest_child(3); },
       "indiv2.dat record 4: parents_marriage 1 does not have this person among its children"},
      {"cycle of siblings",
       [](IndividualBuffer* p, MarriageBuffer*) { p[3].record.set_older_sibling(4); },
       "children chain runs in a circle"},
      {"own marriage not his",
       [](IndividualBuffer* p, MarriageBuffer*) { p[5].record.set_own_marriage(1); },
       "indiv2.dat record 5: own_marriage 1 is a marriage this person is not in"},
      {"second marriage unchained",
       [](IndividualBuffer*, MarriageBuffer* f) { f[1].record.set_husband_next_marriage(0); },
       "marr2.dat record 2: not on the marriage chain of spouse 1"},
      {"link beyond the end", [](IndividualBuffer*, MarriageBuffer* f) { f[2].record.set_wife(9); },
       "marr2.dat record 2: wife 9 is beyond the end of indiv2.dat"},
      {"next marriage of another man",
       [](IndividualBuffer*, MarriageBuffer* f) { f[2].record.set_husband(3); },
       "husband_next_marriage 2 is not a marriage of husband 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    c.damage(people_, families_);
    write();
    // One broken link can upset several invariants, so the expected text only has to occur
    // somewhere in the list.
    EXPECT_NE(problems().find(c.expected), std::string::npos) << problems();
  }
}

TEST_F(DataCheckTest, DeletedRecordsAndFreeChains) {
  write();
  ASSERT_TRUE(indiv_open(false));
  ASSERT_TRUE(indiv_delete(5));
  data_close_all();
  // Marriage 2 still names the deleted wife.
  EXPECT_NE(problems().find("marr2.dat record 2: wife 5 is a deleted record"), std::string::npos);
  // A record marked deleted but left off the free chain is lost to reuse.
  people_[5].record.set_sex('D');
  families_[2].record.set_wife(0);
  // SetUp makes person 5 female again and restores the link with marriage 2, so the changes for
  // this part have to come after it.
  SetUp();
  // Written as an ordinary record, the mark does not pass through indiv_delete, which is what
  // leaves the record off the free chain. Both ends of the link with marriage 2 are cut as well,
  // so that no link to a deleted record is left.
  people_[5].record.set_sex('D');
  people_[5].record.set_own_marriage(0);
  families_[2].record.set_wife(0);
  write();
  EXPECT_NE(problems().find("indiv2.dat record 5: deleted but not on the free chain"),
            std::string::npos)
      << problems();
}

TEST(DataCheck, MissingFilesAreUnreadable) {
  DataCheckReport r = data_check(test_make_temp_dir());
  // sound() is false whenever unreadable is set, whatever the problem list holds.
  EXPECT_TRUE(r.unreadable);
  EXPECT_FALSE(r.sound());
}

namespace {

// indiv2.dat: a 92-byte header area, then the records.
constexpr std::size_t kIndivArea = 92;

// The text must be exactly 21 characters long; any other length would shift all the records behind
// it.
void put_header(std::string* file, const std::string& text) { file->replace(0, 21, text); }

// Sets the free-chain link (the first 4 bytes) of a record.
void put_link(std::string* file, int record, std::uint32_t to) {
  // The link is stored lowest byte first. Records count from 1 and the header area is as long as
  // one record, so record 5 starts at 92 * 5 = 460, and a file of five records has 92 + 5 * 92 =
  // 552 bytes.
  for (std::size_t i = 0; i < 4; ++i) {
    (*file)[kIndivArea * static_cast<std::size_t>(record) + i] = static_cast<char>(to >> (8 * i));
  }
}

}  // namespace

// The checker's own reports on the file frame: the header's text, its counts against the size
// of the file, and the free chain. Each case damages the bytes of a sound indiv2.dat whose
// record 5 is deleted (the head of the free chain).
TEST_F(DataCheckTest, HeaderAndFreeChainDamageIsNamed) {
  struct Case {
    const char* what;
    void (*damage)(std::string* file);
    std::vector<std::string> expected;
    // True only where the header cannot be read as numbers; wrong counts and broken chains are
    // problems in a file that can still be used.
    bool unreadable;
  };
  const Case cases[] = {
      {"a file shorter than a header",
       [](std::string* f) { f->resize(10); },
       {"indiv2.dat: header shorter than 21 bytes"},
       true},
      {"a header that is not one",
       [](std::string* f) { (*f)[0] = 'x'; },
       {"indiv2.dat: damaged header"},
       true},
      {"letters in the count",
       [](std::string* f) { (*f)[2] = 'A'; },
       {"indiv2.dat: damaged header"},
       true},
      {"more records than the file holds",
       [](std::string* f) { put_header(f, test_record_header(9, 5)); },
       {"indiv2.dat: header counts 9 records but the file holds only 552 bytes"},
       false},
      {"a count beyond 16 bits",
       [](std::string* f) { put_header(f, test_record_header(70000, 5)); },
       {"indiv2.dat: record count 70000 beyond 65535",
        "indiv2.dat: header counts 70000 records but the file holds only 552 bytes"},
       false},
      {"bytes after the last record",
       [](std::string* f) { f->append(10, '\0'); },
       {"indiv2.dat: file is 10 bytes longer than its 5 records"},
       false},
      {"a free head past the records",
       [](std::string* f) { put_header(f, test_record_header(5, 8)); },
       {"indiv2.dat: free chain head 8 beyond the record count 5",
        "indiv2.dat record 5: deleted but not on the free chain"},
       false},
      {"a free link past the records",
       [](std::string* f) { put_link(f, 5, 9); },
       {"indiv2.dat: free chain link 9 beyond the record count"},
       false},
      {"a free chain in a circle",
       [](std::string* f) { put_link(f, 5, 5); },
       {"indiv2.dat: free chain runs in a circle at record 5"},
       false},
      {"a live record on the free chain",
       [](std::string* f) {
         // The chain now runs from 4 to 5. Record 5 stays reachable, so the live record 4 is what
         // is wrong with it.
         put_header(f, test_record_header(5, 4));
         put_link(f, 4, 5);
       },
       {"indiv2.dat record 4: on the free chain but not deleted"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // Person 5 and marriage 2 are about to be deleted, so the links to them and between them are
    // cut first. A link left behind would be reported as pointing to a deleted record and the
    // starting set would not be sound.
    people_[5].record.set_own_marriage(0);
    people_[1].record.set_own_marriage(1);
    families_[1].record.set_husband_next_marriage(0);
    families_[2].record.set_husband(0);
    families_[2].record.set_wife(0);
    write();
    ASSERT_TRUE(marr_open(false));
    ASSERT_TRUE(marr_delete(2));
    ASSERT_TRUE(indiv_open(false));
    ASSERT_TRUE(indiv_delete(5));
    data_close_all();
    // Proves the set sound before the damage, so that what is reported afterwards comes from the
    // damaged bytes.
    ASSERT_TRUE(data_check(dir_).sound()) << problems();
    std::string file = contents("indiv2.dat");
    c.damage(&file);
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the check. The name is added without a slash, so dir_ has to end in one.
    std::ofstream(dir_ + "indiv2.dat", std::ios::binary | std::ios::trunc) << file;
    const DataCheckReport r = data_check(dir_);
    EXPECT_EQ(r.unreadable, c.unreadable);
    for (const std::string& want : c.expected) {
      // Compares whole lines, unlike the substring search in the family link cases.
      EXPECT_NE(std::find(r.problems.begin(), r.problems.end(), want), r.problems.end())
          << want << "\n"
          << problems();
    }
  }
}

// The set must be whole: a required file missing or not a file, the other files noted when
// absent; files found whatever their case; a journal left behind; the name tree's loops, order,
// links and free chain; place and temple numbers. The checker never throws.
TEST_F(DataCheckTest, CompleteSetAndNameTree) {
  write();
  namespace fs = std::filesystem;
  auto report = [&] { return data_check(dir_); };
  // Formats a report already taken, so a failure message shows the same run that was tested.
  auto lines = [](const DataCheckReport& r) {
    std::string out;
    for (const std::string& p : r.problems) out += p + "\n";
    return out;
  };
  ASSERT_TRUE(report().sound()) << lines(report());
  // SetUp does not touch fields such as the birth place or the sealing temple, so the buffers are
  // cleared first; otherwise place 9 from one case would still be there in the next.
  auto fresh = [&] {
    for (IndividualBuffer& p : people_) p = IndividualBuffer{};
    for (MarriageBuffer& f : families_) f = MarriageBuffer{};
    SetUp();
  };

  // Copied from a DOS disk: upper-case names are found.
  fs::rename(dir_ + "/name2.dat", dir_ + "/NAME2.DAT");
  EXPECT_TRUE(report().sound()) << lines(report());
  fs::rename(dir_ + "/NAME2.DAT", dir_ + "/name2.dat");

  struct Case {
    const char* what;
    std::function<void()> damage;
    const char* expected;
    bool unreadable;
  };
  const std::string names = test_file_bytes(dir_ + "/name2.dat");
  // A name record is 21 bytes: the left link in bytes 0 and 1, the text from byte 2, padded with
  // zeros, and the right link in bytes 19 and 20, both links low byte first. The text may have at
  // most 17 characters before it meets the right link.
  auto name_record = [&](std::uint16_t left, const char* text, std::uint16_t right) {
    std::string r(21, '\0');
    r[0] = static_cast<char>(left & 0xFF);
    r[1] = static_cast<char>(left >> 8);
    std::copy(text, text + std::strlen(text), r.begin() + 2);
    r[19] = static_cast<char>(right & 0xFF);
    r[20] = static_cast<char>(right >> 8);
    return r;
  };
  // The header is padded with spaces to 21 bytes, so head must not be longer than that. Two
  // records make a file of 21 + 2 * 21 = 63 bytes.
  auto put_names = [&](const std::string& head, std::vector<std::string> records) {
    std::string bytes = head + std::string(21 - head.size(), ' ');
    for (const std::string& r : records) bytes += r;
    std::ofstream(dir_ + "/name2.dat", std::ios::binary | std::ios::trunc) << bytes;
  };
  const Case cases[] = {
      {"no name2.dat", [&] { fs::remove(dir_ + "/name2.dat"); }, "name2.dat: missing", true},
      {"indiv2.dat a directory",
       [&] {
         // The file has to go first, since a directory cannot be created under a name already
         // taken.
         fs::remove(dir_ + "/indiv2.dat");
         fs::create_directory(dir_ + "/indiv2.dat");
       },
       "indiv2.dat: not an ordinary file", true},
      {"a journal left", [&] { std::ofstream(dir_ + "/qln.jnl") << "x"; },
       "qln.jnl: a change was interrupted", false},
      {"loop in the name tree",
       [&] {
         // Record 1 links left to 2 and record 2 links left back to 1, so a walk of the tree meets
         // the root again.
         put_names(" 2         0", {name_record(2, "NAME", 0), name_record(1, "ADAMS", 0)});
       },
       "name2.dat record 1: reached twice in the name tree", false},
      {"names out of order",
       [&] {
         // SMITH hangs on the left of NAME, where only texts that sort before it belong.
         put_names(" 2         0", {name_record(2, "NAME", 0), name_record(0, "SMITH", 0)});
       },
       "\"SMITH\" is out of order", false},
      {"link beyond the file", [&] { put_names(" 1         0", {name_record(0, "NAME", 7)}); },
       "right link 7 is beyond the end", false},
      {"free head at a name in the tree",
       [&] {
         // The tree itself is in order here; the fault is that the free head in the header also
         // names record 2, the left child of the root.
         put_names(" 2         2", {name_record(2, "NAME", 0), name_record(0, "ADAMS", 0)});
       },
       "name2.dat record 2: on the free chain but in the name tree", false},
      {"place beyond name2.dat",
       [&] {
         // The loop wrote the records before calling this, so a change to the buffers needs a
         // second write to reach the disk.
         people_[2].record.set_birth(EventData{.place = {0, 0, 9, 0}});
         write();
       },
       "indiv2.dat record 2: place number 9 is beyond the end of name2.dat", false},
      {"temple beyond name2.dat",
       [&] {
         families_[1].record.set_sealing(OrdinanceData{.temple = 8});
         write();
       },
       "marr2.dat record 1: temple number 8 is beyond the end of name2.dat", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    write();
    // Comes after write(), because most of these cases change files that must already exist.
    c.damage();
    DataCheckReport r = report();
    EXPECT_FALSE(r.sound());
    EXPECT_EQ(r.unreadable, c.unreadable);
    // The one case that expects cannot_check is picked out by its label, so a change to that label
    // has to be made here too. A missing name2.dat is unreadable, yet does not set this flag.
    EXPECT_EQ(r.cannot_check, std::string(c.what) == "indiv2.dat a directory");
    EXPECT_NE(lines(r).find(c.expected), std::string::npos) << lines(r);
  }

  // The other files may be missing: a note each, and the set is still sound.
  fresh();
  write();
  // remove only returns false for a file that is not there, so the list may name files that were
  // never created.
  for (const char* f : {"reptitl2.dat", "namadd2.dat", "notes2.dat"}) fs::remove(dir_ + "/" + f);
  DataCheckReport r = report();
  EXPECT_TRUE(r.sound()) << lines(r);
  EXPECT_NE(std::find(r.notes.begin(), r.notes.end(), "reptitl2.dat: not present"), r.notes.end());
}

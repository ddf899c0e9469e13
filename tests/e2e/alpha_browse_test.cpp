// The alphabetic browse through the whole program: from the pedigree browser's "A", on the
// generated tree of 300 people (the screen against its golden file, a letter jump, the hand-over
// of the highlighted person, a stale entry) and on 65,509 people, the most the index holds
// (letter jumps and paging at both ends).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>

#include "base/config_block.h"
#include "store/alpha_index.h"
#include "store/record_file.h"
#include "store/records.h"
#include "testing/data_set_files.h"
#include "testing/golden.h"
#include "testing/many_people.h"
#include "testing/named_people.h"
#include "testing/program_session.h"
#include "testing/test_support.h"

namespace {

// alpha.dat as its bytes hold it: the individual of entry i and the first entry of a letter.
struct AlphaFile {
  explicit AlphaFile(const std::string& dir) : bytes(test_file_bytes(dir + "/alpha.dat")) {}
  unsigned u16(std::size_t at) const {
    return static_cast<unsigned char>(bytes[at]) |
           static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
  }
  unsigned count() const { return static_cast<unsigned>(bytes.size() / 12) - 2 - 26; }
  unsigned person(unsigned i) const { return u16(24 + (i - 1) * 12); }
  unsigned letter(char c) const {
    return u16(24 + (count() + static_cast<unsigned>(c - 'A')) * 12);
  }
  std::string bytes;
};

class AlphaBrowseSession : public ::testing::Test {
 protected:
  void SetUp() override {
    config().set_flag(cfg::kRebuildAlphaIndex, false);
    config().set_u32(cfg::kPedigreeStartRin, 1);
  }
};

TEST_F(AlphaBrowseSession, BrowsesByLetterAndHandsTheHighlightedPersonOver) {
  const std::string dir = test_sample_data_dir(300, 11);
  DataSetFiles d(dir);
  {
    ProgramSession s({"qln"}, dir);
    s.keys("ENTER \"4\" \"A\"");
    EXPECT_EQ(s.row(0).substr(31), "ALPHABETIC BROWSE");
    test_expect_golden(s.screen(), "tests/e2e/testdata/alpha_browse.txt");
    const AlphaFile alpha(dir);
    ASSERT_EQ(alpha.count(), 300u);
    // Record 1 is the current person: its entry is highlighted at row 11.
    const unsigned k = alpha.letter('K');
    ASSERT_NE(k, 0u);
    s.keys("\"k\"");
    const IndividualRecord first_k = d.person(static_cast<int>(alpha.person(k)));
    std::string surname = d.name(first_k.surname());
    std::transform(surname.begin(), surname.end(), surname.begin(), ::toupper);
    EXPECT_EQ(test_row_from(s.row(11), 1).substr(0, surname.size() + 1), surname + ",");
    // X makes the highlighted person the browser's person.
    s.keys("\"X\"");
    EXPECT_NE(s.row(2).find(surname), std::string::npos);
    EXPECT_NE(s.row(2).find("-" + std::to_string(alpha.person(k))), std::string::npos);
    s.keys("\"X\" \"0\"");
  }

  // A stale entry: the first K is deleted and the index not rebuilt. It is still listed, its
  // panel is empty and it cannot be chosen: the browser keeps its person.
  const unsigned stale = AlphaFile(dir).person(AlphaFile(dir).letter('K'));
  uinit(kRecordSlots);
  usetdir(dir + "/");
  ASSERT_TRUE(indiv_delete(static_cast<RecordNumber>(stale)));
  data_close_all();
  ucloseall();
  // The program puts its configuration back when it ends.
  SetUp();
  ProgramSession s({"qln"}, dir);
  s.keys("ENTER \"4\" \"A\" \"K\"");
  EXPECT_EQ(AlphaFile(dir).person(AlphaFile(dir).letter('K')), stale);
  for (int row = 4; row <= 18; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(test_row_from(s.row(row), 40), "");
  }
  s.keys("\"X\"");
  EXPECT_NE(s.row(2).find("-1"), std::string::npos);  // still record 1
}

TEST_F(AlphaBrowseSession, PagesAndLettersAtBothEndsOfTheFullestIndex) {
  const std::string dir = test_make_temp_dir();
  uinit(kRecordSlots);
  usetdir(dir + "/");
  ASSERT_TRUE(data_files_create());
  build_many_people(kAlphaMaxEntries);
  ucloseall();

  ProgramSession s({"qln"}, dir);
  s.keys("ENTER \"4\" \"A\"");
  const AlphaFile alpha(dir);
  ASSERT_EQ(alpha.count(), kAlphaMaxEntries);
  const auto entry_row = [&](int row) { return test_row_from(s.row(row), 1); };
  const auto shows = [&](int row, unsigned i) {
    const unsigned k = alpha.person(i);
    std::string surname = many_people_surname(k);
    std::transform(surname.begin(), surname.end(), surname.begin(), ::toupper);
    return entry_row(row).rfind(surname + "," + many_people_given(k) + "-" + std::to_string(k),
                                0) == 0;
  };
  // The end: the last entry on row 20; Down and PgDn stay there.
  s.keys("END");
  EXPECT_TRUE(shows(20, kAlphaMaxEntries));
  EXPECT_TRUE(shows(19, kAlphaMaxEntries - 1));
  s.keys("DOWN PGDN");
  EXPECT_TRUE(shows(20, kAlphaMaxEntries));
  // The last letter: Z, highlighted on the same row.
  s.keys("\"A\" \"Z\"");
  EXPECT_TRUE(shows(20, alpha.letter('Z')));
  // The start: the first entry on row 2; Up and PgUp stay there.
  s.keys("HOME");
  EXPECT_TRUE(shows(2, 1));
  s.keys("UP PGUP");
  EXPECT_TRUE(shows(2, 1));
  EXPECT_TRUE(shows(3, 2));
  // Paging: 18 entries a page down; back up below entry 21 goes to the first.
  s.keys("PGDN PGDN");
  EXPECT_TRUE(shows(2, 37));
  s.keys("PGUP");
  EXPECT_TRUE(shows(2, 19));
  s.keys("PGUP");
  EXPECT_TRUE(shows(2, 1));
  s.keys("\"X\"");
  EXPECT_NE(s.row(2).find("-" + std::to_string(alpha.person(1))), std::string::npos);
}

TEST_F(AlphaBrowseSession, AnEmptyDataSetHasNothingToBrowse) {
  const std::string dir = test_make_temp_dir();
  uinit(kRecordSlots);
  usetdir(dir + "/");
  ASSERT_TRUE(data_files_create());
  ucloseall();
  ProgramSession s({"qln"}, dir);
  s.keys("ENTER \"4\"");
  EXPECT_EQ(s.row(22), "There are no individuals on this data disk. Press <Return>");
  s.keys("ENTER");
  EXPECT_NE(s.screen().find("MAIN MENU"), std::string::npos);
  EXPECT_FALSE(std::ifstream(dir + "/alpha.dat").good());
}

}  // namespace

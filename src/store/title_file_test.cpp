/*
 * Checks the report heading, the two one-record files and the starting numbers by writing records
 * and reading them back, through the store functions and as raw file bytes. The fixture starts
 * without data files, so tests that need them call data_files_create first, while the missing-file
 * test depends on their absence. Messages from the store layer gather in g_messages, which each
 * test inspects to tell quiet failures from reported ones.
 */
#include "store/title_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "store/patron_file.h"
#include "store/records.h"
#include "testing/store_dir.h"
#include "testing/test_support.h"

namespace {

namespace fs = std::filesystem;

// Bound by reference, so g_messages.clear() empties the list that the store layer fills and not a
// copy.
std::vector<std::string>& g_messages = store_test_messages();

class TitleFileTest : public StoreDirTest {
 protected:
  void SetUp() override { StoreDirTest::SetUp(); }
  void TearDown() override { StoreDirTest::TearDown(); }
  // Puts the bytes in place without title_encode, which cuts at 79 characters and so could not
  // produce the full 80-byte field that one case needs.
  void store_title(std::string_view title, std::int32_t disk) {
    TitleBytes bytes{};
    put_text(bytes, title_layout::kReportTitle, title_layout::kReportTitleWidth, title);
    put_i32le(bytes, title_layout::kDiskNumber, disk);
    put_i32le(bytes, title_layout::kFirstRin, 1);
    put_i32le(bytes, title_layout::kFirstMrin, 1);
    ASSERT_TRUE(title_write(bytes));
  }
};

TEST_F(TitleFileTest, ReportTitleCarriesTheDiskNumberWhenThereIsRoom) {
  ASSERT_TRUE(data_files_create());
  struct Case {
    std::string title;
    std::int32_t disk;
    std::string expected;
  };
  const std::string t65(65, 'A');
  const std::string t66(66, 'B');
  // 65 characters is the longest title that still gets its disk number and 66 the shortest that
  // loses it, so t65 and t66 stand on either side of kDiskNumberTitleMax.
  const Case cases[] = {
      {"FAMILY OF JOHN SMITH", 2, "FAMILY OF JOHN SMITH (Disk 2)"},
      {"FAMILY OF JOHN SMITH", 0, "FAMILY OF JOHN SMITH"},
      {"", 7, " (Disk 7)"},
      {t65, 99999, t65 + " (Disk 99999)"},
      {t66, 3, t66},
      {std::string(79, 'C'), 3, std::string(79, 'C')},
      // A title stored full, without its terminator, stops at 79 characters.
      {std::string(80, 'D'), 0, std::string(79, 'D')},
      // A disk number from a damaged record cannot push the heading past 79 characters.
      {t65, -2147483647 - 1, (t65 + " (Disk -2147483648)").substr(0, 79)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    store_title(c.title, c.disk);
    EXPECT_TRUE(report_title_load());
    EXPECT_EQ(report_title(), c.expected);
  }
  EXPECT_TRUE(g_messages.empty());
}

TEST_F(TitleFileTest, MissingFilesReadAsEmptyQuietlyButAWriteSaysSo) {
  EXPECT_FALSE(title_write(TitleBytes{}));  // nothing to write to
  ASSERT_EQ(g_messages.size(), 1u);
  // A search from position 0 backwards can match only at the start, so this is a prefix test.
  EXPECT_EQ(g_messages[0].rfind("Error: ", 0), 0u);
  EXPECT_NE(g_messages[0].find("reptitl2.dat (uopen)"), std::string::npos);
  g_messages.clear();

  TitleBytes title;
  // With 0x55 in place beforehand, the zeros compared below can come only from the clearing in
  // title_read.
  title.fill(0x55);
  EXPECT_FALSE(title_read(title));
  EXPECT_EQ(title, TitleBytes{});
  EXPECT_FALSE(report_title_load());
  EXPECT_EQ(report_title(), "");

  PatronBytes patron;
  patron.fill(0x55);
  EXPECT_FALSE(patron_read(patron));
  EXPECT_EQ(patron, PatronBytes{});
  EXPECT_TRUE(g_messages.empty());
  EXPECT_FALSE(patron_write(patron));
  EXPECT_EQ(g_messages.size(), 1u);
  // A failed open has to leave kNoSlot behind, or the next access would skip opening the file.
  EXPECT_EQ(data_files.patron, kNoSlot);
  EXPECT_EQ(data_files.title, kNoSlot);
}

TEST_F(TitleFileTest, RecordsRoundTripThroughTheirFiles) {
  ASSERT_TRUE(data_files_create());
  const PatronRecord patron{.patron_name = std::string(45, 'N'),  // cut to 40
                            .address1 = "12 Main Street",
                            .address2 = "Springfield",
                            .address3 = "",
                            .telephone = "555-0100",
                            .stake = "North Stake",
                            .stake_unit = "1234567"};
  PatronBytes bytes{};
  patron_encode(patron, bytes);
  ASSERT_TRUE(patron_write(bytes));
  EXPECT_EQ(data_files.patron, kNoSlot);  // closed again at once
  PatronBytes back;
  ASSERT_TRUE(patron_read(back));
  PatronRecord expected = patron;
  expected.patron_name.resize(40);
  EXPECT_EQ(patron_decode(back), expected);
  EXPECT_EQ(back[40], 0);  // terminated
  std::string file = contents("namadd2.dat");
  ASSERT_EQ(file.size(), 2u * 224);
  // The one-record header takes the first 224 bytes, and the name takes 41 more: 40 characters and
  // a terminator.
  EXPECT_EQ(file.substr(224 + 41, 15), std::string("12 Main Street\0", 15));
  EXPECT_EQ(file.substr(224 + 216, 8), std::string("1234567\0", 8));

  const TitleRecord title{
      .report_title = "THE SMITHS", .disk_number = -4, .first_rin = 1000, .first_mrin = 70};
  TitleBytes tb{};
  title_encode(title, tb);
  ASSERT_TRUE(title_write(tb));
  TitleBytes tback;
  ASSERT_TRUE(title_read(tback));
  EXPECT_EQ(title_decode(tback), title);
  // Skips the 92-byte header and the 80-byte title. The numbers are little-endian: -4 is FC FF FF
  // FF, 1000 is 0x3E8 and so E8 03 00 00, and 70 is 46 00 00 00.
  EXPECT_EQ(contents("reptitl2.dat").substr(92 + 80),
            std::string("\xFC\xFF\xFF\xFF\xE8\x03\0\0\x46\0\0\0", 12));
  start_numbers_load();
  EXPECT_EQ(start_rin, 1000u);
  EXPECT_EQ(start_mrin, 70u);
  // Both numbers are globals that outlive the test, so they go back to 1 for the tests that
  // follow.
  start_rin = 1;
  start_mrin = 1;
  EXPECT_TRUE(g_messages.empty());
}

}  // namespace

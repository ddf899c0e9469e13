/*
 * Drives the two edit screens with scripted keys and then checks the drawn rows, the stored bytes
 * and the shared starting numbers. A test queues keys on a ScriptedConsole and calls run(), which
 * also returns when the keys give out, so a screen can be examined while it still waits for input.
 * The fixture creates fresh data files and registers the field types before any form is drawn.
 * Expected records are spelled out byte by byte with field() and le32(), so most layout checks do
 * not lean on the encoders under test.
 */
#include "store/title_screens.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/config_block.h"
#include "console/field_format.h"
#include "console/field_types.h"
#include "console/screen.h"
#include "platform/device_error.h"
#include "store/patron_file.h"
#include "store/records.h"
#include "store/title_file.h"
#include "testing/scripted_console.h"
#include "testing/store_dir.h"
#include "testing/test_support.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string>& g_messages = store_test_messages();

// Gives the expected row for text that starts at column `col`, without trailing blanks, as the
// console rows are compared.
std::string pad(int col, std::string_view text) {
  return std::string(static_cast<std::size_t>(col), ' ') + std::string(text);
}

std::string le32(std::int32_t v) {
  std::string s(4, '\0');
  // The value becomes unsigned before the shift, and the lowest byte goes first: 1000 gives E8 03
  // 00 00.
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)));
  return s;
}

// A fixed field as stored: the text, then zeros to the width.
std::string field(std::string_view text, std::size_t width) {
  std::string s(text);
  s.resize(width, '\0');
  return s;
}

// Each test begins with empty records and starting numbers of 1. TearDown sets the numbers back
// and clears the field types, since both are shared by the whole program and would carry over into
// other tests.
class TitleScreens : public StoreDirTest {
 protected:
  void SetUp() override {
    StoreDirTest::SetUp();
    forms_register_builtin_types();
    field_format_register_types();
    start_rin = 1;
    start_mrin = 1;
    ASSERT_TRUE(data_files_create());
  }
  void TearDown() override {
    field_types_clear();
    start_rin = 1;
    start_mrin = 1;
    StoreDirTest::TearDown();
  }
  // Record 1 of a one-record file of `size`-byte records (after its one-record header).
  std::string record1(const std::string& name, std::size_t size) const {
    // The header fills one record's length, so record 1 starts at offset `size`; for the title
    // file that is bytes 92 to 183.
    return contents(name).substr(size, size);
  }
  // Runs the handler until it returns (true) or waits for a key that was not typed (false).
  static bool run(void (*handler)()) {
    try {
      handler();
      return true;
    } catch (const AbortProgram& e) {
      // Only the end of the scripted keys is expected here; an abort for another reason fails the
      // test.
      EXPECT_TRUE(e.end_of_input);
      return false;
    }
  }
  void store_patron(const PatronRecord& patron) {
    PatronBytes bytes{};
    patron_encode(patron, bytes);
    ASSERT_TRUE(patron_write(bytes));
  }
  void store_title(const TitleRecord& title) {
    TitleBytes bytes{};
    title_encode(title, bytes);
    ASSERT_TRUE(title_write(bytes));
  }
  void add_records(int individuals, int marriages) {
    // Numbering starts at 1 because the header takes the place of record 0; the save check
    // likewise subtracts one from ubeof to get the number of records.
    for (int i = 1; i <= individuals; ++i) {
      ASSERT_TRUE(indiv_write(IndividualBuffer{}, static_cast<RecordNumber>(i)));
    }
    for (int i = 1; i <= marriages; ++i) {
      ASSERT_TRUE(marr_write(MarriageBuffer{}, static_cast<RecordNumber>(i)));
    }
    // Closed here so that the screen has to open the files itself, and the later kNoSlot checks
    // speak for its own closing.
    data_close_all();
  }
};

// ---- Patron name and address ----

TEST_F(TitleScreens, PatronScreenShowsTheRecordAndSavesTheEdits) {
  store_patron({.patron_name = "John Smith", .address1 = "Old Road", .stake = "Old Stake"});
  ScriptedConsole con;
  // No keys are queued, so the first wait ends the run and leaves the freshly drawn form to be
  // read.
  EXPECT_FALSE(run(&edit_patron));
  EXPECT_EQ(help_topic, 86);
  // The heading is nested at row 5, column 27, so its own rows 0 to 2 land on rows 5 to 7.
  EXPECT_EQ(con.row(5), pad(27, std::string(23, '-')));
  EXPECT_EQ(con.row(6), pad(27, "PATRON NAME AND ADDRESS"));
  EXPECT_EQ(con.row(7), pad(27, std::string(23, '-')));
  EXPECT_EQ(con.row(9), pad(18, "You may add or modify the name and address:"));
  // Labels end at column 23: "Patron Name:" has 12 characters and starts at 25 - 1 - 12 = 12, and
  // the field follows one blank later.
  EXPECT_EQ(con.row(11), pad(12, "Patron Name: John Smith"));
  EXPECT_EQ(con.row(12), pad(9, "Address Line 1: Old Road"));
  EXPECT_EQ(con.row(13), pad(9, "Address Line 2:"));
  EXPECT_EQ(con.row(14), pad(9, "Address Line 3:"));
  EXPECT_EQ(con.row(15), pad(9, "Home Telephone:"));
  EXPECT_EQ(con.row(16), pad(6, "Stake Unit Number:"));
  EXPECT_EQ(con.row(17), pad(18, "Stake: Old Stake"));
  EXPECT_EQ(con.row(23), "F1 SAVE CHANGES AND EXIT     F2 QUIT WITHOUT SAVING CHANGES");
  EXPECT_EQ(con.cursor_row(), 11);
  EXPECT_EQ(con.cursor_col(), 25);

  // "John Smith" loses "John", "Jane" is inserted; the address is blanked with F10 and typed
  // again; a 41st character of an address line is refused.
  con.keys("DEL DEL DEL DEL INS \"Jane\" ENTER F10 \"" + std::string(41, 'a') +
           "\" ENTER ENTER \"Flat 2\" ENTER \"555-0100\" ENTER \"1234567\" ENTER "
           "END BKSP BKSP BKSP BKSP BKSP \"Hill\" F1");
  const int beeps = con.beeps();
  EXPECT_TRUE(run(&edit_patron));
  // The one extra beep belongs to the refused 41st character.
  EXPECT_EQ(con.beeps(), beeps + 1);
  // The file order differs from the screen order: the stake comes before the stake unit number
  // here, though the form asks for the unit first. The widths add up to 4 * 41 + 2 * 26 + 8 = 224.
  EXPECT_EQ(record1("namadd2.dat", 224), field("Jane Smith", 41) + field(std::string(40, 'a'), 41) +
                                             field("", 41) + field("Flat 2", 41) +
                                             field("555-0100", 26) + field("Old Hill", 26) +
                                             field("1234567", 8));
  EXPECT_TRUE(g_messages.empty());
}

TEST_F(TitleScreens, QuittingThePatronScreenAsksAndKeepsTheFile) {
  store_patron({.patron_name = "Kept"});
  const std::string before = contents("namadd2.dat");
  ScriptedConsole con;
  con.keys("\"Lost\" F2");
  // The keys give out at the question, so run() is false and the prompt is still on the screen.
  EXPECT_FALSE(run(&edit_patron));
  EXPECT_EQ(con.row(22), "Are you sure? (Y/N)");
  // The topic 86 set by edit_patron has been replaced while the question waits.
  EXPECT_EQ(help_topic, 67);
  // No: back to the form, where editing goes on; then yes.
  con.keys("\"Lost\" F2 \"N\" ENTER \"y\" F2 \"Y\"");
  // The lower-case "y" is text typed into the address line after ENTER; the "Y" after the second
  // F2 is what answers the question.
  EXPECT_TRUE(run(&edit_patron));
  EXPECT_EQ(con.keys_left(), 0u);
  EXPECT_EQ(contents("namadd2.dat"), before);
}

TEST_F(TitleScreens, WithoutOrdinanceFieldsTheStakeIsNeitherShownNorChanged) {
  store_patron({.patron_name = "A", .stake = "North Stake", .stake_unit = "77"});
  ScriptedConsole con;
  // With the flag off, edit_patron cuts the 17 form entries to 12 by dropping the end marker and
  // the last four, which are the two stake labels and their fields.
  config().set_flag(cfg::kShowOrdinanceFields, false);
  // Return from the telephone goes round to the name again.
  con.keys("ENTER ENTER ENTER ENTER \"555\" ENTER \"B\" F1");
  EXPECT_TRUE(run(&edit_patron));
  EXPECT_EQ(con.row(16), "");
  EXPECT_EQ(con.row(17), "");
  // The string returned by record1 lives only to the end of this statement, so the decoding has to
  // happen within it.
  const PatronRecord stored = patron_decode(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(record1("namadd2.dat", 224).data()), 224));
  // The hidden stake texts survive because the screen edits the whole record in place and writes
  // all of it back.
  EXPECT_EQ(
      stored,
      (PatronRecord{
          .patron_name = "B", .telephone = "555", .stake = "North Stake", .stake_unit = "77"}));
}

TEST_F(TitleScreens, PatronScreenWithoutAFileStartsEmpty) {
  fs::remove(dir_ + "namadd2.dat");
  ScriptedConsole con;
  con.keys("\"Someone\" F2 \"Y\"");
  // The failed read leaves a zeroed buffer and the form opens on it, whereas the title screen
  // gives up in the same situation.
  EXPECT_TRUE(run(&edit_patron));
  EXPECT_TRUE(g_messages.empty());
}

// ---- Printed reports title and starting numbers ----

TEST_F(TitleScreens, TitleScreenShowsTheRecordAndSavesItExactly) {
  store_title({.report_title = "OLD TITLE", .disk_number = 0, .first_rin = 1, .first_mrin = 5});
  ScriptedConsole con;
  EXPECT_FALSE(run(&edit_start_numbers));
  EXPECT_EQ(con.row(5), pad(29, std::string(21, '-')));
  EXPECT_EQ(con.row(6), pad(29, "PRINTED REPORTS TITLE"));
  EXPECT_EQ(con.row(7), pad(29, std::string(21, '-')));
  EXPECT_EQ(con.row(9), pad(20, "You may add or modify the reports title:"));
  EXPECT_EQ(con.row(10), "OLD TITLE");
  // A disk number of 0 shows as a blank field, while the 1 and 5 below are printed.
  EXPECT_EQ(con.row(12), pad(12, "Disk Number:"));
  EXPECT_EQ(con.row(13), pad(10, "Beginning RIN: 1"));
  EXPECT_EQ(con.row(14), pad(9, "Beginning MRIN: 5"));
  EXPECT_EQ(con.row(23), "F1 SAVE CHANGES AND EXIT     F2 QUIT WITHOUT SAVING CHANGES");
  EXPECT_EQ(con.cursor_row(), 10);
  EXPECT_EQ(con.cursor_col(), 0);

  // 80 characters typed: the 80th is refused, the terminator keeps its byte. An emptied MRIN
  // is saved as 1.
  con.keys("F10 \"" + std::string(80, 'T') + "\" ENTER \"2\" ENTER \"1000\" ENTER DEL F1");
  const int beeps = con.beeps();
  EXPECT_TRUE(run(&edit_start_numbers));
  EXPECT_EQ(con.beeps(), beeps + 1);
  EXPECT_EQ(record1("reptitl2.dat", 92),
            std::string(79, 'T') + '\0' + le32(2) + le32(1000) + le32(1));
  // The new starting RIN is in force at once.
  EXPECT_EQ(start_rin, 1000u);
  EXPECT_EQ(start_mrin, 1u);
  // Record 1 takes the starting number itself, so the first individual is now shown as 1000.
  EXPECT_EQ(rin_text(1), "1000");
  EXPECT_TRUE(report_title_load());
  // Disk number 2 was saved, but a 79-character title is past the limit of 65 and prints without
  // it.
  EXPECT_EQ(report_title(), std::string(79, 'T'));
  EXPECT_EQ(data_files.indiv, kNoSlot);
  EXPECT_TRUE(g_messages.empty());
}

TEST_F(TitleScreens, TooLargeStartingNumbersAreRefusedUntilMended) {
  // Ten individuals allow a starting RIN up to 100000 - 10 = 99990, and three marriages an MRIN up
  // to 99997. The tests type the first refused value and then the largest accepted one.
  add_records(10, 3);
  const std::string before = contents("reptitl2.dat");
  ScriptedConsole con;
  con.keys("ENTER ENTER \"99991\" F1");
  int beeps = con.beeps();
  // A refusal keeps the form open, so the run ends waiting for keys and not by returning.
  EXPECT_FALSE(run(&edit_start_numbers));
  EXPECT_EQ(con.row(22), "The maximum starting RIN is 99990.");
  EXPECT_EQ(con.beeps(), beeps + 1);
  EXPECT_EQ(contents("reptitl2.dat"), before);
  EXPECT_EQ(con.cursor_row(), 10);  // back in the form, at its first field
  EXPECT_EQ(data_files.indiv, kNoSlot);
  // The refused number stays in the form's buffer for the user to correct.
  EXPECT_EQ(con.row(13), pad(10, "Beginning RIN: 99991"));

  con.keys("ENTER ENTER \"99990\" ENTER \"99998\" F1");
  beeps = con.beeps();
  EXPECT_FALSE(run(&edit_start_numbers));  // a fresh screen: the RIN as typed now
  EXPECT_EQ(con.row(22), "The maximum starting MRIN is 99997.");
  EXPECT_EQ(con.beeps(), beeps + 1);
  EXPECT_EQ(contents("reptitl2.dat"), before);
  // The RIN of 99990 was acceptable, but both limits are checked before anything is written, so
  // the refused MRIN holds it back too.
  EXPECT_EQ(start_rin, 1u);

  // Refused, then mended in the same form.
  con.keys("ENTER ENTER \"99991\" F1 ENTER ENTER \"99990\" ENTER \"99997\" F1");
  EXPECT_TRUE(run(&edit_start_numbers));
  EXPECT_EQ(record1("reptitl2.dat", 92),
            std::string(80, '\0') + le32(0) + le32(99990) + le32(99997));
  EXPECT_EQ(start_rin, 99990u);
  EXPECT_EQ(start_mrin, 99997u);
}

TEST_F(TitleScreens, TheLargestStartingNumbers) {
  struct Case {
    std::uint32_t records;
    std::int32_t max;
  };
  // No records would give 100000, which the cap lowers to 99999, the same limit as for one record.
  // From two records on the subtraction decides: 100000 - 65535 = 34465.
  for (const Case& c :
       {Case{0, 99999}, Case{1, 99999}, Case{2, 99998}, Case{10, 99990}, Case{65535, 34465}}) {
    SCOPED_TRACE(c.records);
    EXPECT_EQ(start_number_max(c.records), c.max);
  }
}

TEST_F(TitleScreens, QuittingTheTitleScreenAsksAndKeepsEverything) {
  store_title({.report_title = "KEPT", .first_rin = 7, .first_mrin = 8});
  // Puts 7 and 8 in force first, so that the typed 500 would show in start_rin if quitting let it
  // through.
  start_numbers_load();
  const std::string before = contents("reptitl2.dat");
  ScriptedConsole con;
  con.keys("\"LOST\" ENTER ENTER \"500\" F2 \"N\" F2 \"Y\"");
  EXPECT_TRUE(run(&edit_start_numbers));
  EXPECT_EQ(con.keys_left(), 0u);
  EXPECT_EQ(contents("reptitl2.dat"), before);
  EXPECT_EQ(start_rin, 7u);
}

TEST_F(TitleScreens, TitleScreenWithoutATitleFileEndsAtOnce) {
  fs::remove(dir_ + "reptitl2.dat");
  ScriptedConsole con;
  EXPECT_TRUE(run(&edit_start_numbers));
  // Row 6 would hold the heading; it is blank because title_read fails before the form is drawn.
  EXPECT_EQ(con.row(6), "");
  EXPECT_TRUE(g_messages.empty());
}

TEST_F(TitleScreens, AMissingIndividualFileStopsTheSave) {
  fs::remove(dir_ + "indiv2.dat");
  const std::string before = contents("reptitl2.dat");
  ScriptedConsole con;
  con.keys("\"NEW\" F1");
  // The failed open makes save_start_numbers return -1, which leaves the form at once, so run() is
  // true although nothing was saved.
  EXPECT_TRUE(run(&edit_start_numbers));
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_NE(g_messages[0].find("indiv2.dat"), std::string::npos);
  EXPECT_EQ(contents("reptitl2.dat"), before);
}

}  // namespace

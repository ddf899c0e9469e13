// System Utilities > "Add/Change Patron Name and Address" and "Add/Change Printed Reports Title"
// through the whole program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "store/records.h"
#include "testing/program_session.h"
#include "testing/test_support.h"

namespace {

// Works the System Utilities screens with key strings, then compares the rows shown and the raw
// bytes of the files saved. data_set creates and closes the files first, and a ProgramSession then
// runs on that directory. pad builds the expected rows and le32 the stored numbers. The patron and
// title checks skip the first 224 or 92 bytes of their files, as the record under test comes after
// them.
std::string pad(int col, const std::string& text) { return std::string(col, ' ') + text; }

// Lowest byte first, whatever the host's byte order: 1000 (0x3E8) gives E8 03 00 00.
std::string le32(std::uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

// A fresh data set with `individuals` individuals in a directory of its own, made current.
std::string data_set(int individuals) {
  std::string dir = test_make_temp_dir();
  // The current directory belongs to the whole process and stays changed after the return. The
  // checks here are EXPECT_* because ASSERT_* cannot be used in a function that returns a value.
  EXPECT_EQ(chdir(dir.c_str()), 0);
  EXPECT_TRUE(data_files_create());
  for (int i = 1; i <= individuals; ++i) {
    EXPECT_TRUE(indiv_write(IndividualBuffer{}, static_cast<RecordNumber>(i)));
  }
  data_close_all();
  return dir;
}

}  // namespace

TEST(Utilities, PatronNameAndAddress) {
  ProgramSession s({"qln"}, data_set(0));
  s.keys("ENTER \"8\" \"2\"");
  EXPECT_EQ(s.row(6), pad(27, "PATRON NAME AND ADDRESS"));
  EXPECT_EQ(s.row(11), pad(12, "Patron Name:"));
  EXPECT_EQ(s.row(17), pad(18, "Stake:"));
  EXPECT_EQ(s.cursor_row(), 11);
  // The labels end in the same column: 12 blanks and "Patron Name:" fill 24 columns, as do 18 and
  // "Stake:". After one blank the field starts at 25.
  EXPECT_EQ(s.cursor_col(), 25);

  s.keys("\"Jane Smith\" ENTER \"1 High St\" F1");
  EXPECT_NE(s.screen().find("SYSTEM UTILITIES MENU"), std::string::npos);
  const std::string patron = test_file_bytes(s.dir() + "/namadd2.dat").substr(224);
  // Each field takes 41 bytes, filled up with zero bytes: 10 of text and 31 of filling here, 9 and
  // 32 in the next.
  EXPECT_EQ(patron.substr(0, 41), std::string("Jane Smith") + std::string(31, '\0'));
  EXPECT_EQ(patron.substr(41, 41), std::string("1 High St") + std::string(32, '\0'));
  EXPECT_EQ(patron.substr(82), std::string(224 - 82, '\0'));

  // Shown again as saved; a quit after changes asks and keeps the file.
  s.keys("\"2\"");
  EXPECT_EQ(s.row(11), pad(12, "Patron Name: Jane Smith"));
  s.keys("\"Lost\" F2");
  EXPECT_EQ(s.row(22), "Are you sure? (Y/N)");
  s.keys("\"Y\"");
  EXPECT_NE(s.screen().find("SYSTEM UTILITIES MENU"), std::string::npos);
  EXPECT_EQ(test_file_bytes(s.dir() + "/namadd2.dat").substr(224), patron);
}

TEST(Utilities, PrintedReportsTitleAndStartingNumbers) {
  ProgramSession s({"qln"}, data_set(10));
  s.keys("ENTER \"8\" \"3\"");
  EXPECT_EQ(s.row(6), pad(29, "PRINTED REPORTS TITLE"));
  EXPECT_EQ(s.row(13), pad(10, "Beginning RIN: 1"));
  EXPECT_EQ(s.cursor_row(), 10);

  // 99995 is over the limit, so F1 saves nothing and the form stays up for a correction.
  s.keys("\"FAMILY OF JOHN SMITH\" ENTER \"2\" ENTER \"99995\" F1");
  EXPECT_EQ(s.row(22), "The maximum starting RIN is 99990.");
  EXPECT_NE(s.screen().find("PRINTED REPORTS TITLE"), std::string::npos);

  // Two ENTERs pass the title and the disk number to reach the starting RIN. F10 clears the
  // refused 99995, whose last digit could otherwise stay behind the shorter 1000.
  s.keys("ENTER ENTER F10 \"1000\" ENTER \"20\" F1");
  EXPECT_NE(s.screen().find("SYSTEM UTILITIES MENU"), std::string::npos);
  // The record is 92 bytes: 80 of title, then the disk number at 80, the RIN at 84 and the MRIN at
  // 88, four bytes each.
  EXPECT_EQ(test_file_bytes(s.dir() + "/reptitl2.dat").substr(92),
            std::string("FAMILY OF JOHN SMITH") + std::string(60, '\0') + le32(2) + le32(1000) +
                le32(20));
  EXPECT_EQ(start_rin, 1000u);  // in force at once
  EXPECT_EQ(start_mrin, 20u);

  s.keys("\"3\"");
  EXPECT_EQ(s.row(10), "FAMILY OF JOHN SMITH");
  EXPECT_EQ(s.row(12), pad(12, "Disk Number: 2"));
  EXPECT_EQ(s.row(13), pad(10, "Beginning RIN: 1000"));
  s.keys("F2 \"Y\" \"0\" \"0\" ENTER");
  EXPECT_TRUE(s.ended());
  EXPECT_EQ(s.exit_code(), 0);
}

TEST(Utilities, StatisticsShowEachDataFile) {
  const std::string dir = data_set(7);
  ProgramSession s({"qln"}, dir);
  s.keys("ENTER \"8\" \"5\"");
  EXPECT_EQ(s.row(2), pad(35, "STATISTICS"));
  EXPECT_EQ(s.row(7), pad(13, "Free Memory Available:     62720"));
  EXPECT_EQ(s.row(9), pad(15, "FILE   Records    Disk Space         Modified"));
  // Records and bytes as the files hold them.
  const struct {
    int row;
    const char* label;
    const char* file;
    int records;
  } kFiles[] = {
      {10, "Individual", "/indiv2.dat", 7},
      {11, "Marriage", "/marr2.dat", 0},
      {14, "Report Title", "/reptitl2.dat", 1},
  };
  for (const auto& f : kFiles) {
    SCOPED_TRACE(f.label);
    const std::string row = s.row(f.row);
    EXPECT_EQ(row.substr(0, 20), std::string(20 - std::string(f.label).size(), ' ') + f.label);
    // A count of zero is shown as seven blanks, not as a 0.
    const std::string records = f.records == 0 ? "       " : std::to_string(f.records);
    EXPECT_EQ(row.substr(21, 7), std::string(7 - records.size(), ' ') + records);
    const std::string size = std::to_string(test_file_bytes(dir + f.file).size());
    EXPECT_EQ(row.substr(34, 7), std::string(7 - size.size(), ' ') + size);
    // The Modified text starts at column 47 and is 24 characters long, so a full row ends at 71.
    // Its content changes with each run, so only the length is checked.
    EXPECT_EQ(row.size(), 47u + 24u) << row;
  }
  // attrs holds 81 characters for each row, one more than the 80 columns, so this is row 10 from
  // column 21: the seven cells of the Individual count.
  EXPECT_EQ(s.attrs().substr(10 * 81 + 21, 7), "bbbbbbb");
  s.keys("ENTER");
  EXPECT_NE(s.screen().find("SYSTEM UTILITIES MENU"), std::string::npos);
}

// A data directory whose path is longer than the row shows the end of it, and the rows below
// stay as they are.
TEST(Utilities, StatisticsKeepALongDataPathOnItsRow) {
  const std::string parent = test_make_temp_dir();
  // The last two folders alone come to 64 characters with their slashes, more than the 44 columns
  // left from column 36, so the path is cut however short the parent is.
  const std::string dir = parent + "/" + std::string(50, 'd') + "/quill-family";
  std::filesystem::create_directories(dir);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  ASSERT_TRUE(data_files_create());
  data_close_all();
  ProgramSession s({"qln"}, dir);
  s.keys("ENTER \"8\" \"5\"");
  const std::string shown = s.row(5).substr(36);
  EXPECT_EQ(shown.size(), 44u) << s.row(5);
  EXPECT_EQ(shown.substr(0, 3), "...");
  EXPECT_EQ(shown.substr(shown.size() - 13), "/quill-family");
  // The amount of free space varies, so the comparison stops at column 36, where the value begins.
  EXPECT_EQ(s.row(6).substr(0, 36), pad(11, "Free Space on Data Disk:") + " ");
  EXPECT_EQ(s.row(7), pad(13, "Free Memory Available:     62720"));
}

TEST(Utilities, ShellKeyRunsTheShellAndComesBack) {
  ::setenv("SHELL", "/bin/sh", 1);
  ProgramSession s({"qln"}, data_set(0));
  s.keys("ENTER \"8\"");
  const std::string before = s.screen();
  s.keys("F12");
  // The log's last entry shows which shell was started, and the screen must then be exactly as it
  // was before F12.
  EXPECT_EQ(s.log().back(), "EXEC /bin/sh");
  EXPECT_EQ(s.screen(), before);
  s.keys("\"0\"");
  EXPECT_NE(s.screen().find("MAIN MENU"), std::string::npos);
}

// A stored title with a control byte shows the space it becomes as soon as the field is
// entered, and a starting MRIN stored beyond five digits is checked and saved as the 99999
// the form shows.
TEST(Utilities, TitleScreenShowsAndChecksWhatItSaves) {
  const std::string dir = data_set(0);
  std::string title = test_file_bytes(dir + "/reptitl2.dat");
  ASSERT_EQ(title.size(), 92u * 2);
  // The literal is split because a hex escape takes in every hex digit after it: "\x01B" would be
  // read as one character.
  title.replace(92, 3,
                "A\x01"
                "B");
  title.replace(92 + 88, 4, le32(2147483647));
  // The unnamed stream closes at the end of this statement, so the changed bytes are in the file
  // before the session opens it.
  std::ofstream(dir + "/reptitl2.dat", std::ios::binary) << title;
  ProgramSession s({"qln"}, dir);
  s.keys("ENTER \"8\" \"3\"");
  EXPECT_EQ(s.cursor_row(), 10);
  EXPECT_EQ(s.row(10), "A B");
  EXPECT_EQ(s.row(14), pad(9, "Beginning MRIN: 99999"));
  // F1 with nothing typed still writes the record, so the file takes on the values the form shows.
  s.keys("F1");
  EXPECT_NE(s.screen().find("SYSTEM UTILITIES MENU"), std::string::npos) << s.screen();
  const std::string saved = test_file_bytes(dir + "/reptitl2.dat");
  EXPECT_EQ(saved.substr(92, 3), "A B");
  EXPECT_EQ(saved.substr(92 + 88, 4), le32(99999));
}

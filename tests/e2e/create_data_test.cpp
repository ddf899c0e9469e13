// System Utilities > "Create Kinvault Data Files" through the whole program.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "testing/program_session.h"
#include "testing/test_support.h"

namespace {}  // namespace

TEST(CreateData, FirstRunCreatesSecondRunWarns) {
  ProgramSession s;
  s.keys("ENTER \"8\" \"1\"");
  EXPECT_EQ(s.row(22), "Kinvault Data File creation complete.  Press <Return>");
  s.keys("ENTER");
  std::string indiv = test_file_bytes(s.dir() + "/indiv2.dat");
  // The sizes are asserted before the contents because substr throws when its start lies beyond
  // the end of the text.
  ASSERT_EQ(indiv.size(), 92u);
  EXPECT_EQ(indiv.substr(0, 21), " 0         0         ");
  std::string name = test_file_bytes(s.dir() + "/name2.dat");
  ASSERT_EQ(name.size(), 42u);
  EXPECT_EQ(name.substr(23, 4), "NAME");
  std::string title = test_file_bytes(s.dir() + "/reptitl2.dat");
  ASSERT_EQ(title.size(), 184u);
  // 92 + 84 = 176 is where the last eight of the 184 bytes begin. The explicit length keeps the
  // zero bytes, at which a plain literal would end.
  EXPECT_EQ(title.substr(92 + 84, 8), std::string("\1\0\0\0\1\0\0\0", 8));
  // Comparing everything from byte 224 on also fixes the file's size at 448 bytes.
  EXPECT_EQ(test_file_bytes(s.dir() + "/namadd2.dat").substr(224), std::string(224, '\0'));
  EXPECT_EQ(test_file_bytes(s.dir() + "/marr2.dat").size(), 28u);

  s.keys("\"1\"");
  std::string screen = s.screen();
  EXPECT_NE(screen.find("CREATE KINVAULT DATA FILES"), std::string::npos);
  EXPECT_NE(screen.find("WARNING!"), std::string::npos);
  EXPECT_NE(screen.find("This disk already contains Kinvault data."), std::string::npos);
  EXPECT_EQ(s.row(22), "Do you wish to continue creating the Kinvault data files? (Y/N)");
  // A small n is accepted as the refusal and leads back to the menu.
  s.keys("\"n\"");
  EXPECT_NE(s.screen().find("SYSTEM UTILITIES MENU"), std::string::npos);
}

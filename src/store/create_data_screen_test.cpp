/*
 * Runs create_data_set against a scripted console and the directory dir_, then compares screen
 * rows and the exact bytes of the files left behind. When the handler waits for a key that was not
 * typed, the resulting AbortProgram makes run() return false, so a test can stop at a prompt, look
 * at the screen, type keys and start the handler again from the beginning. The cases cover a first
 * creation, existing data with both answers, and a file that cannot be made.
 */
#include "store/create_data_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/config_block.h"
#include "platform/device_error.h"
#include "store/records.h"
#include "testing/scripted_console.h"
#include "testing/store_dir.h"
#include "testing/test_support.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string>& g_messages = store_test_messages();

std::string zeros(std::size_t n) { return std::string(n, '\0'); }

class CreateDataTest : public StoreDirTest {
 protected:
  void SetUp() override {
    StoreDirTest::SetUp();
    config().set_flag(cfg::kMenuNoReturn, true);  // Y answers at once
  }
  void TearDown() override { StoreDirTest::TearDown(); }
  // Runs the handler until it returns or waits for a key that was not typed; true when it
  // returned.
  bool run() {
    try {
      create_data_set();
      return true;
    } catch (const AbortProgram& e) {
      // Running out of typed keys is the one accepted reason for the abort; a different one fails
      // the test.
      EXPECT_TRUE(e.end_of_input);
      return false;
    }
  }
  // Individuals and marriages start with no records, the other files with one. The name record is
  // 2 + 17 + 2 = 21 bytes, a text field between two links, hence the zeros around NAME.
  void expect_empty_data_set() const {
    EXPECT_EQ(contents("indiv2.dat"), test_record_header(0, 0, 92));
    EXPECT_EQ(contents("marr2.dat"), test_record_header(0, 0, 28));
    EXPECT_EQ(contents("name2.dat"), test_record_header(1, 0, 21) + zeros(2) + "NAME" + zeros(15));
    EXPECT_EQ(contents("namadd2.dat"), test_record_header(1, 0, 224) + zeros(224));
    EXPECT_EQ(contents("notes2.dat"), test_record_header(1, 0, 256) + zeros(256));
    EXPECT_EQ(contents("reptitl2.dat"), test_record_header(1, 0, 92) + zeros(84) +
                                            std::string("\1\0\0\0", 4) +
                                            std::string("\1\0\0\0", 4));
  }
};

TEST_F(CreateDataTest, FirstRunCreatesTheFilesAndWaitsForReturn) {
  ScriptedConsole con;
  EXPECT_FALSE(run());  // waits on the completion message
  EXPECT_EQ(con.row(22), "Kinvault Data File creation complete.  Press <Return>");
  expect_empty_data_set();
  EXPECT_EQ(con.row(6), "");  // no warning on an empty directory
  EXPECT_TRUE(g_messages.empty());

  // The files of the first run would bring up the warning and its question, so the directory is
  // emptied first.
  fs::remove_all(dir_);
  fs::create_directory(dir_);
  con.keys("ENTER");
  EXPECT_TRUE(run());
  EXPECT_EQ(con.row(22), "");
  expect_empty_data_set();
}

TEST_F(CreateDataTest, SecondRunWarnsAndAsks) {
  ASSERT_TRUE(data_files_create());
  // One written record makes the file differ from a newly created one, so comparing with kept
  // shows whether it was cleared.
  IndividualBuffer person;
  person.record.set_sex('F');
  ASSERT_TRUE(indiv_write(person, 1));
  data_close_all();
  std::string kept = contents("indiv2.dat");

  ScriptedConsole con;
  EXPECT_FALSE(run());  // waits on the question
  EXPECT_EQ(con.row(5), std::string(27, ' ') + std::string(26, '-'));
  EXPECT_EQ(con.row(6), std::string(27, ' ') + "CREATE KINVAULT DATA FILES");
  EXPECT_EQ(con.row(7), std::string(27, ' ') + std::string(26, '-'));
  EXPECT_EQ(con.row(10), std::string(36, ' ') + "WARNING!");
  // A row takes 81 characters in attrs(), so this is row 10 from column 36: the eight cells of
  // WARNING!.
  EXPECT_EQ(con.attrs().substr(81 * 10 + 36, 8), "bbbbbbbb");
  EXPECT_EQ(con.row(12), std::string(19, ' ') + "This disk already contains Kinvault data.");
  EXPECT_EQ(con.row(14),
            std::string(15, ' ') + "Creating Kinvault data files clears existing data!");
  EXPECT_EQ(con.row(22), "Do you wish to continue creating the Kinvault data files? (Y/N)");
  EXPECT_EQ(contents("indiv2.dat"), kept);

  con.keys("\"N\"");
  EXPECT_TRUE(run());
  EXPECT_EQ(contents("indiv2.dat"), kept);
  EXPECT_EQ(con.row(22), "");

  // Y answers the question and ENTER the completion message, which uses up both keys.
  con.keys("\"Y\" ENTER");
  EXPECT_TRUE(run());
  expect_empty_data_set();
  EXPECT_EQ(con.keys_left(), 0u);
  EXPECT_TRUE(g_messages.empty());
}

TEST_F(CreateDataTest, AFailureIsShownAndEndsWithoutTheCompletionMessage) {
  // With no indiv2.dat the question is not asked, and run() returns true because a failed creation
  // ends without waiting for a key.
  fs::create_directory(dir_ + "marr2.dat");  // cannot be made into a file
  ScriptedConsole con;
  EXPECT_TRUE(run());
  EXPECT_EQ(g_messages, std::vector<std::string>{"Error: Is a directory, file: " + dir_ +
                                                 "marr2.dat (ucreat)"});
  EXPECT_EQ(con.row(22), "Please wait while Kinvault data is created.");
}

}  // namespace

/*
 * Checks the listing, reading and sending of form files against real files on disk. The fixture
 * makes a forms folder the program directory and the tests write raw bytes into it. Results are
 * compared as list entries, FormText contents, printed bytes or record layer messages.
 */
#include "focus/user_forms.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file.h"
#include "testing/print_test_fixture.h"

namespace {

class UserFormsTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    // A folder of its own keeps the form files apart from the printed output, which goes to dir_
    // itself.
    forms_ = dir_ + "forms/";
    std::filesystem::create_directories(forms_);
    config().set_text(cfg::kProgramPath, forms_);
  }
  void TearDown() override {
    file_faults_clear();
    PrintTest::TearDown();
  }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(forms_ + name, std::ios::binary) << bytes;
  }
  std::string forms_;
};

TEST_F(UserFormsTest, ListShowsTitlesOfFormFilesOnly) {
  write("b.frm", "EElite form\r\nbody\r\n");
  write("A.FRM", "NA title that is longer than thirty-five characters\r\n");
  write("c.frm", "Ntitle\tended by LF only\nbody\n");
  // Zero bytes read is no failure: the file is listed, with an empty title.
  write("d.frm", "");
  write("notes.txt", "Nnot a form\r\n");
  write("a\\b.frm", "Nbackslash\r\n");
  write("C:x.frm", "Ndrive\r\n");
  std::filesystem::create_directories(forms_ + "dir.frm");
  const std::vector<FormFile> forms = forms_list();
  ASSERT_EQ(forms.size(), 4u);
  EXPECT_EQ(forms[0].name, "A.FRM");
  EXPECT_EQ(forms[0].title, "A title that is longer than thirty-");
  EXPECT_EQ(forms[1].title, "Elite form");
  EXPECT_EQ(forms[2].title, "title ended by LF only");  // the tab shows as a blank
  EXPECT_EQ(forms[3].name, "d.frm");
  EXPECT_EQ(forms[3].title, "");
  EXPECT_TRUE(store_messages().empty());
}

TEST_F(UserFormsTest, AThirtyFourthFormIsNotListed) {
  for (int i = 0; i < 34; ++i) {
    // Two-digit numbers make name order equal number order, so form00 to form32 fill the 33 places
    // and form33 drops out.
    write("form" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".frm",
          "NForm " + std::to_string(i) + "\r\n");
  }
  const std::vector<FormFile> forms = forms_list();
  ASSERT_EQ(forms.size(), kMaxFormFiles);
  EXPECT_EQ(forms.back().title, "Form 32");
}

TEST_F(UserFormsTest, ThreeCopiesOfATwoLineFormEachLineAfterTheMargin) {
  write("two.frm", "NTwo lines\r\nfirst\r\nsecond\r\n");
  FormText form;
  ASSERT_TRUE(form_read("two.frm", &form));
  EXPECT_EQ(form.type, 'N');
  EXPECT_EQ(form.text, "first\r\nsecond\r\n");
  print_to_disk("form.prn");
  config().set_byte(cfg::kBindWidths, 3, 0);
  config().set_byte(cfg::kBindWidths, 0, 1);
  ASSERT_TRUE(form_send(form, 3));
  pr_close_file();
  // The last line feed ends the text, so no margin follows it; the next copy sends its own.
  const std::string copy = "   first\r\n   second\r\n";
  EXPECT_EQ(read_file(dir_ + "form.prn"), copy + copy + copy);
}

TEST_F(UserFormsTest, TextBeyond8711BytesIsLeftOut) {
  // The line feed is byte 6 of 9007, which leaves 9000 bytes of text to be cut to 8711.
  write("long.frm", "CLong\r\n" + std::string(9000, 'x'));
  FormText form;
  ASSERT_TRUE(form_read("long.frm", &form));
  EXPECT_EQ(form.type, 'C');
  EXPECT_EQ(form.text, std::string(kFormTextLimit, 'x'));
  // Without a line feed the whole file is its title line: nothing to print.
  write("title.frm", "ETitle only" + std::string(5000, 'y'));
  // The same object is read into again: the text of long.frm must be gone.
  ASSERT_TRUE(form_read("title.frm", &form));
  EXPECT_EQ(form.type, 'E');
  EXPECT_EQ(form.text, "");
}

TEST_F(UserFormsTest, UnreadableFormIsReportedAndNothingIsPrinted) {
  write("bad.frm", "NBad\r\ntext\r\n");
  FormText form;
  // The open succeeds and the read fails, so the message names uread; the missing file below
  // already fails at uopen.
  file_fault_inject("bad.frm", FileOp::kRead, 1, EIO);
  EXPECT_FALSE(form_read("bad.frm", &form));
  ASSERT_EQ(store_messages().size(), 1u);
  EXPECT_NE(store_messages()[0].find("bad.frm (uread)"), std::string::npos) << store_messages()[0];
  EXPECT_TRUE(form.text.empty());
  store_messages().clear();
  EXPECT_FALSE(form_read("missing.frm", &form));
  ASSERT_EQ(store_messages().size(), 1u);
  EXPECT_NE(store_messages()[0].find("missing.frm (uopen)"), std::string::npos)
      << store_messages()[0];
}

}  // namespace

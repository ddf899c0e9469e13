// Notes as a person uses them, on a generated family tree: a note typed in the notes editor,
// saved, reopened, edited with every block operation, printed to a disk file (against its golden
// file, which is checked once against the note decoded straight from notes2.dat's bytes) and
// deleted; the same in separate-file mode; the external editor; notes after saving an
// individual; a save that meets a full disk. After every step the data set and its notes must
// be sound.
//
// To write the golden file again after an intended change, run the test with
// QLN_UPDATE_GOLDEN=1 and review the difference before committing it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/config_block.h"
#include "notes/notes_check.h"
#include "platform/file.h"
#include "sample/sample_data.h"
#include "store/data_check.h"
#include "store/record_file.h"
#include "store/records.h"
#include "testing/data_set_files.h"
#include "testing/program_session.h"
#include "testing/test_support.h"

namespace {

bool has(const std::string& screen, const std::string& text) {
  return screen.find(text) != std::string::npos;
}

// A note decoded straight from notes2.dat: each line as its paragraph flag and text.
struct RawLine {
  bool paragraph;
  std::string text;
};

std::vector<RawLine> decode_chain(const std::string& file, int first) {
  std::vector<RawLine> out;
  std::string bytes;
  for (int n = first; n != 0;) {
    const std::string r = file.substr(256u * static_cast<std::size_t>(n), 256);
    bytes += r.substr(2);
    n = static_cast<unsigned char>(r[0]) | (static_cast<unsigned char>(r[1]) << 8);
  }
  std::size_t i = 0;
  for (;;) {
    const bool flag = bytes[i] != 0;
    const std::size_t end = bytes.find('\0', i + 1);
    std::string text = bytes.substr(i + 1, end - i - 1);
    if (text.empty()) break;
    out.push_back({flag, text});
    i = end + 1;
  }
  return out;
}

// The spaces in front of the first printed line that ends in `text`.
int pr_left_margin_of(const std::string& printed, const std::string& text) {
  const std::size_t at = printed.find(text + "\r\n");
  if (at == std::string::npos) return 0;
  const std::size_t line = printed.rfind('\n', at);
  return static_cast<int>(at - (line == std::string::npos ? 0 : line + 1));
}

class NotesSession : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("QLN_TODAY", "2026-01-02", 1);
    dir_ = test_make_temp_dir();
    uinit(kRecordSlots);
    usetdir(dir_ + "/");
    SampleSummary summary;
    ASSERT_TRUE(sample_data_generate({.people = 40, .seed = 5}, &summary));
    data_close_all();
    ucloseall();
  }

  void expect_sound() {
    DataCheckReport report = data_check(dir_);
    for (const std::string& p : report.problems) ADD_FAILURE() << p;
    NotesCheckReport notes = notes_check(dir_);
    for (const std::string& p : notes.problems) ADD_FAILURE() << p;
    EXPECT_EQ(notes.unused_records, 0);
  }

  IndividualRecord person(int n) { return DataSetFiles(dir_).person(n); }
  std::string file(const std::string& name) { return test_file_bytes(dir_ + "/" + name); }

  // From the main menu to the notes menu of RIN 5.
  void open_notes_of_five(ProgramSession& s) {
    s.keys("\"5\"");
    ASSERT_TRUE(has(s.screen(), "NOTES--FIND INDIVIDUAL MENU")) << s.screen();
    s.keys("\"1\" \"5\" ENTER");
    ASSERT_EQ(s.row(22).substr(0, 32), "Is this the individual you want?");
    s.keys("\"Y\"");
    ASSERT_TRUE(has(s.screen(), "Add/Modify Notes")) << s.screen();
  }

  std::string dir_;
};

TEST_F(NotesSession, TypeSaveReopenEditPrintAndDelete) {
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"6\" \"1\" \"2\" F1 \"0\"");  // print destination: print.dat on disk
  open_notes_of_five(s);
  // The header stays under the menu.
  EXPECT_EQ(s.row(20), std::string(80, '-'));
  EXPECT_EQ(s.row(21).substr(0, 5), "Name:");
  s.keys("\"1\"");
  EXPECT_EQ(s.row(23).substr(72), "Replace");
  s.keys("\"Born in the mill house.\" ENTER \"Baptised at Quillhaven.\" ENTER ENTER");
  s.keys("\"!Private: the family quarrel.\" ENTER \"Source: parish book.\"");
  EXPECT_EQ(s.row(0), "Born in the mill house.");
  EXPECT_EQ(s.row(3), "!Private: the family quarrel.");
  s.keys("F1");
  ASSERT_TRUE(has(s.screen(), "Add/Modify Notes")) << s.screen();
  expect_sound();
  const int first = person(5).notes_record();
  ASSERT_NE(first, 0);
  std::vector<RawLine> stored = decode_chain(file("notes2.dat"), first);
  ASSERT_EQ(stored.size(), 4u);
  EXPECT_TRUE(stored[0].paragraph);
  EXPECT_FALSE(stored[1].paragraph);
  EXPECT_TRUE(stored[2].paragraph);
  EXPECT_EQ(stored[3].text, "Source: parish book.");

  // Reopened, the text is there. Every block operation: mark lines 1-2, copy them after the
  // last line, move the private paragraph to the top, delete the copied block, delete a line.
  s.keys("\"1\"");
  EXPECT_EQ(s.row(4), "Source: parish book.");
  s.keys("ALT-L DOWN ALT-L CTRL-END ALT-C");
  EXPECT_EQ(s.row(5), "Born in the mill house.");
  EXPECT_EQ(s.attrs().substr(0, 2), "rr");
  s.keys("ALT-R UP ALT-L CTRL-HOME ALT-M");
  EXPECT_EQ(s.row(0), "Born in the mill house.");
  EXPECT_EQ(s.row(1), "!Private: the family quarrel.");
  s.keys("CTRL-END UP ALT-L DOWN ALT-L ALT-D");
  // The last line deleted, a blank line before the private one, and a lone mark moved after
  // itself (the mark is removed).
  s.keys("CTRL-END RUBOUT CTRL-HOME ENTER DOWN ALT-L ALT-M");
  s.keys("F1");
  expect_sound();
  stored = decode_chain(file("notes2.dat"), person(5).notes_record());
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[0].text, "Born in the mill house.");
  EXPECT_EQ(stored[1].text, "!Private: the family quarrel.");
  EXPECT_TRUE(stored[1].paragraph);
  EXPECT_EQ(stored[2].text, "Baptised at Quillhaven.");
  // A copy-on-write save: the first chain went back to the free chain.
  EXPECT_NE(person(5).notes_record(), first);

  // Printed: all notes, then the family group notes without the private paragraph.
  s.keys("\"3\"");
  ASSERT_TRUE(has(s.screen(), "PRINT NOTES")) << s.screen();
  s.keys("\"1\"");
  s.keys("\"2\"");
  s.keys("\"0\"");
  ASSERT_TRUE(has(s.screen(), "Add/Modify Notes")) << s.screen();
  const std::string printed = file("print.dat");
  // The golden file, checked against the note decoded from notes2.dat: the lines in order, one
  // blank line before every printed paragraph but the first, the private paragraph ("!") only
  // in the first report.
  std::istringstream in(printed);
  std::vector<std::string> lines;
  // Each line without its end, its trailing blanks and the left margin of the page.
  for (std::string l; std::getline(in, l);) {
    while (!l.empty() && (l.back() == '\r' || l.back() == ' ')) l.pop_back();
    lines.push_back(l);
  }
  const std::size_t margin = static_cast<std::size_t>(pr_left_margin_of(printed, stored[0].text));
  for (std::string& l : lines) l = l.substr(std::min(margin, l.size()));
  auto expected = [&](bool with_private) {
    std::vector<std::string> out;
    bool printing = false;
    for (const RawLine& l : stored) {
      if (l.paragraph) {
        printing = with_private || l.text[0] != '!';
        if (printing && !out.empty()) out.emplace_back();
      }
      if (printing) out.push_back(l.text);
    }
    return out;
  };
  auto run_at = [&](const std::vector<std::string>& run, std::size_t from) {
    for (std::size_t i = from; i + run.size() <= lines.size(); ++i) {
      if (std::equal(run.begin(), run.end(), lines.begin() + static_cast<std::ptrdiff_t>(i))) {
        return i;
      }
    }
    return lines.size();
  };
  const std::size_t all = run_at(expected(true), 0);
  ASSERT_LT(all, lines.size()) << printed;
  EXPECT_LT(run_at(expected(false), all + expected(true).size()), lines.size()) << printed;
  EXPECT_NE(printed.find("Notes for "), std::string::npos);
  const std::string golden = test_source_dir() + "/tests/e2e/testdata/notes_print.prn";
  if (const char* update = std::getenv("QLN_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    std::ofstream(golden, std::ios::binary) << printed;
  }
  EXPECT_TRUE(printed == test_file_bytes(golden)) << "notes_print.prn differs";

  // Tagged: the paragraphs that begin with the tag, after the private-note character.
  const std::size_t printed_before = file("print.dat").size();
  s.keys("\"3\" \"3\"");
  EXPECT_EQ(s.row(22), "Please input the tag string (maximum 25 characters):");
  s.keys("\"Private\" ENTER");
  s.keys("\"0\"");
  const std::string tagged = file("print.dat").substr(printed_before);
  EXPECT_NE(tagged.find("!Private: the family quarrel."), std::string::npos);
  EXPECT_EQ(tagged.find("Born in the mill house."), std::string::npos);

  // Deleted: after "Are you sure?" the record names no notes and the chain is free.
  s.keys("\"2\"");
  EXPECT_EQ(s.row(22), "Are you sure? (Y/N)");
  s.keys("\"Y\"");
  EXPECT_EQ(person(5).notes_record(), 0);
  expect_sound();
  EXPECT_EQ(notes_check(dir_).free_records, notes_check(dir_).records);
  s.keys("\"2\"");
  EXPECT_EQ(s.row(22), "There are no notes to delete. Press <Return>");
  s.keys("ENTER \"3\"");
  EXPECT_EQ(s.row(22), "There are no notes to print. Press <Return>");
}

// The pedigree browser's notes key edits the person's notes; the individual information screen
// then previews them: six lines, a paragraph break as an empty line, "(more)" when they go on.
TEST_F(NotesSession, BrowserNotesKeyAndTheNotePreview) {
  config().set_u32(cfg::kPedigreeStartRin, 5);
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"4\" \"I\" \"I\"");
  EXPECT_EQ(s.row(20), "");
  EXPECT_EQ(s.row(21).find("(more)"), std::string::npos);
  s.keys("\"N\"");
  EXPECT_EQ(s.row(21).substr(0, 5), "Name:") << s.screen();
  s.keys("\"One\" ENTER ENTER \"Two\" ENTER \"Three\" ENTER \"Four\" ENTER \"Five\" ENTER \"Six\"");
  s.keys("F1");
  EXPECT_NE(person(5).notes_record(), 0);
  EXPECT_EQ(s.row(15), "One");
  EXPECT_EQ(s.row(16), "");
  EXPECT_EQ(s.row(17), "Two");
  EXPECT_EQ(s.row(20), "Five");
  EXPECT_EQ(s.row(21).substr(0, 6), "(more)") << s.screen();
  expect_sound();
}

TEST_F(NotesSession, QuittingTheEditorLeavesTheRecordUntouched) {
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER");
  open_notes_of_five(s);
  const std::string before = file("indiv2.dat");
  s.keys("\"1\" \"Never saved\" F2");
  ASSERT_TRUE(has(s.screen(), "Add/Modify Notes")) << s.screen();
  EXPECT_TRUE(file("indiv2.dat") == before);
}

TEST_F(NotesSession, AFullDiskDuringTheSaveKeepsTheOldNote) {
  {
    ProgramSession s({"qln"}, dir_);
    s.keys("ENTER");
    open_notes_of_five(s);
    s.keys("\"1\" \"The old note.\" F1");
  }
  const int first = person(5).notes_record();
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER");
  open_notes_of_five(s);
  s.keys("\"1\" CTRL-END ENTER \"A longer note that does not fit.\"");
  file_fault_inject("notes2.dat", FileOp::kWrite, 1, ENOSPC);
  s.keys("F1");
  file_faults_clear();
  EXPECT_EQ(s.row(22).substr(0, 30), "Error: Disk may be full, file:") << s.screen();
  s.keys("ENTER");
  ASSERT_TRUE(has(s.screen(), "Add/Modify Notes")) << s.screen();
  EXPECT_EQ(person(5).notes_record(), first);
  EXPECT_EQ(decode_chain(file("notes2.dat"), first).front().text, "The old note.");
  expect_sound();
}

TEST_F(NotesSession, NotesAfterSavingAnIndividual) {
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"1\" \"1\"");  // Data Entry, Add Individual
  s.keys("\"M\" ENTER \"Quill\" ENTER \"Quill\" ENTER \"Abel\" ENTER \"Abel\" ENTER F1");
  EXPECT_EQ(s.row(22), "Would you like to create notes? (Y/N)");
  s.keys("\"Y\"");
  EXPECT_EQ(s.row(21).substr(0, 5), "Name:");
  s.keys("\"Abel kept the mill.\" F1");
  EXPECT_TRUE(has(s.screen(), "DATA ENTRY MENU")) << s.screen();
  DataSetFiles d(dir_);
  const IndividualRecord abel = d.person(d.people());
  ASSERT_NE(abel.notes_record(), 0);
  EXPECT_EQ(decode_chain(file("notes2.dat"), abel.notes_record()).front().text,
            "Abel kept the mill.");
  expect_sound();

  // Modified and given new notes: the record is written once with the new chain, the old chain
  // freed.
  s.keys("\"0\" \"2\" \"1\" \"1\" " + std::string("\"") + std::to_string(d.people()) +
         "\" ENTER \"Y\" F1 \"Y\" CTRL-END ENTER \"More.\" F1");
  EXPECT_TRUE(has(s.screen(), "MODIFY DATA MENU")) << s.screen();
  const IndividualRecord again = DataSetFiles(dir_).person(d.people());
  EXPECT_NE(again.notes_record(), abel.notes_record());
  EXPECT_EQ(decode_chain(file("notes2.dat"), again.notes_record()).size(), 2u);
  expect_sound();
  EXPECT_EQ(notes_check(dir_).free_records, 1);
}

TEST_F(NotesSession, SeparateNoteFilesAreEditedByIdNumber) {
  config().set_flag(cfg::kSeparateNoteFiles, true);
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"6\" \"1\" \"2\" F1 \"0\"");
  open_notes_of_five(s);
  s.keys("\"1\"");
  // A person without an ID number cannot have a note file.
  EXPECT_EQ(s.row(22), "Must have an ID NO. to edit note. Press <Return>");
  s.keys("ENTER \"0\" \"0\"");
  // Give RIN 5 the ID "-n5" (a name that starts like an option), then one that names a data
  // file.
  s.keys("\"2\" \"1\" \"1\" \"5\" ENTER \"Y\" CTRL-END F10 \"-n5\" F1 \"N\" \"0\"");
  open_notes_of_five(s);
  s.keys("\"1\" \"First line.\" ENTER ENTER \"Second paragraph.\" F1");
  EXPECT_EQ(file("-n5"), "First line.\r\n\r\nSecond paragraph.\r\n");
  EXPECT_EQ(person(5).notes_record(), 0);
  s.keys("\"1\" CTRL-END END \" More.\" F1");
  EXPECT_EQ(file("-n5"), "First line.\r\n\r\nSecond paragraph. More.\r\n");
  s.keys("\"3\" \"1\"");
  s.keys("\"0\"");
  EXPECT_NE(file("print.dat").find("Second paragraph. More."), std::string::npos);
  // Deleting all notes removes the file.
  s.keys("\"2\"");
  EXPECT_EQ(s.row(22), "Are you sure? (Y/N)");
  s.keys("\"Y\"");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/-n5"));
  s.keys("\"2\"");
  EXPECT_EQ(s.row(22), "There are no notes to delete. Press <Return>");
  s.keys("ENTER");
  s.keys("\"0\" \"0\" \"2\" \"1\" \"1\" \"5\" ENTER \"Y\" CTRL-END F10 \"indiv2.dat\" F1 \"N\"");
  s.keys("\"0\"");
  open_notes_of_five(s);
  const std::string indiv = file("indiv2.dat");
  s.keys("\"1\"");
  EXPECT_EQ(s.row(22), "This ID NO. cannot be used as a note file name. Press <Return>")
      << s.screen();
  s.keys("ENTER");
  EXPECT_TRUE(file("indiv2.dat") == indiv);
  expect_sound();
}

TEST_F(NotesSession, ExternalEditorStartsWithTheIdAsItsLastArgument) {
  config().set_flag(cfg::kSeparateNoteFiles, true);
  config().set_text(cfg::kNotesEditor, "ed -s");
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"2\" \"1\" \"1\" \"5\" ENTER \"Y\" CTRL-END F10 \"-n5\" F1 \"N\" \"0\"");
  open_notes_of_five(s);
  s.keys("\"1\"");
  const std::vector<std::string> log = s.log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "EXEC ed -s ./-n5");
  ASSERT_TRUE(has(s.screen(), "Add/Modify Notes")) << s.screen();
  s.host().set_child_status(-1);
  s.keys("\"1\"");
  EXPECT_EQ(s.row(22), "Cannot run ed. Press <Return>");
}

}  // namespace

/*
 * Plants one kind of damage at a time in a small data set and checks how notes_check reports it.
 * notes_file and indiv_file build the two data files byte by byte, so links and texts can be
 * broken on purpose. Each case is compared by the wording of its first problem and by the number
 * of unused records.
 */
#include "notes/notes_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "store/data_check.h"
#include "testing/test_support.h"

namespace {

// A notes file built record by record: a header counting `records.size()` records, then each
// record (the anchor first) as its next word and its line bytes.
std::string notes_file(const std::vector<std::pair<int, std::string>>& records) {
  // The count includes the anchor, and as header and records are both 256 bytes, record n starts
  // at byte 256 * n.
  std::string out(256, ' ');
  const std::string count = std::to_string(records.size());
  out.replace(1, count.size(), count);
  out.replace(11, 1, "0");
  for (const auto& [next, lines] : records) {
    std::string r(256, '\0');
    r[0] = static_cast<char>(next & 0xFF);
    r[1] = static_cast<char>(next >> 8);
    r.replace(2, lines.size(), lines);
    out += r;
  }
  return out;
}

// An individual file whose records name these first note records.
std::string indiv_file(const std::vector<int>& notes) {
  std::string out(92, ' ');
  const std::string count = std::to_string(notes.size());
  out.replace(1, count.size(), count);
  out.replace(11, 1, "0");
  for (int first : notes) {
    std::string r(92, '\0');
    r[10] = 'M';
    r[90] = static_cast<char>(first & 0xFF);
    r[91] = static_cast<char>(first >> 8);
    out += r;
  }
  return out;
}

// The length is passed because a plain literal would end at its zero byte; the result is the same
// two bytes as line("").
const std::string kEnd("\1\0", 2);
// A line costs two bytes beyond its text, so kFull comes to 3 * 82 + 8 = 254.
std::string line(const std::string& text) { return std::string("\1") + text + '\0'; }
// Lines that fill a record's 254 bytes exactly, with no end marker.
const std::string kFull = line(std::string(80, 'x')) + line(std::string(80, 'y')) +
                          line(std::string(80, 'z')) + line("abcdef");

TEST(NotesCheckTest, DamageOfEveryKind) {
  struct Case {
    const char* name;
    std::vector<int> people;
    std::vector<std::pair<int, std::string>> records;  // record 1 first
    const char* problem;                               // "" when sound
    int unused;
  };
  // In the loop case the chain runs 2, 3, 2, with kFull in both records so that no end marker
  // stops it early. A record linked behind an end marker counts as unused.
  const Case kCases[] = {
      {"sound, one record free", {2}, {{3, ""}, {0, line("A") + kEnd}, {0, ""}}, "", 0},
      {"a record left over", {2}, {{0, ""}, {0, line("A") + kEnd}, {0, ""}}, "", 1},
      {"owned twice", {2, 2}, {{0, ""}, {0, line("A") + kEnd}}, "also belongs to the note", 0},
      {"free and owned", {2}, {{2, ""}, {0, line("A") + kEnd}}, "on the free chain but in", 0},
      {"link out of the file", {2}, {{0, ""}, {9, kFull}}, "links outside the file", 0},
      {"loop", {2}, {{0, ""}, {3, kFull}, {2, kFull}}, "loops", 0},
      {"no end marker", {2}, {{0, ""}, {0, kFull}}, "has no end marker", 0},
      {"goes on after the end",
       {2},
       {{0, ""}, {3, line("A") + kEnd}, {0, ""}},
       "goes on after its end marker",
       1},
      {"free chain loops", {}, {{2, ""}, {2, ""}}, "free chain loops", 0},
      {"overlong line",
       {2},
       {{0, ""}, {0, line(std::string(81, 'x')) + kEnd}},
       "line longer than 80",
       0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string dir = test_make_temp_dir();
    // Both streams are temporaries that close at the end of their statement, so the bytes are
    // written out before notes_check reads them.
    std::ofstream(dir + "/indiv2.dat", std::ios::binary) << indiv_file(c.people);
    std::ofstream(dir + "/notes2.dat", std::ios::binary) << notes_file(c.records);
    const NotesCheckReport r = notes_check(dir);
    if (std::string(c.problem).empty()) {
      EXPECT_TRUE(r.sound()) << r.problems.front();
    } else {
      // ASSERT rather than EXPECT: without a problem, front() below would read an empty vector.
      ASSERT_FALSE(r.sound());
      EXPECT_NE(r.problems.front().find(c.problem), std::string::npos) << r.problems.front();
    }
    EXPECT_EQ(r.unused_records, c.unused);
  }
}

TEST(NotesCheckTest, MissingNotesFileIsSoundOnlyWithoutNotes) {
  const std::string dir = test_make_temp_dir();
  std::ofstream(dir + "/indiv2.dat", std::ios::binary) << indiv_file({0, 0});
  EXPECT_TRUE(notes_check(dir).sound());
  // Opening the stream again truncates the file; the second individual now names record 2 of a
  // file that does not exist.
  std::ofstream(dir + "/indiv2.dat", std::ios::binary) << indiv_file({0, 2});
  EXPECT_FALSE(notes_check(dir).sound());
  // As a part of the whole check.
  DataCheckReport report;
  notes_check_part(dir, &report);
  ASSERT_EQ(report.problems.size(), 1u);
  EXPECT_NE(report.problems[0].find("notes2.dat is missing"), std::string::npos);
}

}  // namespace

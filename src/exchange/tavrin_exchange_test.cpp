// TAVRIN export and import: the round trip of a generated family file with notes, a file in the
// forms other programs write, the format's limits and hostile input, and random damage.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "exchange/tavrin_export.h"
#include "exchange/tavrin_import.h"
#include "notes/note_store.h"
#include "sample/sample_data.h"
#include "store/data_check.h"
#include "store/name_dictionary.h"
#include "store/record_file.h"
#include "store/records.h"
#include "testing/data_set_files.h"
#include "testing/test_support.h"
#include "values/date.h"

namespace {

// Gives each test a temporary root of its own, below which the data set directories are made. The
// store is started before a test and its files are closed after it. Both helpers also close the
// store's files before they return, so a test can go on to another directory or read the files
// directly.
class TavrinExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uinit(kRecordSlots);
    root_ = test_make_temp_dir();
  }
  void TearDown() override { ucloseall(); }

  std::string export_of(const std::string& dir) {
    std::string text;
    TavrinExportSummary summary;
    std::vector<std::string> problems;
    // EXPECT is used because ASSERT cannot return from a function with a result; after a failure
    // the caller gets whatever text the export left. The fixed date keeps two exports of equal
    // data comparable byte for byte.
    EXPECT_TRUE(tavrin_export(dir, {.date = "1 JAN 2026"}, &text, &summary, &problems))
        << (problems.empty() ? "" : problems.front());
    ucloseall();
    return text;
  }

  // Imports `text` into a new directory; the summary tells how it went.
  bool import(const std::string& text, const std::string& dir, TavrinImportSummary* summary) {
    // The result is kept first so that the files are closed after a refused import as well.
    const bool ok = tavrin_import(text, dir, summary);
    ucloseall();
    return ok;
  }

  // Nothing but `keep` in the directory that holds the targets: no data set made half.
  void expect_nothing_left(const std::string& keep = "") {
    // Looks at the top level of the root and reports each unexpected name without stopping, so one
    // run lists all leftovers. A test must remove a successfully imported set before calling this,
    // or that set is reported too.
    for (const auto& entry : std::filesystem::directory_iterator(root_)) {
      const std::string name = entry.path().filename().string();
      if (name == keep || name == "source") continue;
      ADD_FAILURE() << "left behind: " << name;
    }
  }

  std::string root_;
};

// The texts, dates and links of every live individual and marriage, through the texts the name
// numbers stand for (a marriage is divorced or not: the file does not tell "N" from blank).
std::vector<std::string> contents(const std::string& dir) {
  // Names are compared by their text, so two sets that number their names differently can still be
  // equal. Record numbers are written out as they are, so a person or marriage that moved to
  // another number counts as a difference.
  const DataSetFiles files(dir);
  std::vector<std::string> out;
  // Name number 0 means no text and is not looked up.
  const auto text = [&](int n) { return n == 0 ? std::string() : files.name(n); };
  const auto event = [&](const EventData& e) {
    // The packed date is binary. Passing the length 3 keeps a zero byte in it from ending the
    // string early.
    std::string s(reinterpret_cast<const char*>(e.date.data()), 3);
    s += static_cast<char>(e.alt_year_offset);
    for (std::uint16_t p : e.place) s += "|" + text(p);
    return s;
  };
  for (int n = 1; n <= files.people(); ++n) {
    const IndividualRecord r = files.person(n);
    // A deleted record adds no line, but the numbering goes on, so the gap still shows in the
    // numbers of the records after it.
    if (r.deleted()) continue;
    std::string s = std::to_string(n) + ":" + text(r.surname()) + "," + text(r.given1()) + "," +
                    text(r.given2()) + "," + text(r.given3()) + "," + text(r.title()) + "," +
                    r.sex() + "," + r.id_number();
    for (const EventData& e : {r.birth(), r.christening(), r.death(), r.burial()}) s += event(e);
    for (const OrdinanceData& o : {r.baptism(), r.endowment(), r.sealed_to_parents()}) {
      s += std::string(reinterpret_cast<const char*>(o.date.data()), 3) + text(o.temple);
    }
    // Links are compared as plain record numbers, which holds the import to keeping every live
    // record under its old number.
    s += "/" + std::to_string(r.older_sibling()) + "/" + std::to_string(r.own_marriage()) + "/" +
         std::to_string(r.parents_marriage());
    out.push_back(s);
  }
  for (int n = 1; n <= files.marriages(); ++n) {
    const MarriageRecord m = files.marriage(n);
    if (m.deleted()) continue;
    // The F keeps marriage 1 apart from person 1, since both kinds share one list.
    out.push_back("F" + std::to_string(n) + ":" + std::to_string(m.husband()) + "," +
                  std::to_string(m.wife()) + "," + std::to_string(m.youngest_child()) + "," +
                  event(m.marriage()) +
                  std::string(reinterpret_cast<const char*>(m.sealing().date.data()), 3) +
                  text(m.sealing().temple) + "," + std::to_string(m.husband_next_marriage()) + "," +
                  std::to_string(m.wife_next_marriage()) + "," +
                  (m.divorced() == 'Y' ? "divorced" : "married"));
  }
  return out;
}

TEST_F(TavrinExchangeTest, RoundTripKeepsPeopleFamiliesAndNotes) {
  const std::string source = root_ + "/source";
  std::filesystem::create_directory(source);
  usetdir(source + "/");
  SampleSummary made;
  ASSERT_TRUE(sample_data_generate({.people = 300, .seed = 3}, &made));
  // Notes for every 25th person, with a second paragraph and a line of 80 characters.
  for (RecordNumber n = 25; n <= 300; n = static_cast<RecordNumber>(n + 25)) {
    IndividualBuffer p;
    ASSERT_TRUE(indiv_read(p, n));
    // The three lines try different things: an ordinary paragraph, a continuation of 80 characters
    // with no blank to split at, and a paragraph whose two leading blanks must survive. People 25,
    // 50 and so on to 300 get them, which makes the 12 notes expected below.
    const std::vector<NoteLine> lines = {
        {.paragraph = true, .text = "Born at the old mill, says the parish book."},
        {.paragraph = false, .text = std::string(80, 'x')},
        {.paragraph = true, .text = "  Indented second paragraph."},
    };
    ASSERT_TRUE(notes_save(&p, lines, false));
  }
  // The set was written through files the store and the notes still hold open; they are closed
  // before the export reads the same directory.
  data_close_all();
  notes_close();
  ucloseall();

  const std::string first = export_of(source);
  ASSERT_NE(first.find("1 NOTE Born at the old mill"), std::string::npos);
  TavrinImportSummary summary;
  const std::string copy = root_ + "/copy";
  ASSERT_TRUE(import(first, copy, &summary)) << summary.messages.front();
  // The streamed text is evaluated only when the check fails, and then there is at least one
  // message, so front() is valid.
  EXPECT_TRUE(summary.messages.empty()) << summary.messages.front();
  EXPECT_EQ(summary.people, made.people);
  EXPECT_EQ(summary.notes, 12u);
  EXPECT_EQ(summary.skipped_tags + summary.changed_dates + summary.replaced_characters, 0u);
  const DataCheckReport check = data_check(copy);
  EXPECT_TRUE(check.sound()) << (check.problems.empty() ? "" : check.problems.front());
  // Equal exports are not enough: a field the export leaves out would be missing from both texts
  // and still match. That is why the stored records are compared directly afterwards.
  EXPECT_EQ(export_of(copy), first);
  const std::vector<std::string> got = contents(copy);
  const std::vector<std::string> want = contents(source);
  // The mismatch call below walks want for as long as got lasts, so unequal sizes must stop the
  // test here.
  ASSERT_EQ(got.size(), want.size());
  const auto differs = std::mismatch(got.begin(), got.end(), want.begin());
  EXPECT_TRUE(differs.first == got.end()) << testing::PrintToString(*differs.first) << "\n"
                                          << testing::PrintToString(*differs.second);
}

TEST_F(TavrinExchangeTest, FileOfAnotherProgramFieldByField) {
  const std::string text =
      test_file_bytes(test_source_dir() + "/src/exchange/testdata/foreign.tvr");
  ASSERT_FALSE(text.empty());
  TavrinImportSummary summary;
  const std::string dir = root_ + "/foreign";
  ASSERT_TRUE(import(text, dir, &summary)) << summary.messages.front();
  EXPECT_EQ(summary.people, 4u);
  EXPECT_EQ(summary.families, 1u);
  EXPECT_EQ(summary.notes, 1u);
  EXPECT_EQ(summary.skipped_tags, 4u);   // _CUSTOM, a source under a birth, OCCU, the SOUR record
  EXPECT_EQ(summary.changed_dates, 2u);  // BET ... AND ..., EST
  EXPECT_EQ(summary.cut_texts, 1u);      // "Friedrich Wilhelm"
  const DataSetFiles files(dir);
  ASSERT_EQ(files.people(), 4);
  ASSERT_EQ(files.marriages(), 10);  // @F10@ keeps its number; 1-9 are free records
  const IndividualRecord johann = files.person(1);
  // A hex escape runs on as long as hex digits follow. It ends here because 'l' is not one; a name
  // with a letter from a to f in that place would need the literal split.
  EXPECT_EQ(files.name(johann.surname()), "M\x81ller");  // u-umlaut in the stored code page
  EXPECT_EQ(files.name(johann.given1()), "Johann");
  EXPECT_EQ(files.name(johann.given2()), "Georg");
  // The first two given names have a field each and the rest shares the third. "Friedrich Wilhelm"
  // has 17 characters and 16 are kept, which is the one cut text counted above.
  EXPECT_EQ(files.name(johann.given3()), "Friedrich Wilhel");
  EXPECT_EQ(johann.sex(), 'M');
  // Members not named in the braces keep their defaults, so this also demands that no month or day
  // was made up for a date with a year alone.
  EXPECT_EQ(date_unpack(johann.birth().date),
            (DateParts{.year = 1845, .qualifier = kQualifierAbout}));
  EXPECT_EQ(files.name(johann.birth().place[0]), "Bern");
  EXPECT_EQ(johann.own_marriage(), 10);
  const IndividualRecord anna = files.person(2);
  EXPECT_EQ(date_unpack(anna.birth().date), (DateParts{.year = 1848, .month = 3, .day = 15}));
  EXPECT_EQ(date_unpack(anna.death().date),
            (DateParts{.year = 1920, .qualifier = kQualifierAbout}));
  const MarriageRecord family = files.marriage(10);
  EXPECT_EQ(family.husband(), 1);
  EXPECT_EQ(family.wife(), 2);
  EXPECT_EQ(files.children(10), (std::vector<int>{3, 4}));
  EXPECT_EQ(date_unpack(family.marriage().date),
            (DateParts{.year = 1870, .qualifier = kQualifierAbout}));
  EXPECT_EQ(files.name(family.marriage().place[0]), "Z\x81rich");
  EXPECT_EQ(files.name(family.marriage().place[2]), "Schweiz");
  EXPECT_TRUE(files.marriage(3).deleted());
  const IndividualRecord eva = files.person(4);
  EXPECT_EQ(eva.id_number(), "EVA-4");
  // notes_load is given no directory, so the store must be pointed at the imported set first.
  usetdir(dir + "/");
  std::vector<NoteLine> notes;
  ASSERT_TRUE(notes_load(eva, &notes));
  EXPECT_EQ(notes, (std::vector<NoteLine>{{.paragraph = true, .text = "First line, continued"},
                                          {.paragraph = true, .text = "A new paragraph"}}));
  EXPECT_TRUE(data_check(dir).sound());
}

// Makes the smallest individual the tests use, two lines long. Whatever is in extra starts on the
// record's third line and must bring its own level numbers and line ends.
std::string person(const std::string& xref, const std::string& extra = "") {
  return "0 @" + xref + "@ INDI\n1 NAME A /B/\n" + extra;
}

TEST_F(TavrinExchangeTest, LimitsAndHostileInput) {
  // One input with its expected outcome. Being imported and giving a message do not exclude each
  // other: several cases are accepted with a complaint.
  struct Case {
    const char* what;
    std::string text;
    bool imported;
    const char* message;  // a part of one of the messages
  };
  std::string many_children = "0 @F1@ FAM\n";
  std::string children;
  for (int i = 1; i <= 31; ++i) {
    many_children += "1 CHIL @I" + std::to_string(i) + "@\n";
    children += person("I" + std::to_string(i));
  }
  // All 61 families name the same husband, one more than a person may have.
  std::string many_marriages = person("I1");
  for (int i = 1; i <= 61; ++i)
    many_marriages += "0 @F" + std::to_string(i) + "@ FAM\n1 HUSB @I1@\n";
  const Case kCases[] = {
      {"31 children", many_children + children, false, "line 1: more than 30 children"},
      {"61 marriages", many_marriages, false, "more than 60 marriages"},
      {"65,536 individuals", person("I65535") + person("X"), false, "more than 65,535"},
      {"a family that is not there", person("I1", "1 FAMC @F9@\n"), true, "no family @F9@"},
      {"defined twice", person("I1") + person("I1"), true, "a second individual @I1@"},
      {"a parent as his own child", "0 @F1@ FAM\n1 HUSB @I1@\n1 CHIL @I1@\n" + person("I1"), true,
       "a parent named as a child"},
      {"binary bytes", std::string("0 HEAD\n\x01\x02\xff\xfe\x00zz\n", 14) + person("I1"), true,
       "not a line"},
      {"a year before Christ", person("I1", "1 BIRT\n2 DATE 10 MAR 1850 BC\n"), true,
       "line 4: a date that cannot be kept (\"10 MAR 1850 BC\"), left out"},
      {"a line of 100,000 characters", person("I1", "1 NOTE " + std::string(100000, 'n') + "\n"),
       true, ""},
  };
  int i = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string dir = root_ + "/t" + std::to_string(i++);
    TavrinImportSummary summary;
    EXPECT_EQ(import(c.text, dir, &summary), c.imported);
    // A case with no message text counts as satisfied from the start, so it is judged by its
    // result and the data check alone. For the others one matching message is enough, whatever
    // else was reported.
    bool said = *c.message == '\0';
    for (const std::string& m : summary.messages)
      said = said || m.find(c.message) != std::string::npos;
    EXPECT_TRUE(said) << (summary.messages.empty() ? "no message" : summary.messages.front());
    if (c.imported) {
      EXPECT_TRUE(data_check(dir).sound());
      std::filesystem::remove_all(dir);
    }
    // An accepted set has been removed by now and a refused one must not have left its directory,
    // so the same check serves both outcomes.
    expect_nothing_left();
  }
  // A target that holds files is refused and left as it was.
  const std::string full = root_ + "/full";
  std::filesystem::create_directory(full);
  // The temporary stream is destroyed at the end of the statement, so the file is written and
  // closed before the import looks at the directory.
  std::ofstream(full + "/keep.txt") << "mine";
  TavrinImportSummary summary;
  EXPECT_FALSE(import(person("I1"), full, &summary));
  EXPECT_EQ(test_file_bytes(full + "/keep.txt"), "mine");
  expect_nothing_left("full");
}

// Other programs keep a note as a record of its own that the individual points to; a family
// that names a second husband keeps the first and says so.
TEST_F(TavrinExchangeTest, NoteRecordsAndSecondSpouses) {
  // N7 is defined after the person who points to it, so the pointer cannot be settled when it is
  // read. N9 is defined nowhere, and N8 is defined but not pointed to. The messages below count
  // lines in this text, so a line added here shifts their numbers.
  const std::string text =
      "0 @I1@ INDI\n1 NAME John /Smith/\n1 SEX M\n1 NOTE @N7@\n1 NOTE Inline\n"
      "1 NOTE @N9@\n"
      "0 @I2@ INDI\n1 NAME Mary /Jones/\n1 SEX F\n"
      "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 HUSB @I2@\n1 WIFE @I1@\n"
      "0 @N7@ NOTE Kept in a\n1 CONC  record\n1 CONT of its own\n"
      "0 @N8@ NOTE Nobody's\n0 TRLR\n";
  TavrinImportSummary summary;
  const std::string dir = root_ + "/pointers";
  ASSERT_TRUE(import(text, dir, &summary)) << summary.messages.front();
  EXPECT_EQ(summary.skipped_tags, 1u);  // the note record nobody points to
  // Compares whole messages, line number included, unlike the search for a part in the limits
  // test.
  const auto said = [&](const std::string& what) {
    return std::find(summary.messages.begin(), summary.messages.end(), what) !=
           summary.messages.end();
  };
  EXPECT_TRUE(said("line 6: no note @N9@, left out"));
  EXPECT_TRUE(said("line 13: a second husband of one family, left out"));
  EXPECT_TRUE(said("line 14: a second wife of one family, left out"));
  const DataSetFiles files(dir);
  EXPECT_EQ(files.marriage(1).husband(), 1);
  EXPECT_EQ(files.marriage(1).wife(), 2);
  usetdir(dir + "/");
  std::vector<NoteLine> notes;
  ASSERT_TRUE(notes_load(files.person(1), &notes));
  // CONC joins without adding a blank: the second blank after the tag belongs to the text, giving
  // "Kept in a record". CONT starts a new line in the same paragraph. The notes follow the order
  // of the person's NOTE lines, so N7 comes before "Inline" although its text stands later in the
  // file.
  EXPECT_EQ(notes, (std::vector<NoteLine>{{.paragraph = true, .text = "Kept in a record"},
                                          {.paragraph = false, .text = "of its own"},
                                          {.paragraph = true, .text = "Inline"}}));
  EXPECT_TRUE(data_check(dir).sound());
}

// Random damage to a good file: an import either makes a sound data set or leaves nothing.
TEST_F(TavrinExchangeTest, RandomDamageNeverLeavesHalfADataSet) {
  const std::string good =
      test_file_bytes(test_source_dir() + "/src/exchange/testdata/foreign.tvr");
  // The seed is fixed, so the generator gives the same numbers each time; the time limit decides
  // how far into them a run gets.
  std::mt19937 random(20261224);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int runs = 0;
  while (std::chrono::steady_clock::now() < deadline && runs < 400) {
    std::string text = good;
    const int edits = 1 + static_cast<int>(random() % 8);
    // Erasing can use up the whole text, and the remainder by its size below would then divide by
    // zero.
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const std::size_t at = random() % text.size();
      switch (random() % 4) {
        case 0:
          text[at] = static_cast<char>(random() % 256);
          break;
        case 1:
          // Takes out 1 to 20 characters; erase stops at the end of the text by itself when fewer
          // are left.
          text.erase(at, 1 + random() % 20);
          break;
        case 2:
          // Copies a piece of up to 59 characters from elsewhere in the text, which can double
          // tags, pointers or whole lines.
          text.insert(at, text.substr(random() % text.size(), random() % 60));
          break;
        default:
          // The literal holds seven characters before its terminator, so the index 0 to 6 stays
          // inside it. They are the ones that shape a line: the pointer sign, the line end, level
          // digits and the blank.
          text.insert(at, 1, "@\n0123 "[random() % 7]);
          break;
      }
    }
    const std::string dir = root_ + "/r";
    TavrinImportSummary summary;
    // Either answer is accepted. What counts is that a set reported as imported is sound and that
    // a refused one leaves no directory.
    if (import(text, dir, &summary)) {
      const DataCheckReport check = data_check(dir);
      ASSERT_TRUE(check.sound()) << (check.problems.empty() ? "" : check.problems.front());
      // The next round uses the same name, and a target that holds files would be refused.
      std::filesystem::remove_all(dir);
    }
    expect_nothing_left();
    ++runs;
  }
  // Sets a floor under the time limit: if 20 rounds or fewer were finished, the test has shown too
  // little to pass.
  EXPECT_GT(runs, 20);
}

TEST_F(TavrinExchangeTest, RangesAndDamagedSets) {
  const std::string source = root_ + "/source";
  std::filesystem::create_directory(source);
  usetdir(source + "/");
  SampleSummary made;
  ASSERT_TRUE(sample_data_generate({.people = 40, .seed = 9}, &made));
  ucloseall();
  std::string text;
  TavrinExportSummary summary;
  std::vector<std::string> problems;
  ASSERT_TRUE(tavrin_export(source, {.from_rin = 5, .to_rin = 7, .date = "1 JAN 2026"}, &text,
                            &summary, &problems));
  ucloseall();
  // Both ends of the range belong to it: 5, 6 and 7.
  EXPECT_EQ(summary.people, 3u);
  EXPECT_NE(text.find("0 @I5@ INDI"), std::string::npos);
  EXPECT_EQ(text.find("0 @I8@ INDI"), std::string::npos);
  // Only pointers to what was exported.
  for (std::size_t at = text.find("@I"); at != std::string::npos; at = text.find("@I", at + 1)) {
    // Skips the two characters "@I" and reads digits up to the closing sign, so "@I6@" gives 6.
    // This covers family members' pointers as well as the individuals' own lines.
    const int rin = std::stoi(text.substr(at + 2));
    EXPECT_TRUE(rin >= 5 && rin <= 7) << rin;
  }
  // A link past the end of the marriages: refused, unless forced.
  std::string indiv = test_file_bytes(source + "/indiv2.dat");
  // One byte is replaced in place, so the file keeps its length and the link is the only thing
  // damaged.
  indiv[92 + indiv_layout::kParentsMarriage] = '\x7f';
  // Binary mode keeps the record bytes from being translated as line ends, and the temporary
  // stream is closed before the export opens the file.
  std::ofstream(source + "/indiv2.dat", std::ios::binary) << indiv;
  EXPECT_FALSE(tavrin_export(source, {}, &text, &summary, &problems));
  ucloseall();
  // Two entries are needed at least: the first tells of --force, and what is wrong with the set
  // must be named besides. The test stops here if they are missing, because problems[0] is read
  // next.
  ASSERT_GE(problems.size(), 2u);
  EXPECT_NE(problems[0].find("--force"), std::string::npos);
  problems.clear();
  // The damage is still in the file; force alone turns the refusal into an export.
  EXPECT_TRUE(tavrin_export(source, {.force = true}, &text, &summary, &problems));
  ucloseall();
}

}  // namespace

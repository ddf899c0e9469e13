/*
 * Prints family group records to disk and compares the pages with golden files and with values
 * read directly from the data files. A test either goes through the fixture's print(), where
 * fgr_gather fills an FgrFamily and fgr_print writes its pages, or calls one step by itself: the
 * gathering, the page count, the note selection or pr_underline. The layout checks split the
 * output into rows and look up fixed rows and columns, both counted from 0. Records have to be
 * changed before the family is gathered, because fgr_print works from the gathered FgrFamily.
 */
#include "charts/family_group_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "base/format.h"
#include "charts/forms_type.h"
#include "notes/note_store.h"
#include "print/page_control.h"
#include "store/name_dictionary.h"
#include "store/patron_file.h"
#include "store/records.h"
#include "testing/data_set_files.h"
#include "testing/family_fixture.h"
#include "testing/golden.h"
#include "testing/print_test_fixture.h"
#include "values/date.h"

namespace {

// The left margin of the letter (compressed) or legal (elite) pages.
std::size_t margin(bool legal) {
  // The index is 1 for legal and 2 for letter pages. A wrong width here would shift the columns
  // that the tests look up.
  return static_cast<std::size_t>(config().bind_width(legal ? 1 : 2));
}

// ---- The data set ----

// The year of a packed date, straight from its bits (23-12 of the three bytes, high first).
int packed_year(const EventData& e) { return (e.date[0] << 4) | (e.date[1] >> 4); }

// Joins the two fixture families to the printing and checking helpers. The expected values come
// from DataSetFiles and not from the gathering code, so a value gathered wrongly cannot show up on
// both sides of a comparison.
class FamilyGroupRecordTest : public FamilyPrintTest {
 protected:
  // The base class has to be set up first, since the two MRINs are copied out of its families_.
  void SetUp() override {
    FamilyPrintTest::SetUp();
    ashby_ = families_.ashby;
    brook_ = families_.brook;
  }

  static EventData event(const char* date, std::initializer_list<const char*> places = {}) {
    return fixture_event(date, places);
  }
  static RecordNumber person(const char* given, const char* surname, char sex, const char* born) {
    return fixture_person(given, surname, sex, born, {});
  }
  static RecordNumber family(RecordNumber husband, RecordNumber wife,
                             std::initializer_list<RecordNumber> children) {
    return fixture_family(husband, wife, children);
  }

  // Prints the family to a fresh disk file and gives the file's bytes.
  std::string print(RecordNumber mrin, int type, const FgrNotesChoice& notes = {}) {
    // The old file goes first, so what is read back can only come from this print. The steps use
    // EXPECT because gtest's ASSERT macros do not compile in a function that returns a value. The
    // file is closed before it is read, as the end of the output might not be on disk until then.
    std::filesystem::remove(dir_ + "fgr.prn");
    print_to_disk("fgr.prn");
    FgrFamily f;
    EXPECT_TRUE(fgr_gather(mrin, type, &f));
    EXPECT_TRUE(fgr_print(f, type, notes));
    pr_close_file();
    return read_file(dir_ + "fgr.prn");
  }

  // Checks the pages of a printed family against the data files' bytes: the MRIN in the title,
  // the husband's name, every child's number, name, birth year and town at the place the
  // design gives them, and the page numbers.
  // The ordinance columns: on the forms with ordinances the husband's baptism temple and the
  // couple's sealing temple where the design puts them, from the data files' name records;
  // on the forms without, no ordinance label anywhere.
  void check_ordinances(const std::string& printed, RecordNumber mrin, int type) {
    const DataSetFiles files(dir_);
    const bool legal = forms_legal(type);
    const std::vector<std::string> rows = test_printed_rows(printed, margin(legal));
    if (!forms_with_ordinances(type)) {
      for (const std::string& row : rows) {
        EXPECT_EQ(row.find("BAP.:"), std::string::npos) << row;
        EXPECT_EQ(row.find("BAPTIZED"), std::string::npos) << row;
      }
      return;
    }
    const MarriageRecord m = files.marriage(mrin);
    // Name number 0 means that no temple is recorded. The expected cell is then empty, and name 0
    // is not looked up.
    const auto temple = [&](std::uint16_t n) { return n != 0 ? files.name(n) : std::string(); };
    const IndividualRecord husband = files.person(m.husband());
    // On legal pages the baptism and the sealing share row 18, at columns 121 and 145. On letter
    // pages they share column 124, in rows 7 and 9.
    EXPECT_EQ(test_cells(rows, legal ? 18 : 7, legal ? 121 : 124, 5),
              temple(husband.baptism().temple));
    EXPECT_EQ(test_cells(rows, legal ? 18 : 9, legal ? 145 : 124, 5), temple(m.sealing().temple));
  }

  void check_against_files(const std::string& printed, RecordNumber mrin, bool legal) {
    const DataSetFiles files(dir_);
    const std::vector<std::string> rows = test_printed_rows(printed, margin(legal));
    const int lines = legal ? 51 : 66;
    const MarriageRecord m = files.marriage(mrin);
    const std::vector<int> kids = files.children(mrin);
    const int n = static_cast<int>(kids.size());
    const int first = legal ? 7 : 5;
    const int per = legal ? 12 : 9;
    // The first page takes 5 children on letter and 7 on legal forms, a further page 9 or 12,
    // rounded up. On letter forms 14 children give 1 + (9 + 8) / 9 = 2 pages, and 15 give 1 + (10
    // + 8) / 9 = 3.
    const int pages = n <= first ? 1 : 1 + (n - first + per - 1) / per;
    // Ends the check when pages are missing, so a short print is reported once and not again for
    // each child.
    ASSERT_GE(rows.size(), static_cast<std::size_t>(pages * lines));
    // Builds the printed form "given surname-RIN" from the first given name alone. Given name
    // number 0 means none, and then the blank is left out too.
    const auto name_of = [&](int rin) {
      const IndividualRecord r = files.person(rin);
      std::string name = r.given1() != 0 ? files.name(r.given1()) : "";
      if (!name.empty()) name += ' ';
      return name + files.name(r.surname()) + "-" + std::to_string(rin);
    };
    const std::string mrin_text = std::to_string(mrin);
    EXPECT_EQ(test_cells(rows, 2, legal ? 85 : 72, 5), mrin_text);
    EXPECT_EQ(test_cells(rows, legal ? 4 : 5, legal ? 10 : 8, 89), name_of(m.husband()));
    for (int k = 1; k <= n; ++k) {
      SCOPED_TRACE(k);
      // Children count from 1, pages and slots from 0. Child 6 on letter forms is on page 1 + (6 -
      // 5 - 1) / 9 = 1 in slot 0, hence in row 66 + 10 = 76. Child 9 on legal forms is on page 1
      // in slot 1, hence in row 51 + 12 + 3 = 66.
      const int page = k <= first ? 0 : 1 + (k - first - 1) / per;
      const int slot = k <= first ? k - 1 : (k - first - 1) % per;
      const int top = legal ? (page == 0 ? 26 : 12) : (page == 0 ? 26 : 10);
      const std::size_t r = static_cast<std::size_t>(page * lines + top + slot * (legal ? 3 : 6));
      const IndividualRecord child = files.person(kids[static_cast<std::size_t>(k - 1)]);
      EXPECT_EQ(test_cells(rows, r, 0, 3), (k < 10 ? " " : "") + std::to_string(k) + ".");
      const std::string name = name_of(kids[static_cast<std::size_t>(k - 1)]);
      if (legal) {
        // A long name is broken at a blank onto the second row, and that blank is not printed.
        // Joining the two cells with a blank therefore gives the name back. A name of up to 33
        // characters leaves the second cell empty, so the joined text ends in the added blank.
        EXPECT_EQ(test_cells(rows, r, 5, 33) + test_cells(rows, r + 1, 5, 33).insert(0, " "),
                  name.size() <= 33 ? name + " " : name);
      } else {
        EXPECT_EQ(test_cells(rows, r, 12, 54), name);
      }
      // Only the year is looked for, so the check does not depend on how day and month are
      // written. For 1849, which is 0x739, packed_year joins the byte 0x73 and the high half of
      // the next one, 9. A child without a birth year is passed over, as its row may hold a
      // christening.
      const int year = packed_year(child.birth());
      if (year != 0) {
        EXPECT_NE(
            test_cells(rows, r + (legal ? 0 : 1), legal ? 39 : 12, 11).find(std::to_string(year)),
            std::string::npos);
      }
      // Just the first part of the place is compared, since the rest may be shortened to fit the
      // 33 columns.
      if (child.birth().place[0] != 0) {
        EXPECT_EQ(test_cells(rows, r + (legal ? 0 : 1), legal ? 51 : 40, 33)
                      .substr(0, files.name(child.birth().place[0]).size()),
                  files.name(child.birth().place[0]));
      }
    }
    // Starts at page 2. Page 1 can stand alone, and its heading is checked in a test of its own.
    for (int p = 2; p <= pages; ++p) {
      const std::size_t r = static_cast<std::size_t>((p - 1) * lines + (legal ? 3 : 3));
      EXPECT_EQ(test_cells(rows, r, legal ? 139 : 119, 2), (p < 10 ? " " : "") + std::to_string(p));
    }
  }

  // MRINs of the fixture families. Ashby has 3 children, which fit on the first page of either
  // design; Brook has 14, which need a second page on both.
  RecordNumber ashby_ = kNoRecord;
  RecordNumber brook_ = kNoRecord;
};

// One print to compare with a stored file. The family is a flag and not an MRIN, because the MRINs
// are known only after SetUp while the table is constexpr.
struct GoldenCase {
  const char* golden;
  bool brooks;
  int type;
};
// The four forms types each occur at least once. The last two rows swap the families, so both
// sizes are tried with a one-page and with a two-page family.
constexpr GoldenCase kGoldens[] = {
    {"fgr_letter_ordinances.prn", false, kFormsLetterOrdinances},
    {"fgr_letter.prn", false, kFormsLetter},
    {"fgr_legal_ordinances.prn", true, kFormsLegalOrdinances},
    {"fgr_legal.prn", true, kFormsLegal},
    {"fgr_letter_14.prn", true, kFormsLetter},
    {"fgr_legal_3.prn", false, kFormsLegalOrdinances},
};

// The golden file fixes the bytes but would agree with a wrong page once that page was stored as
// golden. The other two checks take their expected values from the data files and so do not depend
// on it.
TEST_F(FamilyGroupRecordTest, PagesMatchTheirGoldenFilesAndTheDataFiles) {
  for (const GoldenCase& c : kGoldens) {
    SCOPED_TRACE(c.golden);
    const RecordNumber mrin = c.brooks ? brook_ : ashby_;
    const std::string printed = print(mrin, c.type);
    test_expect_golden(printed, std::string("src/charts/testdata/") + c.golden);
    check_against_files(printed, mrin, forms_legal(c.type));
    check_ordinances(printed, mrin, c.type);
  }
}

TEST_F(FamilyGroupRecordTest, GatheringFillsTheLabelsOfEachDesign) {
  FgrFamily letter;
  ASSERT_TRUE(fgr_gather(ashby_, kFormsLetterOrdinances, &letter));
  ASSERT_EQ(letter.child_count, 3);
  // Henry has a christening and a burial but no birth date. Letter forms have a row for the
  // christening, so his birth stays empty. Legal forms have one row for either event, so below the
  // christening of 1848 moves into `birth` under the label "(Chr)".
  const FgrChild& henry = letter.children[1];
  EXPECT_EQ(henry.second_label, "BUR.:");
  EXPECT_EQ(packed_year(henry.death), 1849);
  EXPECT_TRUE(date_is_empty(henry.birth.date));  // letter forms keep the CHR. row
  EXPECT_EQ(letter.children[0].other_marriages, '*');
  EXPECT_EQ(date_status(letter.children[2].endowment.date), kStatusStillborn);
  EXPECT_EQ(letter.husband.other_spouses, "Ellen Price-9");
  EXPECT_EQ(letter.husband.parents_mrin, 1);

  FgrFamily legal;
  ASSERT_TRUE(fgr_gather(ashby_, kFormsLegal, &legal));
  EXPECT_EQ(legal.children[1].first_label, "(Chr)");
  EXPECT_EQ(legal.children[1].second_label, "(Bur)");
  EXPECT_EQ(packed_year(legal.children[1].birth), 1848);
  // With a true birth the label is five blanks, as wide as "(Chr)".
  EXPECT_EQ(legal.children[0].first_label, "     ");
}

TEST_F(FamilyGroupRecordTest, AnUnreadableMemberPrintsNothing) {
  // The wife's record deleted under the family: the gathering fails with the store's report
  // and the print stops before its first page.
  ASSERT_TRUE(indiv_delete(4));
  data_close_all();
  // Emptied so that the last message can only come from the gathering below.
  store_messages().clear();
  FgrFamily f;
  EXPECT_FALSE(fgr_gather(ashby_, kFormsLetter, &f));
  ASSERT_FALSE(store_messages().empty());
  EXPECT_NE(store_messages().back().find("has been deleted"), std::string::npos);
  // kFormsStop is also the type for a record that could not be read, and fgr_print has to answer
  // it with false.
  EXPECT_FALSE(fgr_print(f, kFormsStop, {}));
}

TEST_F(FamilyGroupRecordTest, OtherSpousesStopWithOthersAtTheWidth) {
  // A man with many other wives: the names that fit, then ",others".
  const RecordNumber man = person("Solomon", "Hart", 'M', "1800");
  const RecordNumber first = family(man, person("Ada", "One", 'F', ""), {});
  // Each of these names has 28 characters before its dash and RIN, so twelve of them need more
  // than 12 x 28 = 336 columns and cannot fit into 106. The family gathered is the first one, so
  // Ada is not among the other spouses.
  for (int i = 0; i < 12; ++i) {
    (void)family(man, person("Wilhelmina", "Featherstonehaugh", 'F', ""), {});
  }
  data_close_all();
  FgrFamily f;
  ASSERT_TRUE(fgr_gather(first, kFormsLetter, &f));
  const std::string& text = f.husband.other_spouses;
  ASSERT_GE(text.size(), 7u);
  EXPECT_EQ(text.substr(text.size() - 7), ",others");
  // The limit of 106 holds for the names alone; the 7 characters of ",others" may stand beyond it.
  EXPECT_LE(text.size(), 106u + 7u);
  EXPECT_GT(text.size() + 30, 106u);  // as many as fit were taken
}

TEST_F(FamilyGroupRecordTest, ChildPlacesStopShortOfTheOrdinanceColumns) {
  // A place of 66 characters would run under "BAP.:" at column 104; with the ordinance columns
  // it is shortened to 63 (ending at column 102), without them it is shown whole.
  fixture_change(5, [](IndividualRecord& r) {
    r.set_birth(fixture_event(
        "1846", {"Wotton-underEdge", "Gloucestershires", "WestCountryShire", "EnglandAndWales"}));
  });
  data_close_all();
  const std::vector<std::string> with =
      test_printed_rows(print(ashby_, kFormsLetterOrdinances), margin(false));
  // Child 1 starts in row 26 on the first letter page, and its birth is in the row below. The
  // shortened place fills columns 40 to 102, so column 103 has to stay blank before the label.
  EXPECT_EQ(test_cells(with, 27, 104, 5), "BAP.:");
  EXPECT_EQ(with[27].substr(103, 1), " ");
  const std::vector<std::string> without =
      test_printed_rows(print(ashby_, kFormsLetter), margin(false));
  IndividualBuffer anna;
  ASSERT_TRUE(indiv_read(anna, 5));
  EXPECT_EQ(test_cells(without, 27, 40, 67), place_text(anna.record.birth(), 67));
  EXPECT_EQ(test_cells(with, 27, 40, 63), place_text(anna.record.birth(), 63));
  // Makes sure that the place is longer than 63. With a shorter one the two widths would give the
  // same text and the comparisons above would prove nothing.
  EXPECT_GT(place_text(anna.record.birth(), 67).size(), 63u);
}

TEST_F(FamilyGroupRecordTest, PageCounts) {
  struct Case {
    int children;
    bool legal;
    int pages;
  };
  // The pairs 5 and 6, 14 and 15 for letter and 7 and 8, 19 and 20 for legal forms lie on either
  // side of a full page. No children still take one page. Thirty take 1 + ceil(25 / 9) = 4 letter
  // pages and 1 + ceil(23 / 12) = 3 legal ones.
  const Case cases[] = {{0, false, 1},  {5, false, 1},  {6, false, 2}, {14, false, 2},
                        {15, false, 3}, {30, false, 4}, {7, true, 1},  {8, true, 2},
                        {19, true, 2},  {20, true, 3},  {30, true, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.children);
    EXPECT_EQ(fgr_form_pages(c.children, c.legal), c.pages);
  }
}

TEST_F(FamilyGroupRecordTest, OneLetterPageShowsNoTotalAndRinsOffBlankTheMrin) {
  config().set_flag(cfg::kPrintRins, false);
  const std::vector<std::string> rows =
      test_printed_rows(print(ashby_, kFormsLetter), margin(false));
  // The title fills columns 52 to 70, and an MRIN would start at column 72. Comparing the whole
  // row shows that nothing follows the title.
  EXPECT_EQ(test_cells(rows, 2, 0, 132), std::string(52, ' ') + "FAMILY GROUP RECORD");
  EXPECT_EQ(test_cells(rows, 3, 115, 20), "Page 1");
  EXPECT_EQ(rows.size(), 66u);
}

// ---- Documentation pages ----

std::vector<FgrNoteLine> notes_of(const std::vector<std::pair<const char*, bool>>& lines) {
  // The flag of a pair is true for the first line of a paragraph and false for a line that
  // continues it.
  std::vector<FgrNoteLine> out;
  for (const auto& [text, start] : lines) out.push_back({text, start});
  return out;
}

TEST_F(FamilyGroupRecordTest, SelectedNoteLines) {
  const std::vector<FgrNoteLine> notes = notes_of({{"!Born at sea.", true},
                                                   {"Landed at Boston.", false},
                                                   {"Private remark.", true},
                                                   {"!Second printed.", true},
                                                   {"", false},
                                                   {"!After the end.", true}});
  config().set_flag(cfg::kPrintAllNotes, false);
  // A leading "!" picks a paragraph for printing and is itself dropped, and the lines that
  // continue the paragraph go with it. "Private remark." has no mark and is left out. One blank
  // line separates paragraphs, and the empty note line ends the notes, so "After the end." appears
  // in neither list.
  EXPECT_EQ(fgr_selected_note_lines(notes),
            (std::vector<std::string>{"Born at sea.", "Landed at Boston.", "", "Second printed."}));
  config().set_flag(cfg::kPrintAllNotes, true);
  EXPECT_EQ(fgr_selected_note_lines(notes),
            (std::vector<std::string>{"Born at sea.", "Landed at Boston.", "", "Private remark.",
                                      "", "Second printed."}));
}

TEST_F(FamilyGroupRecordTest, DocumentationPagesPrintTheNotesUnderlinedHeadings) {
  config().set_flag(cfg::kPrintAllNotes, true);
  FgrNotesChoice notes;
  notes.print = true;
  notes.children_other_marriages = true;
  // Henry's notes as the notes storage keeps them.
  IndividualBuffer henry;
  ASSERT_TRUE(indiv_read(henry, 6));
  const std::vector<NoteLine> lines = {{.paragraph = true, .text = "Died young."},
                                       {.paragraph = true, .text = "Buried with his"},
                                       {.paragraph = false, .text = "grandfather."}};
  ASSERT_TRUE(notes_save(&henry, lines, true));
  data_close_all();
  notes.source = fgr_stored_notes();
  const std::string printed = print(ashby_, kFormsLetterOrdinances, notes);
  test_expect_golden(printed, "src/charts/testdata/fgr_documentation.prn");

  // One form page and one documentation page: 6 + 3 x 3 heading lines, 3 note lines and Anna's
  // two further marriages (2 + 2) are 22 lines, under one page of 53.
  const std::vector<std::string> rows = test_printed_rows(printed, margin(false));
  ASSERT_EQ(rows.size(), 66u * 2);
  EXPECT_EQ(test_cells(rows, 3, 115, 20), "Page 1   of 2");
  // Searches from row 66, past the form page, for a row that begins with the text. rows.size()
  // means not found, which is why ASSERT_LT comes before each use of the result.
  const auto find_row = [&](const std::string& text) {
    for (std::size_t r = 66; r < rows.size(); ++r) {
      if (rows[r].rfind(text, 0) == 0) return r;
    }
    return rows.size();
  };
  const std::size_t heading = find_row("CHILD  2 - Henry Ashby-6");
  ASSERT_LT(heading, rows.size());
  // A blank row follows the heading. Another separates the two paragraphs, while "grandfather."
  // continues its paragraph without one.
  EXPECT_EQ(rows[heading + 2], "Died young.");
  EXPECT_EQ(rows[heading + 3], "");
  EXPECT_EQ(rows[heading + 4], "Buried with his");
  EXPECT_EQ(rows[heading + 5], "grandfather.");
  const std::size_t anna = find_row("CHILD  1 - Anna Ashby-5");
  ASSERT_LT(anna, rows.size());
  EXPECT_EQ(rows[anna + 3], "Other marriages:");
  EXPECT_EQ(test_cells(rows, anna + 4, 20, 41), "James Webb-10");
  EXPECT_EQ(test_cells(rows, 66 + 1, 0, 130).find("FAMILY GROUP RECORD-2"), 54u);
  EXPECT_NE(rows[66 + 4].find("Page 2   of 2"), std::string::npos);

  // The underline strings go around the heading text in the printer's bytes, taking no column.
  const std::string on = config().printer_string(PrinterSlot::kUnderlineOn);
  const std::string off = config().printer_string(PrinterSlot::kUnderlineOff);
  EXPECT_NE(printed.find(on + "CHILD  2 - Henry Ashby-6" + off + "\r\n"), std::string::npos);
}

TEST_F(FamilyGroupRecordTest, SeparateNoteFilesAreNamedByUsableIdNumbers) {
  // Separate note files: Sarah's ID names one; Anna's ID names a data file and is passed over,
  // so she has no notes; nobody else has an ID.
  config().set_flag(cfg::kSeparateNoteFiles, true);
  config().set_flag(cfg::kPrintAllNotes, true);
  // The IDs are set before the gathering because the note source is handed the gathered person,
  // not a RIN to read again.
  fixture_change(4, [](IndividualRecord& r) { r.set_id_number("S1824"); });
  fixture_change(5, [](IndividualRecord& r) { r.set_id_number("indiv2.dat"); });
  ASSERT_TRUE(note_file_write("S1824", std::vector<NoteLine>{{true, "Kept the inn."}}));
  data_close_all();
  FgrFamily f;
  ASSERT_TRUE(fgr_gather(ashby_, kFormsLetter, &f));
  const FgrNoteSource stored = fgr_stored_notes();
  ASSERT_EQ(stored(f.wife.person).size(), 1u);
  EXPECT_EQ(stored(f.wife.person)[0].text, "Kept the inn.");
  EXPECT_TRUE(stored(f.children[0].person).empty());
  EXPECT_TRUE(fgr_family_has_notes(f, stored));
  // The data file whose name was used as an ID must still be there after the notes were asked for.
  EXPECT_TRUE(std::filesystem::exists(dir_ + "indiv2.dat"));
}

TEST_F(FamilyGroupRecordTest, TextFilesHoldTheHeadingsWithoutPrinterStrings) {
  ::setenv("QLN_PRINT_CHARSET", "utf-8", 1);
  config().set_flag(cfg::kPrintAllNotes, true);
  FgrNotesChoice notes;
  notes.print = true;
  notes.source = [](const IndividualBuffer& p) {
    return p.number == 4 ? notes_of({{"Kept the inn.", true}}) : std::vector<FgrNoteLine>{};
  };
  // The character set has to be chosen before the print. It is set to cp437 again before an ASSERT
  // can leave the test, since the environment outlasts the test.
  const std::string text = print(ashby_, kFormsLetter, notes);
  ::setenv("QLN_PRINT_CHARSET", "cp437", 1);
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  const std::vector<std::string> rows = test_printed_rows(text, margin(false));
  const auto at = std::find(rows.begin(), rows.end(), "WIFE     - Sarah Lane-4");
  ASSERT_LT(at + 2, rows.end());
  EXPECT_EQ(at[1], "");
  EXPECT_EQ(at[2], "Kept the inn.");
}

TEST_F(FamilyGroupRecordTest, UnderlinedHeadingsOnTheScreenStartAtTheirColumn) {
  // Answers the destination question that set_print_destination is about to ask; the next line
  // confirms that the screen was chosen.
  user_->answer({"\"3\""});
  set_print_destination();
  ASSERT_EQ(pr_destination(), PrintDestinationKind::kScreen);
  ASSERT_TRUE(pr_size(3, 40));
  {
    ScopedComposition composing;
    scr_goto(1, 0);
    scr_puts("CHILD  2 - Henry Ashby-6");
  }
  // Marks 24 columns, the length of the heading, after the composing and before pr_page sends the
  // page. On the screen the mark must add no character and move no text.
  pr_underline(1, 0, 24);
  ASSERT_TRUE(pr_page());
  EXPECT_EQ(console_->row(1), "CHILD  2 - Henry Ashby-6");
  user_->answer({"ENTER"});
  pr_end_job();
}

TEST_F(FamilyGroupRecordTest, LegalFormsCountTheirPagesForTheDocumentation) {
  // 14 children on legal forms: 1 + ceil(7 / 12) = 2 form pages, and the estimate of one
  // documentation page (49 lines, 53 to a page). A legal page holds fewer lines than that, so
  // the documentation takes two pages and the last one shows a number above the estimated
  // total, as the README tells.
  config().set_flag(cfg::kPrintAllNotes, true);
  FgrNotesChoice notes;
  notes.print = true;
  notes.source = [](const IndividualBuffer& p) {
    return p.number == 11 ? notes_of({{"Cooper.", true}}) : std::vector<FgrNoteLine>{};
  };
  FgrFamily f;
  ASSERT_TRUE(fgr_gather(brook_, kFormsLegal, &f));
  // The estimate is 6 + 14 x 3 = 48 heading lines and one note line, so one page of 53 on top of
  // the two form pages.
  EXPECT_EQ(fgr_total_pages(f, kFormsLegal, notes), 3);
  const std::vector<std::string> rows =
      test_printed_rows(print(brook_, kFormsLegal, notes), margin(true));
  // Two form pages and two documentation pages of 51 rows. The third and fourth pages start at
  // rows 102 and 153 and carry their numbers four rows further down.
  ASSERT_EQ(rows.size(), 51u * 4);
  EXPECT_NE(rows[2 * 51 + 4].find("Page 3   of 3"), std::string::npos) << rows[2 * 51 + 4];
  EXPECT_NE(rows[3 * 51 + 4].find("Page 4   of 3"), std::string::npos) << rows[3 * 51 + 4];
}

TEST_F(FamilyGroupRecordTest, UnderlineFromAControlFileIsExpanded) {
  // A slot that names a control file sends that file's bytes, never its name.
  std::ofstream(dir_ + "UL.PRN") << "\x1b[4m";
  std::ofstream(dir_ + "NOUL.PRN") << "\x1b[24m";
  config().set_text(cfg::kProgramPath, dir_);
  std::ofstream(dir_ + "HP1.PRN").flush();
  std::ofstream(dir_ + "HP2.PRN").flush();
  const auto set_slot = [](PrinterSlot slot, std::string_view text) {
    // The slot is filled with zeros first, so no rest of a longer string stays behind the new
    // text.
    std::span<std::uint8_t> bytes = config().bytes(cfg::kPrinterStrings);
    const std::size_t at = static_cast<std::size_t>(slot) * cfg::kPrinterSlotSize;
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), cfg::kPrinterSlotSize, 0);
    std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  };
  // The byte 0xFF marks the rest of the slot as the name of a control file, given without ".PRN".
  // In such a literal the name must not begin with a hexadecimal digit, A to F included, as C++
  // would read it as part of the escape.
  set_slot(PrinterSlot::kUnderlineOn, "\xFFUL");
  set_slot(PrinterSlot::kUnderlineOff, "\xFFNOUL");
  ASSERT_TRUE(pr_size(3, 20));
  {
    ScopedComposition composing;
    scr_goto(1, 2);
    scr_puts("WIFE - Ann");
  }
  pr_underline(1, 2, 10);
  print_to_disk("u.prn");
  ASSERT_TRUE(pr_page());
  ASSERT_TRUE(pr_page());  // the marks were for one sending
  pr_close_file();
  // The page has three rows and is sent twice; an empty row is written as one blank. The strings
  // stand directly around the ten marked columns of the first copy, after the two blanks of its
  // indent, and are absent from the second.
  EXPECT_EQ(read_file(dir_ + "u.prn"),
            " \r\n  \x1b[4mWIFE - Ann\x1b[24m\r\n \r\n \r\n  WIFE - Ann\r\n \r\n");
}

}  // namespace

/*
 * Checks the two entry forms from stored records to the printed page. SetUp builds a small
 * pedigree with a patron; the helpers individual() and marriage() then gather a form without the
 * typing screen, fill in the typed lines, print one page to a file and cut it into rows. The tests
 * compare those bytes with golden pages and single cells with values read back from the data
 * files, so a wrong field shows up even if the golden page has the same mistake. A test that
 * alters a record has to write it and close the data files before it gathers again.
 */
#include "charts/entry_forms.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "base/config_block.h"
#include "store/name_dictionary.h"
#include "store/records.h"
#include "testing/chart_test_fixture.h"
#include "testing/data_set_files.h"
#include "testing/golden.h"
#include "testing/pedigree_fixture.h"
#include "values/date.h"

namespace {

// Adds to the chart printing fixture a pedigree, a patron and the helpers that turn a record
// number into the rows of a printed page.
class EntryFormsTest : public ChartPrintTest {
 protected:
  // Stores what both forms read besides the pedigree itself. The assertions stop the setup at the
  // first failed read or write, so a test does not go on to compare pages made from half a data
  // set.
  void SetUp() override {
    ChartPrintTest::SetUp();
    family_ = build_pedigree_fixture();
    PatronBytes patron;
    patron_encode({.patron_name = "Ann Archer",
                   .address1 = "1 Elm St",
                   .address2 = "Salem",
                   .telephone = "555-0100",
                   .stake = "Salem Stake",
                   .stake_unit = "123"},
                  patron);
    ASSERT_TRUE(patron_write(patron));
    // A temple code on Henry's baptism.
    IndividualBuffer henry;
    // baptism() hands out a value, so the changed ordinance must be put back with set_baptism and
    // the whole record written, or the temple would not reach the file.
    ASSERT_TRUE(indiv_read(henry, family_.henry));
    OrdinanceData baptism = henry.record.baptism();
    // A record holds a temple as a number in the name dictionary, not as text. name_add supplies
    // that number, and the golden test turns it back into text with files.name.
    baptism.temple = name_add("SLAKE");
    henry.record.set_baptism(baptism);
    ASSERT_TRUE(indiv_write(henry, family_.henry));
    ASSERT_TRUE(data_close_all());
  }

  static void type(EntryTypedLines* typed) {
    std::strcpy(typed->relationship, "Great grandson");
    std::strcpy(typed->source[0], "Family Bible");
    std::strcpy(typed->source[3], "Parish register of Lynn");
  }

  // Gathers, types and prints individual `n`. The typed lines must be set after gathering, since
  // gathering fills the form, and before printing. `file`, when given, receives the raw bytes for
  // the golden comparison.
  std::vector<std::string> individual(RecordNumber n, std::string* file = nullptr) {
    IndividualEntryForm form;
    EXPECT_TRUE(gather_individual_entry_form(n, false, &form));
    type(&form.typed);
    const std::string bytes = print_file([&] { return print_individual_entry_form_page(form); });
    if (file != nullptr) *file = bytes;
    return test_printed_rows(bytes, 0);
  }

  // The marriage counterpart of individual(). Without `interactive` the gathering takes a family
  // its caller has already read, hence the marr_read first.
  std::vector<std::string> marriage(RecordNumber m, std::string* file = nullptr) {
    MarriageBuffer family;
    EXPECT_TRUE(marr_read(family, m));
    MarriageEntryForm form;
    EXPECT_TRUE(gather_marriage_entry_form(&family, false, &form));
    type(&form.typed);
    const std::string bytes = print_file([&] { return print_marriage_entry_form_page(form); });
    if (file != nullptr) *file = bytes;
    return test_printed_rows(bytes, 0);
  }

  // Rows and columns count from 0, and neither may be negative because of the casts. The
  // expectations rely on trailing blanks being dropped and leading ones kept: a date of 10
  // characters matches a cell 20 wide, while " DEATH DATE:" needs its blank.
  static std::string cell(const std::vector<std::string>& rows, int row, int col, int width) {
    return test_cells(rows, static_cast<std::size_t>(row), static_cast<std::size_t>(col),
                      static_cast<std::size_t>(width));
  }

  // The record numbers of the fixture's people and of their marriage, by which the tests pick a
  // form and later look up its records.
  PedigreeFixture family_;
};

// Needed because the forms print surnames in capitals while the records keep them as entered. The
// cast to unsigned char is required, as toupper is undefined for negative values other than EOF.
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
// The year takes twelve bits: the whole first byte and the high half of the second. For 1895 the
// bytes begin with 0x76 and 0x7_, giving 118 * 16 + 7.
int year_of(const PackedDateBytes& d) { return (d[0] << 4) | (d[1] >> 4); }

// Henry's form against its golden page and against his records: his names, sex, birth and
// death, the ordinance dates and temple, his parents (his mother was buried, not recorded as
// dead), the typed lines and the submitter.
TEST_F(EntryFormsTest, IndividualFormMatchesGoldenAndRecords) {
  std::string file;
  const std::vector<std::string> rows = individual(family_.henry, &file);
  test_expect_golden(file, "src/charts/testdata/entry_individual.prn");
  ASSERT_EQ(rows.size(), 66u);

  // The expected values are read from the files in the test's directory and not from the gathered
  // form, so an error in gathering cannot hide itself.
  const DataSetFiles files(dir_);
  const IndividualRecord h = files.person(family_.henry);
  const MarriageRecord parents = files.marriage(h.parents_marriage());
  const IndividualRecord father = files.person(parents.husband());
  const IndividualRecord mother = files.person(parents.wife());
  EXPECT_EQ(cell(rows, 4, 0, 20), "2 JAN 2026");
  EXPECT_EQ(cell(rows, 6, 0, 79), "INDIVIDUAL ENTRY  (for baptism, endowment & sealing to parent)");
  EXPECT_EQ(cell(rows, 9, 0, 40), "Ann Archer");
  EXPECT_EQ(cell(rows, 10, 41, 39), "Stake Number:123");
  EXPECT_EQ(cell(rows, 11, 40, 40), "Stake/Mission:Salem Stake");
  EXPECT_EQ(cell(rows, 12, 43, 37), "Home Phone:555-0100");
  EXPECT_EQ(cell(rows, 26, 65, 15), "RIN:      " + std::to_string(family_.henry));
  EXPECT_EQ(cell(rows, 27, 20, 59), files.name(h.given1()));
  EXPECT_EQ(cell(rows, 28, 20, 16), upper(files.name(h.surname())));
  EXPECT_EQ(cell(rows, 28, 58, 6), std::string("SEX: ") + h.sex());
  // Only the first part of the place is compared, as the line goes on with the further parts.
  EXPECT_EQ(cell(rows, 29, 20, 59).substr(0, files.name(h.birth().place[0]).size()),
            files.name(h.birth().place[0]));
  // Dates start at column 20 with the day two wide, so the year sits at 20 + 2 + 1 + 3 + 1 = 27.
  EXPECT_EQ(cell(rows, 30, 27, 4), std::to_string(year_of(h.birth().date)));
  EXPECT_EQ(cell(rows, 33, 7, 13), " DEATH DATE:");
  EXPECT_EQ(cell(rows, 33, 27, 4), std::to_string(year_of(h.death().date)));
  EXPECT_EQ(cell(rows, 36, 27, 4), std::to_string(year_of(h.baptism().date)));
  EXPECT_EQ(cell(rows, 36, 45, 5), files.name(h.baptism().temple));
  // In these two rows a status word fills the date column instead of a date.
  EXPECT_EQ(cell(rows, 37, 20, 16), "SUBMITTED");
  EXPECT_EQ(cell(rows, 38, 20, 16), "BIC");
  EXPECT_EQ(cell(rows, 40, 1, 79), "YOUR RELATIONSHIP: Great grandson");
  EXPECT_EQ(cell(rows, 42, 65, 15), "RIN:      " + std::to_string(parents.husband()));
  EXPECT_EQ(cell(rows, 43, 20, 59), files.name(father.given1()));
  EXPECT_EQ(cell(rows, 44, 20, 16), upper(files.name(father.surname())));
  EXPECT_EQ(cell(rows, 44, 50, 13), " DEATH DATE:");
  EXPECT_EQ(cell(rows, 47, 20, 59), files.name(mother.given1()));
  // Alice has no death date but a burial: the burial, and its label.
  EXPECT_EQ(cell(rows, 48, 50, 13), "BURIAL DATE:");
  EXPECT_EQ(cell(rows, 48, 70, 4), std::to_string(year_of(mother.burial().date)));
  EXPECT_EQ(cell(rows, 50, 0, 79), "DATA SOURCE:        Family Bible");
  EXPECT_EQ(cell(rows, 53, 20, 59), "Parish register of Lynn");
  EXPECT_EQ(cell(rows, 54, 0, 79), std::string(79, '#'));

  // Alice's own form: christened and buried.
  const std::vector<std::string> alice = individual(family_.alice);
  EXPECT_EQ(cell(alice, 33, 7, 13), "BURIAL DATE:");
  EXPECT_EQ(cell(alice, 33, 27, 4), std::to_string(year_of(mother.burial().date)));
  EXPECT_EQ(cell(alice, 32, 20, 16), " 4 MAY 1847");
}

// The couple's form: the marriage, the spouses with their ages at the marriage, the husband's
// parents, and a wife without recorded parents.
TEST_F(EntryFormsTest, MarriageFormMatchesGoldenAndRecords) {
  std::string file;
  const std::vector<std::string> rows = marriage(family_.marriage, &file);
  test_expect_golden(file, "src/charts/testdata/entry_marriage.prn");
  ASSERT_EQ(rows.size(), 66u);

  const DataSetFiles files(dir_);
  const MarriageRecord m = files.marriage(family_.marriage);
  const IndividualRecord h = files.person(m.husband());
  const IndividualRecord w = files.person(m.wife());
  const MarriageRecord hp = files.marriage(h.parents_marriage());
  // The ages below are plain differences of years, so the marriage year is all that is needed of
  // the marriage date.
  const int year = year_of(m.marriage().date);
  EXPECT_EQ(cell(rows, 6, 0, 79), "MARRIAGE ENTRY  (for sealing wife to husband)");
  EXPECT_EQ(cell(rows, 22, 66, 14), "MRIN:    " + std::to_string(family_.marriage));
  EXPECT_EQ(cell(rows, 23, 20, 59).substr(0, 7), files.name(m.marriage().place[0]) + ",");
  EXPECT_EQ(cell(rows, 24, 27, 4), std::to_string(year));
  EXPECT_EQ(cell(rows, 26, 66, 14), "RIN:     " + std::to_string(m.husband()));
  EXPECT_EQ(cell(rows, 27, 20, 59), files.name(h.given1()));
  EXPECT_EQ(cell(rows, 28, 37, 12), "DEATH DATE:");
  EXPECT_EQ(cell(rows, 28, 56, 4), std::to_string(year_of(h.death().date)));
  // The label takes 11 cells from column 66, which puts the age at column 77, two wide. Comparing
  // it with std::to_string works only while the age has two digits; a one-digit age has a blank
  // before it.
  EXPECT_EQ(cell(rows, 28, 66, 14), "MARR. AGE: " + std::to_string(year - year_of(h.birth().date)));
  EXPECT_EQ(cell(rows, 31, 20, 59), files.name(w.given1()));
  EXPECT_EQ(cell(rows, 32, 66, 14), "MARR. AGE: " + std::to_string(year - year_of(w.birth().date)));
  EXPECT_EQ(cell(rows, 34, 0, 20), "HUSBAND'S PARENTS");
  EXPECT_EQ(cell(rows, 36, 20, 59), files.name(files.person(hp.husband()).given1()));
  EXPECT_EQ(cell(rows, 37, 20, 16), upper(files.name(files.person(hp.husband()).surname())));
  EXPECT_EQ(cell(rows, 39, 20, 59), files.name(files.person(hp.wife()).given1()));
  EXPECT_EQ(cell(rows, 42, 0, 20), "WIFE'S PARENTS");
  EXPECT_EQ(cell(rows, 44, 7, 73), "GIVEN NAMES:");  // Clara's parents are not known
  EXPECT_EQ(cell(rows, 51, 20, 59), "Great grandson");
  EXPECT_EQ(cell(rows, 56, 20, 59), "Parish register of Lynn");
  EXPECT_EQ(cell(rows, 57, 0, 79), std::string(79, '#'));
}

// The age at the marriage only for a spouse born before the marriage year.
TEST_F(EntryFormsTest, MarriageAgeOnlyWhenBornBefore) {
  struct Case {
    const char* birth;
    std::string age;
  };
  // The marriage year is 1895: a birth in 1894 gives " 1", the same year gives a difference of 0
  // and prints nothing, a later year would be negative and prints nothing, and so does a missing
  // birth date. Each round overwrites Henry's birth completely, so the cases do not depend on each
  // other.
  for (const Case& c : {Case{"1894", " 1"}, Case{"1895", ""}, Case{"1897", ""}, Case{"", ""}}) {
    SCOPED_TRACE(c.birth);
    IndividualBuffer h;
    ASSERT_TRUE(indiv_read(h, family_.henry));
    EventData birth;
    if (*c.birth) {
      std::array<std::uint8_t, 4> packed{};
      ASSERT_EQ(date_parse(c.birth, packed, kDateKindEvent), "");
      // Three bytes make up the event's date. The fourth byte from date_parse is left out, so the
      // event keeps its default alternate year offset.
      birth.date = {packed[0], packed[1], packed[2]};
    }
    h.record.set_birth(birth);
    ASSERT_TRUE(indiv_write(h, family_.henry));
    ASSERT_TRUE(data_close_all());
    EXPECT_EQ(cell(marriage(family_.marriage), 28, 77, 2), c.age);
  }
}

// With RINs not printed, no RIN or MRIN appears anywhere on either form.
TEST_F(EntryFormsTest, NoNumbersWithoutPrintedRins) {
  config().set_flag(cfg::kPrintRins, false);
  for (const std::vector<std::string>& rows :
       {individual(family_.henry), marriage(family_.marriage)}) {
    for (const std::string& row : rows) {
      // This search finds "MRIN:" as well, since it contains "RIN:".
      EXPECT_EQ(row.find("RIN:"), std::string::npos) << row;
      // Catches a number attached to a name with a dash and no label. It looks for Henry's number
      // alone.
      EXPECT_EQ(row.find("-" + std::to_string(family_.henry)), std::string::npos) << row;
    }
  }
}

// A deleted individual gives no form, and says nothing about it.
TEST_F(EntryFormsTest, DeletedIndividualGivesNoForm) {
  IndividualBuffer clara;
  ASSERT_TRUE(indiv_read(clara, family_.clara));
  // A sex of 'D' is what marks an individual record as deleted; the record itself stays in the
  // file and can still be read.
  clara.record.set_sex('D');
  ASSERT_TRUE(indiv_write(clara, family_.clara));
  ASSERT_TRUE(data_close_all());
  IndividualEntryForm form;
  EXPECT_FALSE(gather_individual_entry_form(family_.clara, false, &form));
  // The refusal must be silent, because lists of forms gather many records in a row and a message
  // for each deleted one would interrupt them.
  EXPECT_TRUE(store_messages().empty());
}

}  // namespace

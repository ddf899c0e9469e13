// The selection lists, the ordinance reports, the anomalies and the surname frequencies on
// small family files built for each case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lists/demographic_anomalies.h"
#include "lists/ordinance_reports.h"
#include "lists/selection_lists.h"
#include "lists/surname_frequencies.h"
#include "platform/clock.h"
#include "testing/list_test_fixture.h"

namespace {

// Record numbers follow the order of the person calls, counting from 1, and family numbers follow
// the family calls. The RINs and MRINs in the expected rows depend on this, so a person added in
// the middle of a case shifts the numbers after it.
class SelectionListsTest : public ListTest {
 protected:
  // Changes one person's record in place.
  template <typename Change>
  void change(RecordNumber n, Change how) {
    // The buffer is a copy, so a change reaches the lists only once it is written back.
    IndividualBuffer p = read(n);
    how(p.record);
    write(p);
  }

  static OrdinanceData ordinance(int year, int status = 0, RecordNumber temple = 0) {
    OrdinanceData o;
    // A status shares the month field: ordinance(0, kStatusSubmitted) is a date without a year
    // whose month holds the code, while ordinance(1900) is a year with month 0. The casts are
    // needed because braces do not allow an int to be narrowed.
    o.date = date_pack(
        {.year = static_cast<std::uint16_t>(year), .month = static_cast<std::uint8_t>(status)});
    o.temple = temple;
    return o;
  }
};

// The names of the rows (column 0, `width` wide), skipping rows without one.
std::vector<std::string> names(const std::vector<std::string>& rows, std::size_t width) {
  std::vector<std::string> out;
  for (const std::string& r : rows) {
    // A second spouse's row leaves the name column blank; column cuts trailing blanks, so such a
    // row gives an empty string here.
    const std::string name = column(r, 0, width);
    if (!name.empty()) out.push_back(name);
  }
  return out;
}

TEST_F(SelectionListsTest, DuplicatesAreGroupsOfSoundAlikeNamesByYear) {
  person("Smith", "John", 'M', 1850);
  person("Brown", "John", 'M', 1850);  // nobody sounds like him: not listed
  person("Smyth", "John", 'M', 1848);
  person("Lee", "Ann", 'F', 1900);
  // Without a birth year she comes before Lee of 1900 in her group, and her year column stays
  // blank.
  person("Ley", "Ann", 'F', 0);
  const std::vector<std::string> rows = print(&list_duplicates);
  const std::vector<std::string> want = {
      "", "Ley,Ann                     5",          "Lee,Ann                     4     1900",
      "", "Smyth,John                  3     1848", "Smith,John                  1     1850"};
  // Comparing the whole output also checks that Brown is absent, that an empty row precedes each
  // group, and that 1848 comes before 1850 although it was entered later.
  EXPECT_EQ(rows, want);
}

// The grandparents of a person, all without parents, give one line each; the one reached on
// two lines (a cousin marriage) is printed once; the walk ends on a loop in damaged data.
TEST_F(SelectionListsTest, EndOfLineAncestors) {
  const RecordNumber gf1 = person("Abel", "Gus", 'M');
  const RecordNumber gm1 = person("Abel", "Gia", 'F');
  const RecordNumber gf2 = person("Bell", "Hal", 'M');
  const RecordNumber gm2 = person("Bell", "Hana", 'F');
  const RecordNumber father = person("Abel", "Fred", 'M');
  const RecordNumber mother = person("Bell", "Mia", 'F');
  family(gf1, gm1, {father});
  family(gf2, gm2, {mother});
  const RecordNumber child = person("Abel", "Kit", 'M');
  family(father, mother, {child});
  EndOfLineResult found = end_of_line_collect(child, 100);
  // The father's side comes before the mother's, and in each couple the husband before the wife.
  EXPECT_EQ(found.people, (std::vector<RecordNumber>{gf1, gm1, gf2, gm2}));
  EXPECT_FALSE(found.full);
  // Someone without parents is the end of his own line, so the result is himself and not empty.
  EXPECT_EQ(end_of_line_collect(gf1, 100).people, std::vector<RecordNumber>{gf1});
  // Four people are there to be found but the limit is 3: the first three are kept and full tells
  // that the result was cut short.
  found = end_of_line_collect(child, 3);
  EXPECT_TRUE(found.full);
  EXPECT_EQ(found.people.size(), 3u);

  // A second child of the first grandparents marries into the family: the grandfather is
  // reached twice from the great-grandchild, and listed once.
  const RecordNumber aunt = person("Abel", "Ada", 'F');
  family(gf1, gm1, {aunt});
  const RecordNumber cousin = person("Abel", "Cy", 'F');
  // A family without a husband: the missing father adds no entry, and the cousin's line goes on
  // through the aunt to gf1 and gm1.
  family(kNoRecord, aunt, {cousin});
  const RecordNumber baby = person("Abel", "Bo", 'M');
  family(child, cousin, {baby});
  found = end_of_line_collect(baby, 100);
  EXPECT_EQ(found.people, (std::vector<RecordNumber>{gf1, gm1, gf2, gm2}));

  // Damaged: the grandfather is made a child of his grandson's family.
  change(gf1, [&](IndividualRecord& r) {
    // The link is taken from the baby's record, so gf1 becomes a child of child and cousin, and
    // the way up from the baby now leads through gf1 back to child.
    r.set_parents_marriage(read(baby).record.parents_marriage());
  });
  found = end_of_line_collect(baby, 100);
  // gf1 has parents now and so no longer ends a line; the other three are still found, in the same
  // order.
  EXPECT_EQ(found.people, (std::vector<RecordNumber>{gm1, gf2, gm2}));
}

TEST_F(SelectionListsTest, WithoutParentsListsByNameWithSpouses) {
  const RecordNumber ned = person("Page", "Ned", 'M', 1801);
  const RecordNumber ann = person("Ames", "Ann", 'F', 1805);
  const RecordNumber bea = person("Cole", "Bea", 'F', 1810);
  // Being a child of this family gives Kid parents, which keeps him out of the expected rows.
  family(ned, ann, {person("Page", "Kid", 'M', 1830)});
  // The second marriage gives Ned a second spouse, printed on a row of her own with the other
  // columns blank.
  family(ned, bea);
  const std::vector<std::string> rows = print(&list_without_parents);
  const std::vector<std::string> want = {
      "Ames,Ann                         2     1805        Page,Ned",
      "Cole,Bea                         3     1810        Page,Ned",
      "Page,Ned                         1     1801        Ames,Ann",
      "                                                   Cole,Bea"};
  EXPECT_EQ(rows, want);
}

TEST_F(SelectionListsTest, FamilyGroupIndexWithPagePerLetter) {
  const RecordNumber ned = person("Page", "Ned", 'M', 1801);
  const RecordNumber ann = person("Ames", "Ann", 'F', 1805);
  const RecordNumber bea = person("Abbot", "Bea", 'F', 1810);
  family(ned, ann, {person("Page", "Kid", 'M', 1830)});
  family(ned, bea);
  // With "N" the letters run on without page breaks. Ned has a row for each marriage, with its
  // MRIN before the spouse; Kid, who has no spouse, shows his parents' MRIN in an earlier column
  // and his father marked "*".
  std::vector<std::string> rows = print(&list_family_group_index, {"\"N\""});
  const std::vector<std::string> want = {
      "Abbot,Bea                   3     1810        2      Page,Ned",
      "Ames,Ann                    2     1805        1      Page,Ned",
      "Page,Kid                    4     1830  1           *Page,Ned",
      "Page,Ned                    1     1801        1      Ames,Ann",
      "                                              2      Abbot,Bea"};
  EXPECT_EQ(rows, want);
  // With a page for each letter the A names share a page; P starts the next.
  rows = print(&list_family_group_index, {"\"Y\""});
  // The page headings matter here, so the printed file itself is searched.
  const std::string file = read_file(dir_ + "list.prn");
  // The search starts at an A name, so it passes over the first page's heading and finds the next
  // one.
  const std::size_t second_page = file.find("FAMILY GROUP INDEX", file.find("Ames,Ann"));
  // This must stop the test: npos + 1 wraps to 0, and the last search below would then start at
  // the top of the file.
  ASSERT_NE(second_page, std::string::npos);
  EXPECT_LT(file.find("Abbot,Bea"), file.find("Ames,Ann"));
  EXPECT_GT(file.find("Page,Kid"), second_page);
  // No third heading: the two Page rows share the second page.
  EXPECT_EQ(file.find("FAMILY GROUP INDEX", second_page + 1), std::string::npos);
}

TEST_F(SelectionListsTest, IndividualsWithNotesInRecordOrder) {
  person("Page", "Ned", 'M', 1801);
  const RecordNumber ann = person("Ames", "Ann", 'F', 1805);
  // The case stores no note under 7; a number in this field is enough for Ann to be listed.
  change(ann, [](IndividualRecord& r) { r.set_notes_record(7); });
  const std::vector<std::string> rows = print(&list_individuals_with_notes);
  // An assertion that ends the test, since rows[0] is read next and must exist.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(column(rows[0], 0, 5), "2");
  EXPECT_EQ(column(rows[0], 6, 50), "Ann Ames");
  // Leading blanks are kept and trailing ones cut: seven blanks stand where the day and month
  // would be, then the year.
  EXPECT_EQ(column(rows[0], 60, 16), "       1805");
}

TEST_F(SelectionListsTest, OrdinanceCompletionRules) {
  struct Case {
    const char* what;
    OrdinanceData baptism, endowment, sealing;
    // The expected result is 0 when nothing is left to do, else the first incomplete ordinance: 1
    // baptism, 2 endowment, 3 sealing to parents. The two values are for the normal threshold and
    // the one for all entries; a submitted endowment gives 0 and 2.
    int incomplete_normal, incomplete_all;
  };
  const OrdinanceData none{};
  // The stillborn case has an empty endowment and still gives 0, so the baptism's status settles
  // it. The last case has a month but no year: it must not pass for a status that counts as done.
  const Case cases[] = {
      {"all dated", ordinance(1900), ordinance(1901), ordinance(1902), 0, 0},
      {"endowment submitted", ordinance(1900), ordinance(0, kStatusSubmitted), ordinance(1902), 0,
       2},
      {"stillborn child", ordinance(0, kStatusStillborn), none, ordinance(1902), 0, 0},
      {"uncleared baptism", ordinance(0, kStatusUncleared), none, none, 1, 1},
      {"empty sealing", ordinance(1900), ordinance(1901), none, 3, 3},
      {"cancelled", ordinance(0, kStatusCancelled), ordinance(1901), ordinance(1902), 0, 0},
      {"month only", OrdinanceData{.date = date_pack({.year = 0, .month = 5})}, none, none, 1, 1},
  };
  for (const Case& c : cases) {
    // Names the case in a failure message, since all cases share the same two checks.
    SCOPED_TRACE(c.what);
    IndividualRecord r;
    r.set_baptism(c.baptism);
    r.set_endowment(c.endowment);
    r.set_sealed_to_parents(c.sealing);
    EXPECT_EQ(first_incomplete_ordinance(r, kOrdinanceThreshold), c.incomplete_normal);
    EXPECT_EQ(first_incomplete_ordinance(r, kOrdinanceThresholdAll), c.incomplete_all);
  }
  // A sealing to a spouse takes UNCLEARED as done unless all entries are asked for.
  EXPECT_TRUE(sealing_complete(ordinance(0, kStatusUncleared), kOrdinanceThreshold));
  EXPECT_FALSE(sealing_complete(ordinance(0, kStatusUncleared), kOrdinanceThresholdAll));
  // An empty sealing is incomplete even at the normal threshold, so it is incomplete for a
  // different reason than UNCLEARED.
  EXPECT_FALSE(sealing_complete(none, kOrdinanceThreshold));
  EXPECT_TRUE(sealing_complete(ordinance(1850), kOrdinanceThresholdAll));
}

TEST_F(SelectionListsTest, OrdinanceReportsListWhatIsLeftToDo) {
  const RecordNumber ned = person("Page", "Ned", 'M', 1801);
  const RecordNumber ann = person("Ames", "Ann", 'F', 1805);
  const RecordNumber kid = person("Page", "Kid", 'M', 1830);
  const RecordNumber m = family(ned, ann, {kid});
  // Only the endowment is open, and only when all entries are asked for: SUBMITTED passes at the
  // normal threshold.
  change(kid, [&](IndividualRecord& r) {
    r.set_baptism(ordinance(1840));
    r.set_endowment(ordinance(0, kStatusSubmitted));
    r.set_sealed_to_parents(ordinance(1850));
  });
  // Without parents Ned and Ann are left out unless end-of-line individuals are asked for.
  EXPECT_TRUE(print(&incomplete_individual_ordinances, {"\"N\"", "\"N\"", "ENTER"}).empty());
  // The first answer asks for end-of-line individuals, the second for all entries. Runs that list
  // nothing are given one more ENTER than runs that print.
  std::vector<std::string> rows = print(&incomplete_individual_ordinances, {"\"N\"", "\"Y\""});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0],
            "3     Kid Page                  1830               1840 SUBMITTED          1850");
  rows = print(&incomplete_individual_ordinances, {"\"Y\"", "\"Y\""});
  // Column 0 of this report is the RIN, so names with width 5 collects the record numbers here.
  EXPECT_EQ(names(rows, 5), (std::vector<std::string>{"1", "2", "3"}));

  // A family without husband shows the oldest child marked "*" beside its MRIN.
  MarriageBuffer fam;
  // The marriage is read, changed and written back before the report runs, as the report takes it
  // from the file.
  ASSERT_TRUE(marr_read(fam, m));
  fam.record.set_husband(kNoRecord);
  // UNCLEARED passes at the normal threshold, so the "N" run prints nothing and the "Y" run prints
  // the family.
  fam.record.set_sealing(ordinance(0, kStatusUncleared));
  ASSERT_TRUE(marr_write(fam, m));
  EXPECT_TRUE(print(&incomplete_marriage_sealings, {"\"N\"", "ENTER"}).empty());
  rows = print(&incomplete_marriage_sealings, {"\"Y\""});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], "1    *Kid Page                  Ann Ames                        UNCLEARED");
}

// One case of every anomaly, each on its own person or family, and a family with nothing wrong.
TEST_F(SelectionListsTest, AnomaliesFindEveryKindOnce) {
  // Taken once, so that the future baptism and the year in the expected text agree.
  const int year = today().year;
  // An ordinance refers to its temple by the record number of its code, so the codes are stored
  // first.
  const RecordNumber temple = name_add("SG");
  const RecordNumber long_code = name_add("SGX");
  const auto at = [](int y) { return event(y); };
  const RecordNumber a = person("Ash", "Al", 'M', 1860);
  change(a, [&](IndividualRecord& r) { r.set_death(at(1850)); });
  const RecordNumber b = person("Bay", "Bo", 'M', 1800);
  // Two dates give three rows: the baptism is after both the endowment and the current year, and
  // the endowment of 1840 is before 1842.
  change(b, [&](IndividualRecord& r) {
    r.set_endowment(ordinance(1840));
    r.set_baptism(ordinance(year + 1));
  });
  const RecordNumber c = person("Cox", "Cy", 'M', 1850);
  change(c, [&](IndividualRecord& r) {
    r.set_baptism(ordinance(1870, 0, temple));       // before the temple opened in 1877
    r.set_endowment(ordinance(1870, 0, long_code));  // three letters: never compared
  });
  // The fourth person, hence RIN=4 in the rows below. Her children are born when she is 12, 46, 45
  // and 10 years before her own birth. The father is not compared: Ed is born 8 years before Don
  // and gets no row for it.
  const RecordNumber mother = person("Dee", "Di", 'F', 1800);
  const RecordNumber husband = person("Dee", "Don", 'M', 1820);
  family(husband, mother,
         {person("Dee", "Ed", 'M', 1812), person("Dee", "Flo", 'F', 1846),
          person("Dee", "Gil", 'M', 1845) /* 45: nothing */, person("Dee", "Hy", 'M', 1790)});
  // The contrast to the Dees: different surnames, births 15 years apart where 20 is reported, and
  // a mother aged 25.
  const RecordNumber fine_h = person("Ely", "Ian", 'M', 1800);
  const RecordNumber fine_w = person("Fox", "Jo", 'F', 1815);
  family(fine_h, fine_w, {person("Ely", "Kim", 'F', 1840)});
  const std::vector<std::string> rows = print(&demographic_anomalies);
  const std::vector<std::string> want = {
      "Al Ash                         Birth is later than death",
      "Bo Bay                         Baptism is later than endowment",
      "Bo Bay                         Baptism year is greater than " + std::to_string(year),
      "Bo Bay                         Endowment year is less than 1842",
      "Cy Cox                         Baptism is before SG temple opened",
      "Don Dee                        Surname and spouse's surname same (RIN=4)",
      "Don Dee                        Spouse's birth (RIN=4) 20 years apart",
      "Hy Dee                         Born 10 years before mother (RIN=4)",
      "Flo Dee                        Mother (RIN=4) was 46 when born",
      "Ed Dee                         Mother (RIN=4) was only 12 when born",
  };
  // The order counts too: individuals first, then the couple, then its children in the reverse of
  // the order given to family.
  EXPECT_EQ(rows, want);
}

TEST_F(SelectionListsTest, SurnameFrequencies) {
  // The first Smith is a woman without a birth year, the others are men of 1801 and 1802. She is
  // counted, but the year range stays 1801 to 1802 and does not start at 0.
  for (int i = 0; i < 3; ++i) person("Smith", "Al", i == 0 ? 'F' : 'M', i == 0 ? 0 : 1800 + i);
  person("Jones", "Bo", 'M', 1820);
  person("Jones", "Cy", 'F', 1821);
  // An empty surname is counted as a surname of its own, with a blank name column, and sorts
  // first.
  person("", "Di", 'F', 1830);
  // With a minimum of 3, Jones (2) and the empty surname (1) drop out, and the totals cover just
  // the row printed.
  std::vector<std::string> rows = print(&surname_frequencies, {"\"3\" ENTER"});
  const std::vector<std::string> want = {
      "Smith                   2       1        3     1801  1802", "",
      "Surnames: 1             2       1        3"};
  EXPECT_EQ(rows, want);
  // ENTER alone leaves the minimum at its default, which lets even a surname borne by one person
  // through.
  rows = print(&surname_frequencies, {"ENTER"});
  const std::vector<std::string> all = {"                                1        1     1830  1830",
                                        "Jones                   1       1        2     1820  1821",
                                        "Smith                   2       1        3     1801  1802",
                                        "", "Surnames: 3             3       3        6"};
  EXPECT_EQ(rows, all);
}

}  // namespace

// Facts and Fun > "Ahnentafel ID Numbers" through the whole program: the numbers written into
// the ID numbers of a person and his ancestors, kept or replaced, on a family whose lines meet
// again and on a line of 40 generations; the data set stays sound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/data_check.h"
#include "store/records.h"
#include "testing/data_set_files.h"
#include "testing/family_builder.h"
#include "testing/named_people.h"
#include "testing/program_session.h"

namespace {

class AhnentafelSession : public FixtureDataSetTest {
 protected:
  // Numbers the ancestors of `start` through the screens; `replace` answers the question.
  void number(RecordNumber start, bool replace) {
    ProgramSession s({"qln"}, dir_);
    s.keys("ENTER \"7\" \"8\"");
    ASSERT_NE(s.screen().find("GENERATE AHNENTAFEL ID NUMBERS"), std::string::npos) << s.screen();
    s.keys("\"1\" \"" + std::to_string(start) + "\" ENTER \"Y\"");
    ASSERT_EQ(s.row(22).substr(0, 60),
              "Would you like to replace IDs of those who already have IDs?");
    s.keys(replace ? "\"Y\"" : "\"N\"");
    ASSERT_NE(s.screen().find("FACTS AND FUN MENU"), std::string::npos) << s.screen();
    const DataCheckReport check = data_check(dir_);
    EXPECT_TRUE(check.sound()) << (check.problems.empty() ? "" : check.problems.front());
  }
  // The ten bytes of the person's ID number as stored.
  std::string id(RecordNumber n) const {
    const IndividualRecord r = DataSetFiles(dir_).person(n);
    const auto bytes = r.bytes().subspan(indiv_layout::kIdNumber, indiv_layout::kIdNumberWidth);
    return std::string(bytes.begin(), bytes.end());
  }
  void set_id(RecordNumber n, const char* text) {
    IndividualBuffer p;
    ASSERT_TRUE(indiv_read(p, n));
    p.record.set_id_number(text);
    ASSERT_TRUE(indiv_write(p, n));
  }
};

TEST_F(AhnentafelSession, NumbersKeptOrReplaced) {
  const RecordNumber pgf = build_named_person('M', "Paul", "Abel");
  const RecordNumber pgm = build_named_person('F', "Pia", "Abel");
  const RecordNumber mgf = build_named_person('M', "Max", "Bell");
  const RecordNumber mgm = build_named_person('F', "Mia", "Bell");
  const RecordNumber ggf = build_named_person('M', "Gus", "Cole");
  const RecordNumber father = build_named_person('M', "Fred", "Abel");
  const RecordNumber mother = build_named_person('F', "Meg", "Bell");
  const RecordNumber child = build_named_person('M', "Kit", "Abel");
  build_family(ggf, kNoRecord, {pgm});
  build_family(pgf, pgm, {father});
  build_family(mgf, mgm, {mother});
  build_family(father, mother, {child});
  set_id(pgm, "A123");
  close_files();

  number(child, false);
  const struct {
    RecordNumber who;
    const char* kept;
    const char* replaced;
  } kWant[] = {
      {child, "1         ", "1         "},     {father, "2         ", "2         "},
      {mother, "3         ", "3         "},    {pgf, "4         ", "4         "},
      {pgm, "A123\0\0\0\0\0\0", "5         "}, {mgf, "6         ", "6         "},
      {mgm, "7         ", "7         "},       {ggf, "10        ", "10        "},
  };
  for (const auto& w : kWant) EXPECT_EQ(id(w.who), std::string(w.kept, 10)) << w.who;
  number(child, true);
  for (const auto& w : kWant) EXPECT_EQ(id(w.who), std::string(w.replaced, 10)) << w.who;
}

TEST_F(AhnentafelSession, LinesThatMeetAgainAndFortyGenerations) {
  const CousinMarriage f = build_cousin_marriage();
  // The child's father's line first: the shared grandparents get their paternal numbers.
  std::vector<RecordNumber> line = {build_named_person('M', "Gen", "Zero")};
  for (int g = 1; g < 40; ++g) {
    const RecordNumber father = build_named_person('M', "Gen", "Line");
    build_family(father, kNoRecord, {line.back()});
    line.push_back(father);
  }
  close_files();
  number(f.child, false);
  EXPECT_EQ(id(f.child), "1         ");
  EXPECT_EQ(id(f.son_son), "2         ");
  EXPECT_EQ(id(f.daughter_daughter), "3         ");
  EXPECT_EQ(id(f.son), "4         ");
  EXPECT_EQ(id(f.daughter), "7         ");
  EXPECT_EQ(id(f.grandfather), "8         ");
  EXPECT_EQ(id(f.grandmother), "9         ");

  number(line.front(), false);
  for (std::size_t g = 0; g < line.size(); ++g) {
    SCOPED_TRACE(g);
    // 2^31 is the last number that fits; the generations above it stay without one.
    std::string want(10, '\0');
    if (g <= 31) {
      want = std::to_string(std::uint64_t{1} << g);
      want.resize(10, ' ');
    }
    EXPECT_EQ(id(line[g]), want);
  }
}

}  // namespace

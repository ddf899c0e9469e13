#include "lists/sorted_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "maintain/family_walk.h"
#include "platform/file.h"
#include "store/heap_sort.h"
#include "store/name_dictionary.h"
#include "store/record_file.h"
#include "store/records.h"
#include "store/sort_engine.h"
#include "testing/list_test_fixture.h"
#include "testing/print_test_fixture.h"
#include "values/date.h"

namespace {

class SortedListsTest : public ListTest {
 protected:
  // The waits since the first `from` that showed the damaged-marriages text.
  long marriage_chain_errors(std::size_t from) const {
    return std::count_if(user_->waits.begin() + static_cast<std::ptrdiff_t>(from),
                         user_->waits.end(), [](const std::string& wait) {
                           return wait.find(kMarriageChainError) != std::string::npos;
                         });
  }
};

TEST_F(SortedListsTest, NameKeysFallBackToTheRecordNumberLowByteFirst) {
  // Record 258 (bytes 02 01) and 513 (bytes 01 02) under one name, in two spellings.
  IndividualBuffer a;
  a.number = 258;
  a.record.set_surname(name_add("Smith"));
  a.record.set_given1(name_add("John"));
  IndividualBuffer b = a;
  b.number = 513;
  config().set_flag(cfg::kPrintRins, true);  // the key never carries the suffix
  const NameSortRecord ka = name_sort_record(a);
  const NameSortRecord kb = name_sort_record(b);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ka.data())), "Smith,John");
  EXPECT_EQ(ka[25], 0);
  EXPECT_EQ(ka[27], 0x02);
  EXPECT_EQ(ka[28], 0x01);
  EXPECT_GT(sort_compare_nocase(ka.data(), kb.data(), name_sort_layout::kSize), 0);

  // Case does not count, so "SMITH,JOHN" of record 258 still sorts after record 513.
  NameSortRecord upper = ka;
  for (std::size_t i = 0; i < 10; ++i) upper[i] = static_cast<std::uint8_t>(std::toupper(upper[i]));
  EXPECT_GT(sort_compare_nocase(upper.data(), kb.data(), name_sort_layout::kSize), 0);
  EXPECT_LT(sort_compare_nocase(kb.data(), upper.data(), name_sort_layout::kSize), 0);
}

TEST_F(SortedListsTest, IdKeysOnlyForRealIdNumbers) {
  struct Case {
    const char* id;
    bool listed;
  };
  const Case cases[] = {
      {"", false},   {"          ", false}, {"\tK12", false},
      {" 12", true}, {"K12", true},         {"ABCDEFGHIJ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    IndividualBuffer p;
    p.number = 7;
    p.record.set_id_number(c.id);
    IdSortRecord key;
    ASSERT_EQ(id_sort_record(p, &key), c.listed);
    if (!c.listed) continue;
    EXPECT_EQ(std::memcmp(key.data(), p.record.bytes().data() + indiv_layout::kIdNumber, 10), 0);
    EXPECT_EQ(key[10], 7);
    EXPECT_EQ(key[11], 0);
  }
}

TEST_F(SortedListsTest, PlaceKeysAndTheirOrder) {
  IndividualBuffer p;
  p.number = 0x0103;
  p.record.set_birth(event(1850, {"", "Suffolk", "Massachusetts", "USA"}));
  p.record.set_death(event(1900, {}));
  PlaceSortRecord birth;
  ASSERT_TRUE(place_sort_record(p, 'B', "Smith,John", &birth));
  // The missing town leaves no leading comma; the level positions after it stay.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(birth.data())), "Suffolk,Massachusetts,USA");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(birth.data() + 68)), "Smith,John");
  EXPECT_EQ(birth[100], 'B');
  EXPECT_EQ(birth[101], 0x03);
  EXPECT_EQ(birth[102], 0x01);
  EXPECT_EQ(std::memcmp(birth.data() + 103, p.record.bytes().data() + indiv_layout::kBirth, 4), 0);
  PlaceSortRecord none;
  EXPECT_FALSE(place_sort_record(p, 'D', "Smith,John", &none));

  // Place first (with case: "Boston" < "boston"), then name, then B C D U.
  auto key = [](const char* place, const char* name, char letter) {
    PlaceSortRecord r{};
    std::memcpy(r.data(), place, std::strlen(place));
    std::memcpy(r.data() + 68, name, std::strlen(name));
    r[100] = static_cast<std::uint8_t>(letter);
    return r;
  };
  const std::vector<PlaceSortRecord> ordered = {
      key("Boston", "Young,Ann", 'U'), key("Boston", "Adams,Ann", 'B'),
      key("Boston", "Young,Ann", 'B'), key("Boston", "Young,Ann", 'C'),
      key("Boston", "Young,Ann", 'D'), key("Boston", "Young,Ann", 'U'),
      key("boston", "Adams,Ann", 'B'),
  };
  for (std::size_t i = 1; i + 1 < ordered.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_LT(place_sort_compare(ordered[i].data(), ordered[i + 1].data(), 107), 0);
    EXPECT_GT(place_sort_compare(ordered[i + 1].data(), ordered[i].data(), 107), 0);
  }
  EXPECT_LT(place_sort_compare(ordered[0].data(), ordered[6].data(), 107), 0);
  // The record number and the date do not take part.
  PlaceSortRecord later = ordered[1];
  later[101] = 9;
  later[104] = 9;
  EXPECT_EQ(place_sort_compare(ordered[1].data(), later.data(), 107), 0);
}

// The spouse column: the first wife, then one line for each later wife; a child without a
// spouse shows "*" and the father; somebody with neither shows nothing there.
TEST_F(SortedListsTest, RinListSpouseColumn) {
  const RecordNumber adam = person("Cole", "Adam", 'M', 1800);
  const RecordNumber w1 = person("Ames", "Beth", 'F', 1802);
  const RecordNumber w2 = person("Bond", "Cora", 'F', 1805);
  const RecordNumber w3 = person("Dale", "Dora", 'F', 1810);
  const RecordNumber son = person("Cole", "Eli", 'M', 1830);
  const RecordNumber loner = person("Fox", "Gus", 'M');
  family(adam, kNoRecord);  // a marriage without a wife comes first
  family(adam, w1, {son});
  family(adam, w2);
  family(adam, w3);
  const std::vector<std::string> rows = print(&sorted_list_rin, {"ENTER"});
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[0], "1      Adam Cole                    1800         Beth Ames");
  EXPECT_EQ(rows[1], std::string(49, ' ') + "Cora Bond");
  EXPECT_EQ(rows[2], std::string(49, ' ') + "Dora Dale");
  EXPECT_EQ(column(rows[3], 0, 7), std::to_string(w1));
  EXPECT_EQ(column(rows[3], 48, 31), " Adam Cole");
  EXPECT_EQ(column(rows[6], 0, 7), std::to_string(son));
  EXPECT_EQ(column(rows[6], 48, 31), "*Adam Cole");
  EXPECT_EQ(rows[7], std::to_string(loner) + "      Gus Fox");

  // The name list shows the same as list names, with the parents' MRIN.
  const std::vector<std::string> names = print(&sorted_list_name);
  ASSERT_GE(names.size(), 8u);
  EXPECT_EQ(names[0], "Ames,Beth                   2     1802               Cole,Adam");
  EXPECT_EQ(names[2], "Cole,Adam                   1     1800               Ames,Beth");
  EXPECT_EQ(names[3], std::string(53, ' ') + "Bond,Cora");
  EXPECT_EQ(names[4], std::string(53, ' ') + "Dale,Dora");
  EXPECT_EQ(names[5], "Cole,Eli                    5     1830        2     *Cole,Adam");
}

TEST_F(SortedListsTest, MrinListShowsTheOldestChildWithoutAHusband) {
  const RecordNumber mother = person("Hale", "Ivy", 'F');
  const RecordNumber oldest = person("Hale", "Jay", 'M', 1820);
  const RecordNumber youngest = person("Hale", "Kit", 'M', 1825);
  const RecordNumber husband = person("Lord", "Max", 'M');
  family(kNoRecord, mother, {oldest, youngest});
  const RecordNumber second = family(husband, mother);
  MarriageBuffer m;
  ASSERT_TRUE(marr_read(m, second));
  m.record.set_marriage(event(1830));
  m.record.set_divorced('Y');
  ASSERT_TRUE(marr_write(m, second));
  const std::vector<std::string> rows = print(&sorted_list_mrin, {"ENTER"});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], "1     *Jay Hale                    Ivy Hale");
  EXPECT_EQ(rows[1], "2      Max Lord                    Ivy Hale" + std::string(21, ' ') +
                         "       1830(div)");
}

TEST_F(SortedListsTest, PlaceListGivesOneLinePerEventPlace) {
  const RecordNumber n = person("Page", "Ned", 'M');
  IndividualBuffer p = read(n);
  p.record.set_birth(event(1801, {"York", "", "England"}));
  p.record.set_christening(event(1801, {"Leeds", "", "England"}));
  p.record.set_burial(event(1870, {"York", "", "England"}));
  write(p);
  const std::vector<std::string> rows = print(&sorted_list_place);
  const std::vector<std::string> expected = {
      "",
      "Leeds,,England",
      "     Chr         1801      1     Page,Ned",
      "",
      "York,,England",
      "     Bir         1801      1     Page,Ned",
      "     Bur         1870      1     Page,Ned",
  };
  EXPECT_EQ(rows, expected);
}

TEST_F(SortedListsTest, StartingRinBelowTheDisksFirstStartsAtTheFirstRecord) {
  start_rin = 100;
  person("Page", "Ned", 'M');
  person("Page", "Oda", 'F');
  const std::vector<std::string> rows = print(&sorted_list_rin, {"\"50\" ENTER"});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(column(rows[0], 0, 7), "100");
  EXPECT_EQ(column(rows[1], 0, 7), "101");
  // A RIN on the disk starts there.
  const std::vector<std::string> from = print(&sorted_list_rin, {"\"101\" ENTER"});
  ASSERT_EQ(from.size(), 1u);
  EXPECT_EQ(column(from[0], 0, 7), "101");
}

// The name list's lines take the relatives from what its input pass read: with ID numbers on
// names, the spouse's and the father's ID numbers come along. A spouse beyond the end of the
// file, which the input pass never read, is read from the file, which reports it on every line
// that names it, as a read of the file always did.
TEST_F(SortedListsTest, NameListRelativesComeFromTheInputPass) {
  const RecordNumber adam = person("Cole", "Adam", 'M', 1800);
  const RecordNumber beth = person("Ames", "Beth", 'F', 1802);
  const RecordNumber son = person("Cole", "Eli", 'M', 1830);
  const RecordNumber gus = person("Fox", "Gus", 'M', 1840);
  family(adam, beth, {son});
  for (auto [n, id] : {std::pair{adam, "A-1"}, std::pair{beth, "B-2"}}) {
    IndividualBuffer p = read(n);
    p.record.set_id_number(id);
    write(p);
  }
  MarriageBuffer lost;
  lost.number = marr_alloc();
  lost.record.set_husband(gus);
  lost.record.set_wife(999);
  ASSERT_TRUE(marr_write(lost, lost.number));
  link(gus, lost.number, true);
  family(gus, beth);  // a later spouse, also read from the table
  config().set_flag(cfg::kPrintIdNumbers, true);
  data_close_all();
  store_messages().clear();
  {
    ScopedDeletedCheckOff quiet;
    IndividualBuffer nobody;
    ASSERT_FALSE(indiv_read(nobody, 999));
  }
  ASSERT_EQ(store_messages().size(), 1u);
  const std::string beyond = store_messages().front();
  store_messages().clear();
  const std::vector<std::string> rows = print(&sorted_list_name);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0], "Ames,Beth                   2     1802               Cole,Adam-A-1");
  EXPECT_EQ(rows[1], std::string(53, ' ') + "Fox,Gus-");  // no ID number: the dash alone
  EXPECT_EQ(rows[3], "Cole,Eli                    3     1830        1     *Cole,Adam-A-1");
  EXPECT_EQ(rows[4], "Fox,Gus                     4     1840");
  EXPECT_EQ(rows[5], std::string(53, ' ') + "Ames,Beth-B-2");
  EXPECT_EQ(store_messages(), std::vector<std::string>{beyond});
}

// The later spouses' walk is left out only when the spouse's walk saw the whole chain: a chain
// that loops is reported by both walks, as always, and a later spouse after the spouse's
// marriage is still found.
TEST_F(SortedListsTest, NameListWalksTheMarriagesAgainUnlessTheWholeChainWasSeen) {
  const RecordNumber adam = person("Cole", "Adam", 'M', 1800);
  const RecordNumber beth = person("Ames", "Beth", 'F', 1802);
  const RecordNumber cora = person("Bond", "Cora", 'F', 1805);
  const RecordNumber gus = person("Fox", "Gus", 'M', 1840);
  family(adam, beth);
  family(adam, kNoRecord);  // names nobody
  family(adam, cora);
  const RecordNumber loop = family(gus, kNoRecord);
  MarriageBuffer m;
  ASSERT_TRUE(marr_read(m, loop));
  m.record.set_husband_next_marriage(loop);
  ASSERT_TRUE(marr_write(m, loop));
  const std::size_t waits_before = user_->waits.size();
  const std::vector<std::string> rows = print(&sorted_list_name, {"ENTER", "ENTER"});
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[1], "Bond,Cora                   3     1805               Cole,Adam");
  EXPECT_EQ(rows[2], "Cole,Adam                   1     1800               Ames,Beth");
  EXPECT_EQ(rows[3], std::string(53, ' ') + "Bond,Cora");
  EXPECT_EQ(rows[4], "Fox,Gus                     4     1840");
  const auto chain_errors = marriage_chain_errors(waits_before);
  EXPECT_EQ(chain_errors, 2);
}

// The lines take a person's relatives from the run's table of marriages only while the chain is
// whole; a chain that runs into a marriage the person is not in is walked as always, so the
// person's line comes first and then the walk's report, once. A deleted later spouse is passed
// over quietly.
TEST_F(SortedListsTest, NameListWalksAChainThatLeavesThePerson) {
  const RecordNumber adam = person("Cole", "Adam", 'M', 1800);
  const RecordNumber beth = person("Ames", "Beth", 'F', 1802);
  const RecordNumber gus = person("Fox", "Gus", 'M', 1840);
  const RecordNumber hal = person("Gray", "Hal", 'M', 1841);
  const RecordNumber ivy = person("Hunt", "Ivy", 'F', 1842);
  const RecordNumber jan = person("Hunt", "Jan", 'F', 1843);
  const RecordNumber kay = person("Hunt", "Kay", 'F', 1844);
  family(adam, beth);
  const RecordNumber strange = family(hal, kNoRecord);
  const RecordNumber first = family(gus, ivy);
  MarriageBuffer m;
  ASSERT_TRUE(marr_read(m, first));
  m.record.set_husband_next_marriage(strange);  // Gus is not in it
  ASSERT_TRUE(marr_write(m, first));
  family(hal, kay);
  family(hal, jan);
  IndividualBuffer gone = read(jan);
  gone.record.set_sex(static_cast<char>(kDeletedMark));
  write(gone);
  const std::size_t waits_before = user_->waits.size();
  const std::vector<std::string> rows = print(&sorted_list_name, {"ENTER"});
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[2], "Fox,Gus                     3     1840               Hunt,Ivy");
  EXPECT_EQ(rows[3], "Gray,Hal                    4     1841               Hunt,Kay");
  EXPECT_EQ(rows[4], "Hunt,Ivy                    5     1842               Fox,Gus");
  EXPECT_EQ(rows[5], "Hunt,Kay                    7     1844               Gray,Hal");
  const auto chain_errors = marriage_chain_errors(waits_before);
  EXPECT_EQ(chain_errors, 1);
}

// A father named on several lines is named once and kept, and so is the parents' marriage; a
// name one of whose texts cannot be read is not kept, nor a marriage that cannot be read, so
// every line naming one reports the failure, as always.
TEST_F(SortedListsTest, NameListReportsAnUnreadableNameOnEveryLine) {
  const RecordNumber adam = person("Cole", "Adam", 'M', 1800);
  const RecordNumber eli = person("Cole", "Eli", 'M', 1830);
  const RecordNumber fay = person("Cole", "Fay", 'F', 1832);
  const RecordNumber ned = person("Page", "Ned", 'M', 1790);
  const RecordNumber ida = person("Page", "Ida", 'F', 1820);
  const RecordNumber joe = person("Page", "Joe", 'M', 1822);
  family(adam, kNoRecord, {eli, fay});
  family(ned, kNoRecord, {ida, joe});
  IndividualBuffer broken = read(ned);
  broken.record.set_given1(999);  // beyond the end of name2.dat
  write(broken);
  for (const char* given : {"Kim", "Lou"}) {
    IndividualBuffer orphan = read(person("Ruiz", given, 'F', 1850));
    orphan.record.set_parents_marriage(999);  // beyond the end of marr2.dat
    write(orphan);
  }
  data_close_all();
  store_messages().clear();
  {
    ScopedDeletedCheckOff quiet;
    MarriageBuffer nothing;
    ASSERT_FALSE(marr_read(nothing, 999));
  }
  ASSERT_EQ(store_messages().size(), 1u);
  const std::string no_marriage = store_messages().front();
  store_messages().clear();
  const std::vector<std::string> rows = print(&sorted_list_name);
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[1], "Cole,Eli                    2     1830        1     *Cole,Adam");
  EXPECT_EQ(rows[2], "Cole,Fay                    3     1832        1     *Cole,Adam");
  EXPECT_EQ(rows[4], "Page,Ida                    5     1820        2     *Page");
  EXPECT_EQ(rows[5], "Page,Joe                    6     1822        2     *Page");
  // Ned's own key, then the lines of his two children; then the parents' marriage of each of
  // the two who name one beyond the end.
  ASSERT_EQ(store_messages().size(), 5u);
  EXPECT_EQ(store_messages()[1], store_messages()[0]);
  EXPECT_EQ(store_messages()[2], store_messages()[0]);
  EXPECT_EQ(store_messages()[3], no_marriage);
  EXPECT_EQ(store_messages()[4], no_marriage);
}

TEST_F(SortedListsTest, EmptyAndMissingLists) {
  // No individuals: the count's message, no paper question, nothing printed.
  EXPECT_TRUE(print(&sorted_list_name, {"ENTER"}).empty());
  EXPECT_EQ(user_->waits.back(), "There are no individuals on this data disk. Press <Return>");
  // Nobody with an ID number: an empty sorted list.
  person("Page", "Ned", 'M');
  EXPECT_TRUE(print(&sorted_list_id_number, {"ENTER"}).empty());
  EXPECT_EQ(user_->waits.back(), "There is no information to print. Press <Return>");
  EXPECT_TRUE(read_file(dir_ + "list.prn").empty());
}

// Deleted records are passed over without a report.
TEST_F(SortedListsTest, DeletedRecordsAreSkippedQuietly) {
  person("Page", "Ned", 'M', 1801);
  const RecordNumber gone = person("Page", "Oda", 'F', 1802);
  person("Page", "Pam", 'F', 1803);
  ASSERT_TRUE(indiv_delete(gone));
  for (auto list : {&sorted_list_rin, &sorted_list_name}) {
    const std::vector<std::string> rows = print(list, {"ENTER"});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0].find("Ned"), std::string::npos);
    EXPECT_NE(rows[1].find("Pam"), std::string::npos);
  }
  EXPECT_TRUE(store_messages().empty()) << store_messages().front();
}

// Every individual has its four input calls, however many there are: on a file of more than
// 16,383 people the events of the last ones are listed too.
TEST_F(SortedListsTest, PlaceListReachesTheLastOfManyPeople) {
  constexpr std::uint32_t kPeople = 16400;
  IndividualBuffer p;
  p.record.set_surname(name_add("Page"));
  p.record.set_sex('M');
  // Written in one go: one change, one journal sync.
  std::vector<std::uint8_t> file(kPeople * indiv_layout::kSize);
  for (std::uint32_t n = 1; n <= kPeople; ++n) {
    if (n == kPeople) p.record.set_burial(event(1900, {"York"}));
    std::copy(p.record.bytes().begin(), p.record.bytes().end(),
              file.begin() + static_cast<std::ptrdiff_t>((n - 1) * indiv_layout::kSize));
  }
  ASSERT_TRUE(indiv_open(false));
  ASSERT_TRUE(ubwrite_many(data_files.indiv, file, 1));
  const std::vector<std::string> rows = print(&sorted_list_place);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1], "York");
  EXPECT_EQ(rows[2], "     Bur         1900      16400 Page");
}
// The individuals are read in runs, each place is composed once and the records reach the sort
// grouped by place: across the runs' ends, with a deleted individual among them, places shared
// by many events, one place text from two sets of level numbers (equal lines stay in record
// order), a run that cannot be read at once (read again record by record) and a sort through
// merge.tmp, the list holds the lines worked out here from the records written.
TEST_F(SortedListsTest, PlaceListOfManyPeopleAndFewPlaces) {
  constexpr std::uint32_t kPeople = 400;
  constexpr RecordNumber kDeleted = 161;
  const char* const towns[] = {"York", "Leeds", "Hull", "Ripon", "York"};
  const char* const kAbbreviations = "BirChrDeaBur";
  const char* const kLetters = "BCDU";
  std::map<std::string, std::vector<std::pair<char, std::string>>> expected;  // by place
  std::vector<std::uint8_t> file(kPeople * indiv_layout::kSize);
  for (std::uint32_t n = 1; n <= kPeople; ++n) {
    IndividualBuffer p;
    p.record.set_surname(name_add("Moss"));
    p.record.set_sex('M');
    const char* town = towns[n % 5];
    // Birth: the town alone, or with its county every fifth time (another place); christening
    // in "Kent", as a county without a town (no leading comma) or as a town, one place;
    // burial in the same place as the birth.
    const bool county = n % 5 == 0;
    p.record.set_birth(county ? event(0, {town, "Yorks"}) : event(0, {town}));
    if (n % 3 == 0)
      p.record.set_christening(n % 2 == 0 ? event(0, {"", "Kent"}) : event(0, {"Kent"}));
    if (n % 4 == 0) p.record.set_burial(p.record.birth());
    if (n == kDeleted) {
      p.record.bytes()[indiv_layout::kSex] = kDeletedMark;
    } else {
      auto line = [n, kAbbreviations, kLetters](int event) {
        std::string text = "     " + std::string(kAbbreviations + 3 * event, 3);
        text.resize(27, ' ');
        text += std::to_string(n);
        text.resize(33, ' ');
        return std::pair(kLetters[event], text + "Moss");
      };
      const std::string birth = county ? std::string(town) + ",Yorks" : std::string(town);
      expected[birth].push_back(line(0));
      if (n % 3 == 0) expected["Kent"].push_back(line(1));
      if (n % 4 == 0) expected[birth].push_back(line(3));
    }
    std::copy(p.record.bytes().begin(), p.record.bytes().end(),
              file.begin() + static_cast<std::ptrdiff_t>((n - 1) * indiv_layout::kSize));
  }
  ASSERT_TRUE(indiv_open(false));
  ASSERT_TRUE(ubwrite_many(data_files.indiv, file, 1));
  std::vector<std::string> want;
  for (auto& [place, lines] : expected) {
    want.push_back(place);
    // Under one place and name: by event letter, each in record order.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [letter, line] : lines) want.push_back(line);
  }
  enum class Case { kPlain, kFailedRead, kSmallBlock };
  for (Case c : {Case::kPlain, Case::kFailedRead, Case::kSmallBlock}) {
    SCOPED_TRACE(static_cast<int>(c));
    // The fifth read of the file is the run from record 162 (the first record is read on its
    // own, opening the file).
    if (c == Case::kFailedRead) file_fault_inject("indiv2.dat", FileOp::kRead, 5, EIO);
    // A block for some 360 records: the sort goes through merge.tmp.
    if (c == Case::kSmallBlock) memory_set_limit(40000);
    std::vector<std::string> rows = print(&sorted_list_place);
    EXPECT_EQ(file_faults_unfired(), 0);
    file_faults_clear();
    memory_set_limit(0);
    // The rows, without the page headings and the blank rows.
    std::erase_if(rows, [](const std::string& row) {
      return row.empty() || row.find("SORTED LIST") != std::string::npos ||
             row.find("Page ") != std::string::npos;
    });
    EXPECT_EQ(rows, want);
    EXPECT_TRUE(store_messages().empty()) << store_messages().front();
  }
}
}  // namespace

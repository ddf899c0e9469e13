/*
 * Generates sample data sets into temporary directories and reads them back through the record
 * layer, the name dictionary, an independent checker and raw file bytes. The record layer keeps
 * process-wide state (current directory, open slots, message sink), so the fixture sets it up and
 * takes it down around each of its tests, and reads after generate() go to the set generated last.
 * The seeds are fixed, which lets tests expect minimum counts of rare features as well as correct
 * links. The last two tests do without the fixture: one checks the option limits, the other runs
 * the command-line tool as a separate process.
 */
#include "sample/sample_data.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "store/data_check.h"
#include "store/name_dictionary.h"
#include "store/records.h"
#include "store/title_file.h"
#include "testing/test_support.h"
#include "values/date.h"

namespace {

namespace fs = std::filesystem;

// Lines shown through the record layer's message sink. generate() expects this to be empty, so a
// test that provokes a message must do so after its last generate().
std::vector<std::string> g_messages;
void collect(std::string_view line) { g_messages.emplace_back(line); }

const char* const kDataFiles[] = {"indiv2.dat",  "marr2.dat",    "name2.dat",
                                  "namadd2.dat", "reptitl2.dat", "notes2.dat"};

// Each test gets its own root directory, with one subdirectory per generated set, so several sets
// can stand side by side and be compared.
class SampleDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test_make_temp_dir() + "/";
    uinit(kRecordSlots);
    ufile_set_message_sink(&collect);
    g_messages.clear();
    // A global flag, set here so that a test does not depend on what an earlier one left in it.
    deleted_check = true;
  }
  void TearDown() override {
    // Files are closed before their directory is removed, and the sink is detached so that later
    // messages no longer land in g_messages.
    data_close_all();
    ucloseall();
    ufile_set_message_sink(nullptr);
    fs::remove_all(root_);
  }
  // Generates into root_/name/ and leaves the record layer there.
  std::string generate(const std::string& name, SampleOptions options,
                       SampleSummary* summary = nullptr) {
    // The trailing slash matters: callers append a file name directly, as in dir + "indiv2.dat".
    std::string dir = root_ + name + "/";
    fs::create_directories(dir);
    usetdir(dir);
    SampleSummary local;
    EXPECT_TRUE(sample_data_generate(options, summary != nullptr ? summary : &local));
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(g_messages.empty()) << g_messages.front();
    return dir;
  }
  std::string root_;
};

// Follows a chain of record numbers, at most `limit` steps; false when it runs longer.
template <typename Next>
bool chain_contains(RecordNumber from, RecordNumber wanted, std::uint32_t limit, Next next) {
  // The starting record is compared before any link is followed, so a limit of 12 looks at up to
  // 13 records. The bound also ends the walk if the links form a loop.
  for (std::uint32_t steps = 0; from != kNoRecord && steps <= limit; ++steps) {
    if (from == wanted) return true;
    from = next(from);
  }
  return false;
}

// Reads the whole set into memory, then checks the links from both ends: first from each person to
// the marriages, then from each marriage to spouses and children. A link written on one side only
// fails in one of the two passes.
TEST_F(SampleDataTest, FamilyLinksHoldEverywhere) {
  SampleSummary summary;
  std::string dir = generate("links", {.people = 600, .seed = 11}, &summary);
  EXPECT_EQ(summary.people, 600u);
  ASSERT_GT(summary.marriages, 50u);

  // Both vectors are indexed by record number, which starts at 1, so entry 0 only fills the gap.
  std::vector<IndividualBuffer> people(summary.people + 1u);
  std::vector<MarriageBuffer> marriages(summary.marriages + 1u);
  ASSERT_TRUE(indiv_open(false));
  // ubeof is one past the last record number: 601 for 600 people.
  ASSERT_EQ(ubeof(data_files.indiv), summary.people + 1u);
  ASSERT_TRUE(marr_open(false));
  ASSERT_EQ(ubeof(data_files.marr), summary.marriages + 1u);
  for (std::uint32_t n = 1; n <= summary.people; ++n) {
    ASSERT_TRUE(indiv_read(people[n], static_cast<RecordNumber>(n)));  // none is deleted
  }
  for (std::uint32_t n = 1; n <= summary.marriages; ++n) {
    ASSERT_TRUE(marr_read(marriages[n], static_cast<RecordNumber>(n)));
  }
  // These two only guard the vector indexing. The "no record" value passes as well, as an absent
  // link is legal.
  auto person_ok = [&](RecordNumber n) { return n <= summary.people; };
  auto marriage_ok = [&](RecordNumber n) { return n <= summary.marriages; };
  auto sibling = [&](RecordNumber n) { return people[n].record.older_sibling(); };

  int children = 0, remarried = 0, big_families = 0;
  for (std::uint32_t n = 1; n <= summary.people; ++n) {
    SCOPED_TRACE("individual " + std::to_string(n));
    const IndividualRecord& r = people[n].record;
    // ASSERT rather than EXPECT, because the lines below use these numbers as vector indexes.
    ASSERT_TRUE(person_ok(r.older_sibling()) && marriage_ok(r.own_marriage()) &&
                marriage_ok(r.parents_marriage()));
    if (r.parents_marriage() != kNoRecord) {
      ++children;
      const MarriageRecord& family = marriages[r.parents_marriage()].record;
      // A marriage names only its youngest child, so any other child has to be found by walking
      // the older-sibling links from there.
      EXPECT_TRUE(
          chain_contains(family.youngest_child(), static_cast<RecordNumber>(n), 12, sibling));
    } else {
      EXPECT_EQ(r.older_sibling(), kNoRecord);
    }
    // Every marriage on the person's chain has the person as the spouse of that sex.
    std::uint32_t count = 0;
    // A marriage lies on two chains, the husband's and the wife's; the sex picks which link to
    // follow. The loop may count a fourth marriage, so a chain that is too long or circular stops
    // at 4 and fails the limit below.
    for (RecordNumber m = r.own_marriage(); m != kNoRecord && count <= 3;
         m = marriages[m].record.next_marriage_for(r.sex()), ++count) {
      const MarriageRecord& mr = marriages[m].record;
      EXPECT_EQ(r.sex() == 'M' ? mr.husband() : mr.wife(), n);
    }
    EXPECT_LE(count, 3u);
    if (count > 1) ++remarried;
  }
  for (std::uint32_t m = 1; m <= summary.marriages; ++m) {
    SCOPED_TRACE("marriage " + std::to_string(m));
    const MarriageRecord& r = marriages[m].record;
    ASSERT_TRUE(person_ok(r.husband()) && person_ok(r.wife()) && person_ok(r.youngest_child()) &&
                marriage_ok(r.husband_next_marriage()) && marriage_ok(r.wife_next_marriage()));
    // Both spouses' chains reach the marriage.
    if (r.husband() != kNoRecord) {
      EXPECT_EQ(people[r.husband()].record.sex(), 'M');
      EXPECT_TRUE(chain_contains(
          people[r.husband()].record.own_marriage(), static_cast<RecordNumber>(m), 3,
          [&](RecordNumber x) { return marriages[x].record.husband_next_marriage(); }));
    }
    if (r.wife() != kNoRecord) {
      EXPECT_EQ(people[r.wife()].record.sex(), 'F');
      EXPECT_TRUE(
          chain_contains(people[r.wife()].record.own_marriage(), static_cast<RecordNumber>(m), 3,
                         [&](RecordNumber x) { return marriages[x].record.wife_next_marriage(); }));
    }
    // Children: at most 12, each pointing back, oldest last on the chain.
    std::uint32_t kids = 0;
    // The walk may reach a 13th child before it stops, so an oversized family gives kids = 13 and
    // fails the check instead of being cut off unnoticed at 12.
    for (RecordNumber c = r.youngest_child(); c != kNoRecord && kids <= 12; c = sibling(c)) {
      EXPECT_EQ(people[c].record.parents_marriage(), m);
      ++kids;
    }
    EXPECT_LE(kids, 12u);
    if (kids >= 8) ++big_families;
  }
  // Without these minimums the loops above could pass on a tree that has hardly any families,
  // remarriages or large households to check.
  EXPECT_GT(children, 300);
  EXPECT_GT(remarried, 0);
  EXPECT_GT(big_families, 0);

  // The project's independent checker agrees.
  data_close_all();
  DataCheckReport report = data_check(dir);
  EXPECT_TRUE(report.sound()) << (report.problems.empty() ? "" : report.problems.front());
  EXPECT_EQ(report.individuals, 600);
}

TEST_F(SampleDataTest, FieldsHoldWhatTheirScreensAccept) {
  generate("fields", {.people = 3000, .seed = 5});
  ASSERT_TRUE(indiv_open(false));
  std::set<std::string> qualifiers;
  std::set<int> statuses;
  int double_dated = 0, ids = 0, full_ids = 0, four_levels = 0, temples = 0;
  // Every date reads back from its text form, as the screen's date editor would parse it.
  auto reparse = [&](std::span<const std::uint8_t> packed, int kind, bool alt) {
    std::string text = date_format(packed, 26, alt);
    std::array<std::uint8_t, 4> again{};
    // date_parse returns its complaint as text, so an empty string means the date was accepted.
    EXPECT_EQ(date_parse(text, again, kind), "") << text;
    if (date_is_empty(packed)) {
      // A date never typed is all zero; an emptied field holds 00 00 02: both are no date.
      EXPECT_TRUE(date_is_empty(again));
      EXPECT_EQ(date_alt_year_offset(packed), 0);
    } else {
      EXPECT_TRUE(std::equal(packed.begin(), packed.begin() + (alt ? 4 : 3), again.begin()))
          << text;
    }
    // Collects the first three characters of any date, not only real qualifiers; the extra entries
    // do no harm, as only ABT, BEF and AFT are looked up below.
    if (text.size() >= 3) qualifiers.insert(text.substr(0, 3));
    if (int s = date_status(packed)) statuses.insert(s);
  };
  auto places = [&](std::span<const std::uint8_t> event) {
    int levels = 0;
    // The four place levels are 16-bit name numbers at offsets 4, 6, 8 and 10 of the event, and
    // zero means the level is blank. The event counts as four-level only when all four are set.
    for (int i = 0; i < 4; ++i) levels += get_u16le(event, 4 + 2 * i) != 0;
    four_levels += levels == 4;
  };
  for (RecordNumber n = 1; n <= 3000; ++n) {
    IndividualBuffer b;
    ASSERT_TRUE(indiv_read(b, n));
    std::span<const std::uint8_t> r = b.record.bytes();
    for (std::size_t e : {indiv_layout::kBirth, indiv_layout::kChristening, indiv_layout::kDeath,
                          indiv_layout::kBurial}) {
      reparse(r.subspan(e, 4), kDateKindEvent, true);
      double_dated += r[e + event_layout::kAltYearOffset] != 0;
      places(r.subspan(e, event_layout::kSize));
    }
    // Ordinance dates have three bytes and no alternate year. The endowment is parsed under the
    // same kind as the baptism.
    const std::pair<std::size_t, int> ordinances[] = {
        {indiv_layout::kBaptism, kDateKindBaptism},
        {indiv_layout::kEndowment, kDateKindBaptism},
        {indiv_layout::kSealedToParents, kDateKindSealParents}};
    for (auto [offset, kind] : ordinances) {
      reparse(r.subspan(offset, 3), kind, false);
      temples += get_u16le(r, offset + ordinance_layout::kTemple) != 0;
    }
    std::string id = b.record.id_number();
    ids += !id.empty();
    full_ids += id.size() == indiv_layout::kIdNumberWidth;
    EXPECT_TRUE(b.record.sex() == 'M' || b.record.sex() == 'F' || b.record.sex() == ' ');
    // The bitwise OR of the two name numbers is zero only when both are, so a person may lack a
    // given name or a surname but not both.
    EXPECT_NE(b.record.given1() | b.record.surname(), 0) << n;
  }
  ASSERT_TRUE(marr_open(false));
  for (RecordNumber n = 1; n < ubeof(data_files.marr); ++n) {
    MarriageBuffer b;
    ASSERT_TRUE(marr_read(b, n));
    reparse(b.record.bytes().subspan(marr_layout::kMarriage, 4), kDateKindEvent, true);
    reparse(b.record.bytes().subspan(marr_layout::kSealing, 3), kDateKindSealSpouse, false);
    char d = b.record.divorced();
    EXPECT_TRUE(d == 'Y' || d == 'N' || d == '\0');
  }
  for (const char* q : {"ABT", "BEF", "AFT"}) EXPECT_EQ(qualifiers.count(q), 1u) << q;
  for (int s : {kStatusSubmitted, kStatusCleared, kStatusCompleted, kStatusChild, kStatusStillborn,
                kStatusDns}) {
    EXPECT_EQ(statuses.count(s), 1u) << date_status_word(s);
  }
  // Lower bounds for this seed and size; a change in the order or number of random draws can move
  // the real counts.
  EXPECT_GT(double_dated, 10);
  EXPECT_GT(ids, 100);
  EXPECT_GT(full_ids, 10);
  EXPECT_GT(four_levels, 1000);
  EXPECT_GT(temples, 500);
}

TEST_F(SampleDataTest, NamesAreWhatTheDictionaryWouldHaveWritten) {
  SampleSummary summary;
  std::string dir = generate("names", {.people = 500, .seed = 3}, &summary);
  std::vector<std::string> texts;
  for (RecordNumber n = 1; n <= summary.names; ++n) {
    std::string text = name_text(n);
    ASSERT_FALSE(text.empty());
    // If two records held the same text, the lookup could return only one of their numbers, so
    // this also proves that no text is stored twice.
    EXPECT_EQ(name_find(text), n) << text;
    texts.push_back(text);
  }
  EXPECT_EQ(texts[0], "NAME");

  // Adding the same texts in the same order to a fresh data set writes the same file.
  data_close_all();
  std::string fresh = root_ + "fresh/";
  fs::create_directories(fresh);
  usetdir(fresh);
  ASSERT_TRUE(data_files_create());
  // Starts at 1 because a new data set already holds the root as record 1. texts counts from 0 and
  // records from 1, so texts[1] must become record 2.
  for (std::size_t i = 1; i < texts.size(); ++i) {
    ASSERT_EQ(name_add(texts[i]), i + 1) << texts[i];
  }
  data_close_all();
  EXPECT_EQ(test_file_bytes(fresh + "name2.dat"), test_file_bytes(dir + "name2.dat"));
}

TEST_F(SampleDataTest, TheSeedDecidesEveryByte) {
  std::string a = generate("a", {.people = 400, .seed = 42});
  std::string b = generate("b", {.people = 400, .seed = 42});
  std::string c = generate("c", {.people = 400, .seed = 43});
  for (const char* file : kDataFiles) {
    SCOPED_TRACE(file);
    EXPECT_EQ(test_file_bytes(a + file), test_file_bytes(b + file));
  }
  // Guards against a generator that ignores its seed, which the equality checks above would not
  // notice.
  EXPECT_NE(test_file_bytes(a + "indiv2.dat"), test_file_bytes(c + "indiv2.dat"));
  EXPECT_NE(test_file_bytes(a + "name2.dat"), test_file_bytes(c + "name2.dat"));

  // Generating again over a data set replaces all of it, notes included.
  std::ofstream(a + "notes2.dat", std::ios::binary) << std::string(512, 'x');
  // The stream above is a temporary, closed at the end of its statement, so the stray notes file
  // is on disk before this run. Set b, made in a new directory, is the yardstick.
  generate("a", {.people = 400, .seed = 42});
  for (const char* file : kDataFiles) {
    SCOPED_TRACE(file);
    EXPECT_EQ(test_file_bytes(a + file), test_file_bytes(b + file));
  }
}

TEST_F(SampleDataTest, StartingNumbersGoToTheTitleRecord) {
  SampleSummary summary;
  std::string dir =
      generate("start", {.people = 50, .seed = 1, .start_rin = 1000, .start_mrin = 500}, &summary);
  EXPECT_EQ(start_rin, 1000u);
  EXPECT_EQ(start_mrin, 500u);
  // The globals still hold the values from generate(); resetting them proves that the load takes
  // the numbers from the file.
  start_rin = start_mrin = 1;
  start_numbers_load();
  EXPECT_EQ(start_rin, 1000u);
  EXPECT_EQ(start_mrin, 500u);
  // The first person has RIN 1000, so the fiftieth has 1000 + 50 - 1 = 1049.
  EXPECT_EQ(rin_of(summary.people), 1049u);
}

TEST_F(SampleDataTest, RefusedOptionsChangeNothing) {
  std::string dir = generate("kept", {.people = 20, .seed = 2});
  std::string before = test_file_bytes(dir + "indiv2.dat");
  EXPECT_FALSE(sample_data_generate({.people = 70000}, nullptr));
  ASSERT_EQ(g_messages.size(), 1u);
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(g_messages[0].rfind("Cannot make sample data: ", 0), 0u);
  EXPECT_EQ(test_file_bytes(dir + "indiv2.dat"), before);
}

TEST_F(SampleDataTest, LargestDataSets) {
  // The whole RIN range above the starting number is used, and the next person is refused.
  SampleSummary summary;
  // 100 people from 99900 end at 99999, the last RIN with five digits, although the 16-bit record
  // numbers are far from used up.
  generate("top", {.people = 100, .seed = 9, .start_rin = 99900}, &summary);
  EXPECT_EQ(summary.people, 100u);
  EXPECT_EQ(indiv_alloc(), kNoRecord);
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0], "\aCannot add -- RIN would be too large.");
}

TEST(SampleOptionsTest, SizesAndStartingNumbersAreChecked) {
  struct Case {
    SampleOptions options;
    bool ok;
  };
  // The cases sit on either side of each limit. From 34465 there are 99999 - 34465 + 1 = 65535
  // RINs, just enough for the largest set; from 34466 there is one too few.
  const Case cases[] = {
      {{.people = 1}, true},
      {{.people = 65535}, true},
      {{.people = 65536}, false},
      {{.people = 0}, false},
      {{.people = 10, .start_rin = 99990}, true},
      {{.people = 11, .start_rin = 99990}, false},
      {{.people = 1, .start_rin = 99999}, true},
      {{.people = 1, .start_rin = 100000}, false},
      {{.people = 1, .start_rin = 0}, false},
      {{.people = 1, .start_mrin = 0}, false},
      {{.people = 1, .start_mrin = 100000}, false},
      {{.people = 65535, .start_rin = 34465}, true},
      {{.people = 65535, .start_rin = 34466}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.options.people) + " from " + std::to_string(c.options.start_rin));
    EXPECT_EQ(sample_check_options(c.options).empty(), c.ok) << sample_check_options(c.options);
  }
  EXPECT_EQ(sample_max_people(1), 65535u);
  EXPECT_EQ(sample_max_people(99990), 10u);
  EXPECT_EQ(sample_max_people(0), 0u);
  EXPECT_EQ(sample_max_people(99990), 10u);
}

TEST(SampleToolTest, WritesADataSetAndOneLine) {
  std::string tool = test_binary_dir() + "/qln-sample";
  if (!fs::exists(tool)) GTEST_SKIP() << "qln-sample is not built";
  // Neither "new" nor "data" exists yet, so the tool has to create both levels.
  std::string dir = test_make_temp_dir() + "/new/data";
  auto run = [&](const std::string& args, std::string* out) {
    std::string command = "'" + tool + "' " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[256];
    out->clear();
    while (pipe != nullptr && fgets(buffer, sizeof buffer, pipe) != nullptr) *out += buffer;
    // A command that could not be started or was killed by a signal gives -1, which matches
    // neither of the expected exit codes, 0 and 2.
    int status = pipe != nullptr ? pclose(pipe) : -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string out;
  ASSERT_EQ(run("'" + dir + "' --people 120 --seed 4 --start-rin 7 --start-mrin 8", &out), 0);
  EXPECT_EQ(out.rfind("120 people, ", 0), 0u) << out;
  EXPECT_NE(out.find(" marriages written to "), std::string::npos) << out;
  EXPECT_TRUE(data_check(dir).sound());
  std::string title = test_file_bytes(dir + "/reptitl2.dat");
  // The file is two records of 92 bytes. The starting numbers are the last 8 bytes of the second,
  // at 92 + 84 = 176, as two little-endian 32-bit values. The expected string needs its explicit
  // length because it contains zero bytes.
  ASSERT_EQ(title.size(), 184u);
  EXPECT_EQ(title.substr(92 + 84, 8), std::string("\x07\0\0\0\x08\0\0\0", 8));

  // Missing arguments, unknown switches and values out of range must all end with exit code 2. DIR
  // is passed literally, as a relative directory name.
  for (const char* bad :
       {"", "--people 5", "'DIR' --people", "'DIR' --people x", "'DIR' --people 70000",
        "'DIR' --people 5 --colour", "'DIR' --people 5 --start-rin 0"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(run(bad, &out), 2) << out;
  }
  // Two levels up from new/data is the temporary directory itself.
  fs::remove_all(fs::path(dir).parent_path().parent_path());
}

}  // namespace

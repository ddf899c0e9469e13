#include "store/name_dictionary_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/config_block.h"
#include "console/field_types.h"
#include "console/form.h"
#include "console/form_hooks.h"
#include "console/screen.h"
#include "platform/device_error.h"
#include "platform/file.h"
#include "store/journal.h"
#include "testing/scripted_console.h"
#include "testing/store_dir.h"
#include "testing/test_support.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string>& g_messages = store_test_messages();

// The 21 bytes of a name record as they lie in name2.dat.
std::string record_bytes(RecordNumber left, std::string_view text, RecordNumber right) {
  std::string r(21, '\0');
  r[0] = static_cast<char>(left & 0xFF);
  r[1] = static_cast<char>(left >> 8);
  text.copy(r.data() + 2, std::min<std::size_t>(text.size(), 17));
  r[19] = static_cast<char>(right & 0xFF);
  r[20] = static_cast<char>(right >> 8);
  return r;
}

class NameDictionaryTest : public StoreDirTest {
 protected:
  void SetUp() override {
    StoreDirTest::SetUp();
    config_reset();
    start_rin = 1;
    start_mrin = 1;
    name_slots_off();
    ASSERT_TRUE(data_files_create());
    data_close_all();
  }
  void TearDown() override {
    name_set_verifier(nullptr);
    StoreDirTest::TearDown();
  }
  std::string contents(const std::string& name) {
    data_close_all();
    std::ifstream in(dir_ + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  // Replaces name2.dat with the given records (record 1 first).
  void put_names(const std::vector<std::string>& records) {
    data_close_all();
    std::string file = test_record_header(static_cast<int>(records.size()));
    for (const std::string& r : records) file += r;
    std::ofstream(dir_ + "name2.dat", std::ios::binary) << file;
  }
  NameRecord record(RecordNumber n) {
    EXPECT_TRUE(name_load(n));
    return name_record_decode(name_current().bytes);
  }
};

TEST(NameRecordTest, EncodesTheLayoutByteForByte) {
  std::array<std::uint8_t, name_layout::kSize> bytes{};
  name_record_encode({.left = 0x0102, .text = "Smith", .right = 0xFFFE}, bytes);
  std::string expected = record_bytes(0x0102, "Smith", 0xFFFE);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
  EXPECT_EQ(name_record_decode(bytes),
            (NameRecord{.left = 0x0102, .text = "Smith", .right = 0xFFFE}));

  // A text of more than 16 characters keeps 16 and its terminator.
  name_record_encode({.text = "Abcdefghijklmnopqrst"}, bytes);
  EXPECT_EQ(bytes[2 + 15], 'p');
  EXPECT_EQ(bytes[2 + 16], 0);
  // A damaged record whose text fills all 17 bytes is read no further than the field.
  std::string damaged = record_bytes(0, "ABCDEFGHIJKLMNOPQ", 7);
  EXPECT_EQ(name_record_decode(std::span<const std::uint8_t>(
                                   reinterpret_cast<const std::uint8_t*>(damaged.data()), 21))
                .text,
            "ABCDEFGHIJKLMNOPQ");
}

TEST(NameRecordTest, ComparesLettersWithoutCaseAndOtherBytesByValue) {
  struct Case {
    std::string_view a, b;
    int sign;
  };
  const Case cases[] = {
      {"smith", "SMITH", 0},   {"Adams", "NAME", -1}, {"SMITH", "NAME", 1},
      {"Smit", "Smith", -1},   {"", "A", -1},         {"[", "a", 1},  // '[' is above 'A'
      {"\xe9", "z", 1},                                               // bytes are unsigned
      {"Mc Kay", "McKay", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + std::string(c.b));
    int got = name_compare(c.a, c.b);
    EXPECT_EQ((got > 0) - (got < 0), c.sign);
  }
}

TEST_F(NameDictionaryTest, NewTextsSplitAroundTheRoot) {
  EXPECT_EQ(name_find("Smith"), kNoRecord);
  EXPECT_FALSE(name_error);
  EXPECT_EQ(name_current().number, kNameRoot);  // the would-be parent

  EXPECT_EQ(name_add("Smith"), 2);
  EXPECT_EQ(name_add("Adams"), 3);
  EXPECT_EQ(name_add("Taylor"), 4);
  EXPECT_EQ(name_add("smith"), 2);  // found; name_add keeps the stored capitals
  EXPECT_EQ(name_add(""), kNoRecord);
  EXPECT_EQ(record(1), (NameRecord{.left = 3, .text = "NAME", .right = 2}));
  EXPECT_EQ(record(2), (NameRecord{.left = 0, .text = "Smith", .right = 4}));
  EXPECT_EQ(record(3), (NameRecord{.text = "Adams"}));
  EXPECT_EQ(name_find("TAYLOR"), 4);
  EXPECT_EQ(name_text(4), "Taylor");
  EXPECT_EQ(name_text(0), "");
  // An equal text never reaches a new record; "name" is the root itself.
  EXPECT_EQ(name_add("name"), kNameRoot);
  EXPECT_EQ(contents("name2.dat"), test_record_header(4) + record_bytes(3, "NAME", 2) +
                                       record_bytes(0, "Smith", 4) + record_bytes(0, "Adams", 0) +
                                       record_bytes(0, "Taylor", 0));
  EXPECT_TRUE(g_messages.empty());
}

TEST_F(NameDictionaryTest, AFailedAdditionLeavesNoLinkToAMissingRecord) {
  // The new record is written first: when that write fails, the root is not touched.
  file_fault_inject("name2.dat", FileOp::kWrite, 1, ENOSPC);
  EXPECT_EQ(name_add("Smith"), kNoRecord);
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_NE(g_messages[0].find("Disk may be full"), std::string::npos);
  EXPECT_EQ(contents("name2.dat"), test_record_header(1) + record_bytes(0, "NAME", 0));

  // The dictionary works on after the failure.
  g_messages.clear();
  EXPECT_EQ(name_add("Smith"), 2);
  EXPECT_EQ(name_find("Smith"), 2);
  EXPECT_TRUE(g_messages.empty());
}

TEST_F(NameDictionaryTest, DamagedTreesEndTheWalkWithAMessage) {
  struct Case {
    const char* what;
    std::vector<std::string> records;
    std::string message;  // part of the one message shown
  };
  const Case cases[] = {
      {"links that loop",
       {record_bytes(0, "NAME", 2), record_bytes(0, "Smith", 3), record_bytes(0, "Taylor", 1)},
       "Name records damaged"},
      {"a record linked to itself", {record_bytes(0, "NAME", 1)}, "Name records damaged"},
      {"a link beyond the file", {record_bytes(0, "NAME", 9)}, "Name records damaged (9)"},
      {"no root", {}, "Name records damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_names(c.records);
    g_messages.clear();
    EXPECT_EQ(name_find("Zimmer"), kNoRecord);
    EXPECT_TRUE(name_error);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_NE(g_messages[0].find(c.message), std::string::npos) << g_messages[0];
    // Nothing is added to a damaged tree.
    g_messages.clear();
    EXPECT_EQ(name_add("Zimmer"), kNoRecord);
    data_close_all();
    EXPECT_EQ(fs::file_size(dir_ + "name2.dat"), 21 * (c.records.size() + 1));
  }
}

TEST_F(NameDictionaryTest, ReadFailuresAreNotFoundsWithNameError) {
  ASSERT_EQ(name_add("Smith"), 2);
  data_close_all();
  file_fault_inject("name2.dat", FileOp::kRead, 3, EIO);  // 1-2: the header and the root
  g_messages.clear();
  EXPECT_EQ(name_find("Smith"), kNoRecord);
  EXPECT_TRUE(name_error);
  EXPECT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(name_find("Smith"), 2);
  EXPECT_FALSE(name_error);
}

TEST_F(NameDictionaryTest, LoadAndSaveWorkOnTheCurrentBuffer) {
  ASSERT_TRUE(name_load(kNameRoot));
  EXPECT_EQ(name_current().number, kNameRoot);
  EXPECT_EQ(name_current_text(), "NAME");
  ASSERT_TRUE(name_load(0));
  EXPECT_EQ(name_current().number, kNoRecord);
  EXPECT_EQ(name_current_text(), "");
  g_messages.clear();
  EXPECT_FALSE(name_load(5));
  EXPECT_EQ(name_current().number, kNoRecord);
  EXPECT_EQ(g_messages.size(), 1u);

  ASSERT_TRUE(name_load(kNameRoot));
  name_record_encode({.left = 0, .text = "Root", .right = 0}, name_current().bytes);
  ASSERT_TRUE(name_save(kNameRoot));
  EXPECT_EQ(name_text(kNameRoot), "Root");
}

// Texts read once stay decoded while name2.dat is open and unchanged; every change of the file
// is seen at the next read, whichever way it came.
TEST_F(NameDictionaryTest, DecodedTextsAreDroppedWhenName2DatChanges) {
  // A text as the lists take it (name_texts, read first) and as one text read alone.
  auto text_of = [](RecordNumber n) {
    std::array<std::string, 1> listed;
    const std::array<std::uint16_t, 1> numbers = {n};
    (void)name_texts(listed, numbers);
    EXPECT_EQ(name_text(n), listed[0]);
    return listed[0];
  };
  ASSERT_EQ(name_add("Smith"), 2);
  EXPECT_EQ(text_of(2), "Smith");

  // Through the current buffer.
  ASSERT_TRUE(name_load(2));
  name_set_current_text("Smyth");
  ASSERT_TRUE(name_save(2));
  EXPECT_EQ(text_of(2), "Smyth");

  // Through another slot of the same file.
  const int other = uopen("name2.dat", UF_RDWR | UF_HEADER, static_cast<int>(name_layout::kSize));
  ASSERT_NE(other, kNoSlot);
  std::array<std::uint8_t, name_layout::kSize> bytes{};
  name_record_encode({.left = 0, .text = "Jones", .right = 0}, bytes);
  ASSERT_TRUE(ubwrite(other, bytes, 2));
  ASSERT_TRUE(uclose(other));
  EXPECT_EQ(text_of(2), "Jones");

  // A change that fails is put back by the journal: the text read inside it goes too.
  {
    DataChange change;
    ASSERT_TRUE(name_load(2));
    name_set_current_text("Brown");
    ASSERT_TRUE(name_save(2));
    EXPECT_EQ(text_of(2), "Brown");
  }
  EXPECT_EQ(text_of(2), "Jones");

  // Behind the program's back while the file is open, once it is told files may have changed.
  ASSERT_NE(data_files.name, kNoSlot);
  {
    std::fstream f(dir_ + "name2.dat", std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(2 * 21 + 2);
    f.write("Green", 5);
  }
  file_discard_read_ahead();
  EXPECT_EQ(text_of(2), "Green");

  // While the data set is closed.
  put_names({record_bytes(0, "NAME", 2), record_bytes(0, "White", 0)});
  EXPECT_EQ(text_of(2), "White");
  EXPECT_EQ(name_find("White"), 2);
}

// ---- name_enter ----

struct Verification {
  std::vector<std::string> answers;
  std::vector<std::string> asked;
};
Verification* g_verification = nullptr;

std::string scripted_verifier(std::string_view typed, int /*width*/, KeyCode* key) {
  g_verification->asked.emplace_back(typed);
  std::string answer;
  if (!g_verification->answers.empty()) {
    answer = g_verification->answers.front();
    g_verification->answers.erase(g_verification->answers.begin());
  }
  *key = KEY_DOWN;
  return answer;
}

class NameEnterTest : public NameDictionaryTest {
 protected:
  void SetUp() override {
    NameDictionaryTest::SetUp();
    console_ = std::make_unique<ScriptedConsole>();
    name_set_verifier(&scripted_verifier);
    g_verification = &verification_;
  }
  void TearDown() override {
    g_verification = nullptr;
    console_.reset();
    NameDictionaryTest::TearDown();
  }
  // Types `text` into a 16-column field at row 2, column 17.
  RecordNumber enter(std::string_view text, KeyCode* key = nullptr) {
    field_.fill('\0');
    text.copy(field_.data(), std::min<std::size_t>(text.size(), 16));
    return name_enter(field_, 2, 17, 16, key);
  }
  std::string field() const { return std::string(field_.data()); }

  std::unique_ptr<ScriptedConsole> console_;
  Verification verification_;
  std::array<char, 17> field_{};
};

TEST_F(NameEnterTest, WithoutVerificationNewTextsAreAddedAtOnce) {
  config().set_flag(cfg::kNoNameVerify, true);
  EXPECT_EQ(enter("Smith"), 2);
  EXPECT_EQ(enter("Adams"), 3);
  EXPECT_EQ(enter(""), kNoRecord);
  EXPECT_TRUE(verification_.asked.empty());
  EXPECT_EQ(record(1), (NameRecord{.left = 3, .text = "NAME", .right = 2}));
  EXPECT_EQ(console_->row(2), "                 Adams");
}

TEST_F(NameEnterTest, TheSpellingLastTypedWins) {
  config().set_flag(cfg::kNoNameVerify, true);
  ASSERT_EQ(enter("Smith"), 2);
  EXPECT_EQ(enter("smith"), 2);
  EXPECT_EQ(field(), "smith");
  EXPECT_EQ(name_text(2), "smith");
  EXPECT_EQ(contents("name2.dat").size(), 21u * 3);
}

TEST_F(NameEnterTest, NewTextsAreConfirmedOrCorrected) {
  struct Case {
    const char* what;
    std::vector<std::string> answers;
    RecordNumber result;
    std::string field;
    std::vector<std::string> asked;  // the working copy at each question
    std::string added;               // text of record 3, if one was added
  };
  // Record 2 holds "Smith" before each case.
  const Case cases[] = {
      {"confirmed", {"Jones"}, 3, "Jones", {"Jones"}, "Jones"},
      {"confirmed in other capitals", {"JONES"}, 3, "JONES", {"Jones"}, "JONES"},
      {"given up", {""}, 0, "", {"Jones"}, ""},
      {"corrected to a stored text", {"Smith"}, 2, "Smith", {"Jones"}, ""},
      {"corrected twice, then confirmed",
       {"Jonas", "Jones", "Jones"},
       3,
       "Jones",
       {"Jones", "Jonas", "Jones"},
       "Jones"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_names({record_bytes(0, "NAME", 2), record_bytes(0, "Smith", 0)});
    verification_ = {.answers = c.answers, .asked = {}};
    KeyCode key = KEY_ENTER;
    EXPECT_EQ(enter("Jones", &key), c.result);
    EXPECT_EQ(key, KEY_DOWN);  // the key that ended the last question
    EXPECT_EQ(field(), c.field);
    EXPECT_EQ(verification_.asked, c.asked);
    EXPECT_EQ(console_->row(2), c.field.empty() ? "" : "                 " + c.field);
    data_close_all();
    EXPECT_EQ(fs::file_size(dir_ + "name2.dat"), 21u * (c.added.empty() ? 3 : 4));
    if (!c.added.empty()) {
      EXPECT_EQ(name_text(3), c.added);
    }
  }
  // A stored text is found without a question.
  verification_ = {};
  KeyCode key = KEY_ENTER;
  EXPECT_EQ(enter("SMITH", &key), 2);
  EXPECT_EQ(key, KEY_ENTER);
  EXPECT_TRUE(verification_.asked.empty());
}

TEST_F(NameEnterTest, TheVerificationIsTypedOnTheMessageLine) {
  name_set_verifier(nullptr);  // the program's own
  // The keys run out at the question, which shows the prompt and an empty field at column 29.
  bool ran_out = false;
  try {
    (void)enter("Jones");
  } catch (const AbortProgram& abort) {
    ran_out = abort.end_of_input;
  }
  EXPECT_TRUE(ran_out);
  EXPECT_EQ(console_->row(22), "Please verify name spelling:");
  EXPECT_EQ(console_->row(2), "                 Jones");
  EXPECT_EQ(console_->cursor_row(), 22);
  EXPECT_EQ(console_->cursor_col(), 29);

  // A confirmation adds the text and clears the message line; at most 16 characters fit.
  console_->keys("\"Jones\" ENTER");
  KeyCode key = KEY_NONE;
  EXPECT_EQ(enter("Jones", &key), 2);
  EXPECT_EQ(key, KEY_ENTER);
  EXPECT_EQ(console_->row(22), "");
  console_->keys("\"Abcdefghijklmnopq\" ENTER");
  EXPECT_EQ(enter("Abcdefghijklmnop", &key), 3);
  EXPECT_EQ(name_text(3), "Abcdefghijklmnop");
  EXPECT_EQ(console_->keys_left(), 0u);

  // A narrow field (a temple code of 5 columns) is confirmed in 5 characters.
  field_.fill('\0');
  std::string("LOGAN").copy(field_.data(), 5);
  console_->keys("\"LOGANX\" ENTER");
  EXPECT_EQ(name_enter(field_, 18, 51, 5, &key), 4);
  EXPECT_EQ(name_text(4), "LOGAN");
}

// ---- Display lines ----

TEST(NameFormatTest, RoomGoesByPriority) {
  constexpr std::array<std::uint8_t, 4> kL4 = kPlacePriorityWithLevel4;
  constexpr std::array<std::uint8_t, 4> kNoL4 = kPlacePriorityWithoutLevel4;
  auto person = [](std::string_view g1, std::string_view g2, std::string_view g3,
                   std::string_view surname, std::string_view title, int width,
                   std::string_view suffix = "") {
    const NamePart table[] = {{g1, ' '}, {g2, ' '}, {g3, ' '}, {surname, ' '}, {title, 0}};
    return name_format(width, kPersonNamePriority, table, suffix);
  };
  auto place = [&](std::string_view l1, std::string_view l2, std::string_view l3,
                   std::string_view l4, int width) {
    const NamePart table[] = {{l1, ','}, {l2, ','}, {l3, ','}, {l4, ','}};
    return name_format(
        width,
        l4.empty() ? std::span<const std::uint8_t>(kNoL4) : std::span<const std::uint8_t>(kL4),
        table, "");
  };
  struct Case {
    std::string got, want;
  };
  const Case cases[] = {
      {person("John", "Henry", "", "Smith", "", 40), "John Henry Smith"},
      {person("John", "Henry", "", "Smith", "", 14), "John H Smith"},
      {person("John", "Henry", "", "Smith", "", 13), "John Smith"},
      {person("John", "Henry", "", "Smith", "", 12), "J Smith"},
      // One character of room is kept for each of the four gaps.
      {person("John", "Henry", "", "Smith", "", 9), "Smith"},
      {person("John", "Henry", "", "Smith", "", 8), "S"},
      {person("John", "Henry", "", "Smith", "", 4), ""},
      {person("John", "", "", "Smith", "Jr.", 30), "John Smith Jr."},
      {person("", "", "", "Smith", "", 30), "Smith"},
      {person("Mary", "", "", "", "", 30), "Mary"},
      {person("\"Bud\"", "Henry", "", "Smith", "", 13), "B Smith"},
      {person("(Pat)", "", "", "Smith", "", 13), "P Smith"},
      {person("John", "", "", "Smith", "", 30, "-1001"), "John Smith-1001"},
      {person("John", "", "", "Smith", "", 16, "-1001"), "J Smith-1001"},
      {person("", "", "", "", "", 30, "-1001"), ""},
      {person("John", "", "", "Smith", "", 3, "-1001"), ""},
      {place("Boston", "", "Massachusetts", "USA", 40), "Boston,,Massachusetts,USA"},
      {place("Boston", "Suffolk", "Massachusetts", "USA", 40), "Boston,Suffolk,Massachusetts,USA"},
      // Level 4 first, then levels 1, 2 and 3.
      {place("Boston", "Suffolk", "Massachusetts", "USA", 20), "Boston,Suffolk,M,USA"},
      {place("Boston", "Suffolk", "Massachusetts", "USA", 14), "Boston,S,,USA"},
      // Without a level 4: level 3, then 1, 2.
      {place("Boston", "Suffolk", "Massachusetts", "", 24), "Boston,S,Massachusetts"},
      {place("", "Suffolk", "Massachusetts", "", 40), ",Suffolk,Massachusetts"},
      {place("Boston", "", "", "", 40), "Boston"},
      {place("", "", "", "", 40), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// When every entry is ranked and the whole texts fit, the quick join writes what the general
// composition writes: at the width they just fit and wider, for list names, person names and
// places with empty entries anywhere, texts ending in commas, and suffixes.
TEST(NameFormatTest, TheWholeJoinIsTheGeneralLineWhenEverythingFits) {
  auto list = [](std::string_view surname, std::string_view g1, std::string_view g2,
                 std::string_view g3, std::string_view title) {
    return std::vector<NamePart>{{surname, ','}, {g1, ' '}, {g2, ' '}, {g3, ' '}, {title, 0}};
  };
  auto place = [](std::string_view l1, std::string_view l2, std::string_view l3,
                  std::string_view l4) {
    return std::vector<NamePart>{{l1, ','}, {l2, ','}, {l3, ','}, {l4, ','}};
  };
  const std::vector<NamePart> tables[] = {
      list("SMITH", "John", "Henry", "", "Jr."),
      list("SMITH", "", "", "", ""),
      list("", "John", "", "", ""),
      list("", "", "", "", ""),
      list("SMITH", "", "Henry", "", "Jr."),
      list("SMITH,", "John", "", "", ""),
      list("A", "B", "C", "D", "E"),
      list("Abcdefghijklmnop", "Abcdefghijklmnop", "", "", ""),
      {{"John", ' '}, {"Henry", ' '}, {"", ' '}, {"Smith", ' '}, {"Jr.", 0}},
      place("Boston", "", "Massachusetts", "USA"),
      place("", "Suffolk", "", ""),
      place("Boston", "", "", ""),
      place("", "", "", ""),
  };
  constexpr std::array<std::uint8_t, 6> kInOrder = {1, 2, 3, 4, 5, 6};
  for (const std::vector<NamePart>& table : tables) {
    for (const std::string_view suffix : {"", "-1", "-65535"}) {
      const std::size_t whole = name_whole_length(table, suffix);
      for (std::size_t width = whole; width <= whole + 2; ++width) {
        SCOPED_TRACE(std::string(table[0].text) + "|" + std::string(suffix) + "|" +
                     std::to_string(width));
        const std::string general =
            name_format(static_cast<int>(width),
                        std::span<const std::uint8_t>(kInOrder).first(table.size()), table, suffix);
        std::array<char, 128> out;
        const std::size_t n = name_join_whole(out.data(), table, suffix);
        EXPECT_EQ(std::string(out.data(), n), general);
      }
    }
  }
}

class NameLinesTest : public NameDictionaryTest {
 protected:
  void SetUp() override {
    NameDictionaryTest::SetUp();
    for (const char* text :
         {"Smith", "John", "Henry", "Jr.", "Boston", "Suffolk", "Massachusetts", "USA"}) {
      numbers_.push_back(name_add(text));
    }
    person_.number = 3;
    person_.record.set_surname(numbers_[0]);
    person_.record.set_given1(numbers_[1]);
    person_.record.set_given2(numbers_[2]);
    person_.record.set_title(numbers_[3]);
    person_.record.set_id_number("AF-12  ");
  }
  std::vector<RecordNumber> numbers_;
  IndividualBuffer person_;
};

TEST_F(NameLinesTest, PersonNamesCarryTheConfiguredSuffix) {
  start_rin = 1000;
  struct Case {
    const char* what;
    bool rins, ids, capitals;
    RecordNumber number;
    int width;
    std::string want;
  };
  const Case cases[] = {
      {"RIN", true, false, false, 3, 40, "John Henry Smith Jr.-1002"},
      {"ID number", true, true, false, 3, 40, "John Henry Smith Jr.-AF-12"},
      {"ID number without RINs", false, true, false, 3, 40, "John Henry Smith Jr.-AF-12"},
      {"neither", false, false, false, 3, 40, "John Henry Smith Jr."},
      {"no record", true, false, false, 0, 40, "John Henry Smith Jr."},
      {"capital surname", false, false, true, 3, 40, "John Henry SMITH Jr."},
      {"narrow", true, false, false, 3, 19, "John H Smith-1002"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    config().set_flag(cfg::kPrintRins, c.rins);
    config().set_flag(cfg::kPrintIdNumbers, c.ids);
    config().set_flag(cfg::kUppercaseSurnames, c.capitals);
    person_.number = c.number;
    EXPECT_EQ(person_name(person_, c.width), c.want);
  }
}

TEST_F(NameLinesTest, TextsAndPlaces) {
  config().set_flag(cfg::kUppercaseSurnames, true);
  std::array<std::string, 5> person;
  const std::array<std::uint16_t, 5> numbers = {numbers_[0], numbers_[1], 0, 0, numbers_[3]};
  EXPECT_TRUE(name_texts(person, numbers));
  EXPECT_EQ(person, (std::array<std::string, 5>{"SMITH", "John", "", "", "Jr."}));
  // Four texts are a place: nothing is put in capitals.
  std::array<std::string, 4> place;
  const std::array<std::uint16_t, 4> levels = {numbers_[4], 0, numbers_[6], numbers_[7]};
  EXPECT_TRUE(name_texts(place, levels));
  EXPECT_EQ(place, (std::array<std::string, 4>{"Boston", "", "Massachusetts", "USA"}));
  // An unreadable text is empty, the rest are loaded.
  const std::array<std::uint16_t, 4> bad = {numbers_[4], 99, 0, 0};
  EXPECT_FALSE(name_texts(place, bad));
  EXPECT_EQ(place[0], "Boston");
  EXPECT_EQ(place[1], "");

  EventData event;
  event.place = {numbers_[4], 0, numbers_[6], numbers_[7]};
  EXPECT_EQ(place_text(event, 40), "Boston,,Massachusetts,USA");
  event.place = {numbers_[4], numbers_[5], numbers_[6], 0};
  EXPECT_EQ(place_text(event, 24), "Boston,S,Massachusetts");
}

// The quick person texts give what the general path gives: the same views, result and current
// buffer, whether the texts were read before or not, with parts missing, capitals on or off, and
// a record that cannot be read (shown as the general path shows it).
TEST_F(NameLinesTest, PersonTextsAreTheGeneralTexts) {
  struct Case {
    const char* what;
    std::array<std::uint16_t, 5> numbers;
    bool capitals;
  };
  const Case cases[] = {
      {"whole name", {numbers_[0], numbers_[1], numbers_[2], 0, numbers_[3]}, true},
      {"lower case", {numbers_[0], numbers_[1], numbers_[2], 0, numbers_[3]}, false},
      {"surname only", {numbers_[0], 0, 0, 0, 0}, true},
      {"no surname", {0, numbers_[1], 0, 0, 0}, true},
      {"nothing", {0, 0, 0, 0, 0}, true},
      {"not read yet", {numbers_[4], numbers_[5], 0, 0, 0}, true},
      {"unreadable", {numbers_[0], 99, numbers_[6], 0, 0}, true},
  };
  struct Got {
    bool ok;
    std::array<std::string, 5> texts;
    std::vector<std::string> messages;
    RecordNumber current;
    NameBuffer::Bytes current_bytes;
  };
  // Each way from the same start: the file just opened (nothing read), or every text read once.
  auto texts = [](bool quick, bool fresh, const std::array<std::uint16_t, 5>& numbers) {
    std::array<std::string_view, 5> views;
    data_close_all();
    if (!fresh) (void)name_text_views(views, numbers);
    name_current() = NameBuffer{};
    g_messages.clear();
    Got got;
    got.ok = quick ? name_person_text_views(views, numbers) : name_text_views(views, numbers);
    std::copy(views.begin(), views.end(), got.texts.begin());
    got.messages = g_messages;
    got.current = name_current().number;
    got.current_bytes = name_current().bytes;
    return got;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    config().set_flag(cfg::kUppercaseSurnames, c.capitals);
    for (const bool fresh : {true, false}) {
      SCOPED_TRACE(fresh);
      const Got general = texts(false, fresh, c.numbers);
      const Got quick = texts(true, fresh, c.numbers);
      EXPECT_EQ(quick.ok, general.ok);
      EXPECT_EQ(quick.texts, general.texts);
      EXPECT_EQ(quick.messages, general.messages);
      EXPECT_EQ(quick.current, general.current);
      EXPECT_EQ(quick.current_bytes, general.current_bytes);
    }
  }
  // The unreadable text shows its failure each time.
  EXPECT_FALSE(texts(true, false, cases[6].numbers).messages.empty());
}

TEST_F(NameLinesTest, FieldCacheKeepsOneTextPerWord) {
  ScriptedConsole console;
  std::array<std::uint8_t, 2 * (kNameSlots + 1)> words{};
  for (int i = 0; i <= kNameSlots; ++i) put_u16le(words, 2 * i, numbers_[i % 8]);
  auto show = [&](int i) {
    scr_goto(i, 0);
    name_field_display(&words[2 * i], 16);
  };
  name_slots_on();
  for (int i = 0; i <= kNameSlots; ++i) show(i);
  EXPECT_EQ(console.row(0), "Smith");
  EXPECT_EQ(console.row(9), "John");
  EXPECT_EQ(console.row(23), "USA");
  EXPECT_EQ(console.row(24), "");  // the 25th name field shows nothing
  EXPECT_EQ(name_slot_of(&words[2 * kNameSlots]), nullptr);

  // Redrawing shows the cached text, not the file's.
  ASSERT_TRUE(name_load(numbers_[0]));
  name_record_encode({.text = "Smyth"}, name_current().bytes);
  ASSERT_TRUE(name_save(numbers_[0]));
  show(0);
  EXPECT_EQ(console.row(0), "Smith");
  NameSlot* slot = name_slot_of(&words[0]);
  ASSERT_NE(slot, nullptr);
  EXPECT_STREQ(slot->text.data(), "Smith");

  // With the cache off every display reads the file into the first slot.
  name_slots_off();
  show(0);
  EXPECT_EQ(console.row(0), "Smyth");
  show(1);
  EXPECT_EQ(console.row(1), "John");
  EXPECT_EQ(name_slots()[0].word, &words[2]);
}

TEST_F(NameLinesTest, PersonAndPlaceFieldsShowTheirLines) {
  ScriptedConsole console;  // the delivered configuration: RINs, capital surnames
  scr_goto(8, 27);
  person_name_field_display(&person_, 20);
  EXPECT_EQ(console.row(8), std::string(27, ' ') + "John Henry SMITH-3");
  std::array<std::uint8_t, event_layout::kSize> event{};
  put_u16le(event, event_layout::kPlace, numbers_[4]);
  put_u16le(event, event_layout::kPlace + 4, numbers_[6]);
  scr_goto(9, 0);
  scr_puts("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
  scr_goto(9, 0);
  place_field_display(event.data(), 25);
  EXPECT_EQ(console.row(9), "Boston,,Massachusetts    xxxxx");
}

// ---- Name field editors ----

class NameEditorTest : public NameDictionaryTest {
 protected:
  void SetUp() override {
    NameDictionaryTest::SetUp();
    console_ = std::make_unique<ScriptedConsole>();
    ASSERT_EQ(name_add("Smith"), 2);
    put_u16le(record_, 0, 2);
    name_slots_on();
    draw();
  }
  void TearDown() override {
    name_slots_off();
    console_.reset();
    NameDictionaryTest::TearDown();
  }
  void draw() {
    scr_goto(2, 17);
    name_field_display(&record_[0], 16);
  }
  KeyCode edit(KeyCode (*editor)(void*, int), std::string_view keys) {
    console_->keys(keys);
    scr_goto(2, 17);
    KeyCode key = editor(&record_[0], 16);
    EXPECT_EQ(console_->keys_left(), 0u);
    return key;
  }
  std::uint16_t word() const { return get_u16le(record_, 0); }
  std::string field() const {
    return console_->row(2).substr(std::min<std::size_t>(17, console_->row(2).size()));
  }

  std::unique_ptr<ScriptedConsole> console_;
  std::array<std::uint8_t, 4> record_{};
};

TEST_F(NameEditorTest, RecordScreensEnterNewNamesThroughTheDictionary) {
  // A new text is confirmed on the message line and stored as a new record.
  EXPECT_EQ(edit(&name_field_edit, "\"Jones\" ENTER \"Jones\" DOWN"), KEY_DOWN);
  EXPECT_EQ(word(), 3);
  EXPECT_EQ(name_text(3), "Jones");
  EXPECT_EQ(field(), "Jones");
  EXPECT_EQ(console_->row(22), "");
  // The same text again: nothing is asked, nothing changes.
  EXPECT_EQ(edit(&name_field_edit, "ENTER"), KEY_ENTER);
  EXPECT_EQ(word(), 3);
  // A stored text in other capitals takes that record and rewrites its capitals.
  EXPECT_EQ(edit(&name_field_edit, "\"SMITH\" ENTER"), KEY_ENTER);
  EXPECT_EQ(word(), 2);
  EXPECT_EQ(name_text(2), "SMITH");
  // Quitting puts the stored text back.
  EXPECT_EQ(edit(&name_field_edit, "\"Xy\" F2"), KEY_QUIT);
  EXPECT_EQ(word(), 2);
  EXPECT_EQ(field(), "SMITH");
  EXPECT_STREQ(name_slot_of(&record_[0])->text.data(), "SMITH");
  // When the dictionary fails, the field keeps its name.
  file_fault_inject("name2.dat", FileOp::kRead, 1, EIO);
  g_messages.clear();
  EXPECT_EQ(edit(&name_field_edit, "\"Brown\" ENTER"), KEY_ENTER);
  EXPECT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(word(), 2);
  EXPECT_EQ(field(), "SMITH");
  // An emptied field holds no name.
  EXPECT_EQ(edit(&name_field_edit, "F10 ENTER"), KEY_ENTER);
  EXPECT_EQ(word(), 0);
  // A word without a cache slot is passed over.
  std::array<std::uint8_t, 2> other{};
  EXPECT_EQ(name_field_edit(other.data(), 16), KEY_ENTER);
}

TEST_F(NameEditorTest, SearchFormsTakeOnlyStoredNames) {
  ASSERT_EQ(name_add("Jones"), 3);
  // Not found: the message waits for Return, the text is blanked and edited again.
  EXPECT_EQ(edit(&name_field_find_edit, "\"Jonse\" ENTER ENTER \"jones\" ENTER"), KEY_ENTER);
  EXPECT_EQ(word(), 3);
  EXPECT_EQ(name_text(3), "Jones");  // a search never rewrites the stored text
  EXPECT_EQ(field(), "jones");
  EXPECT_EQ(contents("name2.dat").size(), 21u * 4);
  // Unchanged, then emptied.
  EXPECT_EQ(edit(&name_field_find_edit, "UP"), KEY_UP);
  EXPECT_EQ(word(), 3);
  EXPECT_EQ(edit(&name_field_find_edit, "F10 ENTER"), KEY_ENTER);
  EXPECT_EQ(word(), 0);
}

TEST_F(NameEditorTest, NotFoundMessageIsShown) {
  console_->keys("\"Zed\" ENTER");
  scr_goto(2, 17);
  bool ran_out = false;
  try {
    (void)name_field_find_edit(&record_[0], 16);
  } catch (const AbortProgram& abort) {
    ran_out = abort.end_of_input;
  }
  EXPECT_TRUE(ran_out);
  EXPECT_EQ(console_->row(22).rfind("Could not find the name: Zed", 0), 0u) << console_->row(22);
  EXPECT_EQ(console_->beeps(), 1);
}

TEST_F(NameDictionaryTest, FieldKindsAreRegistered) {
  field_types_clear();
  forms_register_builtin_types();
  name_register_field_types();
  EXPECT_EQ(field_type(kFieldName).display, &name_field_display);
  EXPECT_EQ(field_type(kFieldName).edit, &name_hook_edit);
  EXPECT_EQ(field_type(kFieldPersonName).display, &person_name_field_display);
  EXPECT_EQ(field_type(kFieldPlace).display, &place_field_display);
  ASSERT_EQ(name_add("Smith"), 2);
  EXPECT_EQ(form_name_lookup().find("SMITH"), 2);
  std::string text;
  EXPECT_TRUE(form_name_lookup().text_of(2, &text));
  EXPECT_EQ(text, "Smith");
  field_types_clear();
  form_set_name_lookup({});
}

}  // namespace

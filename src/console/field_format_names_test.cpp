// The field formats that show names, places and dates from a data set: list names, dashed
// person names, places and dates over two rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/config_block.h"
#include "console/field_format.h"
#include "console/field_types.h"
#include "console/form.h"
#include "console/screen.h"
#include "store/name_dictionary_screen.h"
#include "store/records.h"
#include "testing/scripted_console.h"
#include "testing/test_support.h"
#include "values/date.h"

// Kept outside the unnamed namespace, in the namespace of TwoRows, because GoogleTest finds
// PrintTo by argument-dependent lookup.
static void PrintTo(const TwoRows& rows, std::ostream* os) {
  *os << '"' << rows.first << "\" / \"" << rows.second << '"';
}

namespace {

namespace fs = std::filesystem;

// Gives each test its own data set in a temporary directory, a filled field type table and known
// settings, so that names can be stored for real and looked up again by the formats.
class NameFormats : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test_make_temp_dir() + "/";
    uinit(kRecordSlots);
    usetdir(dir_);
    // The test names are stored through name_add, so the data files must exist first. A failure
    // here keeps the test body from running.
    ASSERT_TRUE(data_files_create());
    forms_register_builtin_types();
    name_register_field_types();
    field_format_register_types();
    // All three flags that affect names start cleared, and a test turns on just what it needs.
    config().set_flag(cfg::kUppercaseSurnames, false);
    config().set_flag(cfg::kPrintRins, false);
    config().set_flag(cfg::kPrintIdNumbers, false);
    // With this start, record n is shown as n + 499, so a RIN in an expected text cannot be
    // mistaken for a plain record number.
    start_rin = 500;
  }
  void TearDown() override {
    // The files are closed before their directory is removed below.
    data_close_all();
    ucloseall();
    field_types_clear();
    // The starting number is global, so it is set back for tests that run later.
    start_rin = 1;
    fs::remove_all(dir_);
  }

  IndividualBuffer person(RecordNumber number, std::string_view surname, std::string_view given1,
                          std::string_view given2 = "", std::string_view title = "") {
    IndividualBuffer b;
    b.number = number;
    // A record holds the numbers of its names, not their texts, so each text is added first and
    // the number it gets is stored.
    b.record.set_surname(name_add(surname));
    b.record.set_given1(name_add(given1));
    b.record.set_given2(name_add(given2));
    b.record.set_title(name_add(title));
    return b;
  }
  EventData place(std::string_view l1, std::string_view l2, std::string_view l3,
                  std::string_view l4) {
    EventData e;
    e.place = {name_add(l1), name_add(l2), name_add(l3), name_add(l4)};
    return e;
  }
  // Draws one field of `kind` at (4, 2) and returns rows 4 and 5.
  TwoRows shown(FieldKind kind, int width, const void* value) {
    // Clearing first keeps text of an earlier field out of the rows returned. The field begins in
    // column 2, so the expected rows start with two blanks.
    scr_clear();
    const FormField table[] = {form_field(4, 2, kind, width, value), form_end()};
    form_draw(0, 0, table, nullptr);
    return {con_.row(4), con_.row(5)};
  }

  ScriptedConsole con_;
  std::string dir_;
};

std::array<std::uint8_t, 4> date_of(std::string_view text) {
  // Four bytes, as for an event date, so that the second year of a text like 1750/51 is kept.
  std::array<std::uint8_t, 4> out{};
  EXPECT_EQ(date_parse(text, out, kDateKindEvent), "") << text;
  return out;
}

TEST_F(NameFormats, ListNames) {
  IndividualBuffer full = person(3, "Smith", "John", "Henry");
  // The trailing blanks must not show up in the suffix, which is expected as "-A12".
  full.record.set_id_number("A12  ");
  struct Case {
    const char* what;
    IndividualBuffer buffer;
    int width;
    bool capitals, rins, ids;
    std::string expected;
  };
  const Case cases[] = {
      {"plain", full, 30, false, false, false, "Smith,John Henry"},
      {"capital surname", full, 30, true, false, false, "SMITH,John Henry"},
      {"RIN suffix", full, 30, false, true, false, "Smith,John Henry-502"},
      {"ID suffix wins", full, 30, false, true, true, "Smith,John Henry-A12"},
      {"no suffix without a record", person(0, "Smith", "John", "Henry"), 30, false, true, false,
       "Smith,John Henry"},
      {"surname only", person(4, "Smith", ""), 30, false, false, false, "Smith"},
      {"title", person(4, "Smith", "John", "", "Jr"), 30, false, false, false, "Smith,John Jr"},
      {"narrow: given names become initials", full, 14, false, false, false, "Smith,John H"},
      {"narrower", full, 12, false, false, false, "Smith,J"},
      {"nothing", IndividualBuffer{}, 30, false, true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case sets all three flags, so none depends on the one before it.
    config().set_flag(cfg::kUppercaseSurnames, c.capitals);
    config().set_flag(cfg::kPrintRins, c.rins);
    config().set_flag(cfg::kPrintIdNumbers, c.ids);
    EXPECT_EQ(list_name(c.buffer, c.width), c.expected);
  }
  // At every width, with and without a suffix, the list name is the general composition of its
  // texts (most names fit whole and are joined without handing out room).
  const IndividualBuffer names[] = {full, person(5, "Smith", ""), person(6, "", "Ann"),
                                    person(7, "Abcdefghijklmnop", "Abcdefghijklmnop", "Q", "Jr")};
  constexpr std::array<std::uint8_t, 5> kInOrder = {1, 2, 3, 4, 5};
  config().set_flag(cfg::kUppercaseSurnames, false);
  config().set_flag(cfg::kPrintIdNumbers, false);
  for (const bool rins : {false, true}) {
    config().set_flag(cfg::kPrintRins, rins);
    for (const IndividualBuffer& b : names) {
      std::array<std::string, 5> texts;
      const std::array<std::uint16_t, 5> numbers = {b.record.surname(), b.record.given1(),
                                                    b.record.given2(), b.record.given3(),
                                                    b.record.title()};
      ASSERT_TRUE(name_texts(texts, numbers));
      const NamePart table[] = {
          {texts[0], ','}, {texts[1], ' '}, {texts[2], ' '}, {texts[3], ' '}, {texts[4], 0}};
      // The suffix is worked out apart from the code under test: record 5 gives 5 + 499 = 504.
      const std::string suffix = rins ? "-" + std::to_string(b.number + 499) : "";
      // The longest name here takes 38 characters whole and 42 with "-506", so widths up to 45
      // cover both the shortened and the whole form of each name.
      for (int width = 0; width <= 45; ++width) {
        SCOPED_TRACE(texts[0] + texts[1] + " " + std::to_string(width));
        EXPECT_EQ(list_name(b, width), name_format(width, kInOrder, table, suffix));
      }
    }
  }
  // An alphabetic-index entry holds the same name numbers after the record number.
  config().set_flag(cfg::kPrintRins, true);
  config().set_flag(cfg::kPrintIdNumbers, false);
  std::array<std::uint8_t, 12> entry{};
  // Builds the entry by hand: record number 3 with its low byte first, then the first ten bytes of
  // the record, which are the five name numbers.
  for (std::size_t i = 0; i < entry.size(); ++i) {
    entry[i] = i < 2 ? (i == 0 ? 3 : 0) : full.record.bytes()[i - 2];
  }
  EXPECT_EQ(list_name_of_entry(entry, 30), "Smith,John Henry-502");
  EXPECT_EQ(shown(kFieldListName, 14, &full), (TwoRows{"  Smith,J-502", ""}));
}

TEST_F(NameFormats, DashedNamesFillTheFieldWithDashes) {
  const IndividualBuffer john = person(2, "Smith", "John");
  EXPECT_EQ(dashed_name_text(john, 15), "John Smith-----");
  // From here on the suffix of record 2, "-501", comes out of the same width as the name, and the
  // dashes fill what is left.
  config().set_flag(cfg::kPrintRins, true);
  EXPECT_EQ(dashed_name_text(john, 15), "J Smith-501----");
  EXPECT_EQ(dashed_name_text(john, 18), "John Smith-501----");
  EXPECT_EQ(dashed_name_text(john, 9), "S-501----");
  // An empty buffer has neither a name nor a suffix, so the whole field is dashes.
  EXPECT_EQ(dashed_name_text(IndividualBuffer{}, 6), "------");
  EXPECT_EQ(shown(kFieldDashedName, 12, &john), (TwoRows{"  S-501-------", ""}));
}

TEST_F(NameFormats, TextsWrapOntoASecondRow) {
  struct Case {
    std::string_view text;
    int width;
    TwoRows expected;
  };
  // In the Salt Lake City case the last usable blank is at index 19, so the row breaks there and
  // not after the comma at index 14: blanks are tried before commas. The last two cases have
  // neither a usable blank nor a comma, so they break at the width itself.
  const Case cases[] = {
      {"Boston", 20, {"Boston", ""}},
      {"Salt Lake City,Salt Lake,Utah,USA", 20, {"Salt Lake City,Salt", "Lake,Utah,USA"}},
      // A blank exactly after the first row's room still breaks there.
      {"abcd efgh", 4, {"abcd", "efgh"}},
      {"Boston,Suffolk,Massachusetts,USA", 20, {"Boston,Suffolk,", "Massachusetts,USA"}},
      {"abcdefghijkl", 4, {"abcd", "efgh"}},
      {" abcdef", 4, {" abc", "def"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(wrap_two_rows(c.text, c.width), c.expected);
  }
}

TEST_F(NameFormats, PlacesOverTwoRows) {
  // At width 10 the place may take 20 characters, which "Salt Lake City,,,USA" fills exactly. It
  // then breaks at the blank at index 9.
  const EventData slc = place("Salt Lake City", "Salt Lake", "Utah", "USA");
  EXPECT_EQ(place_two_rows(slc, 20), (TwoRows{"Salt Lake City,Salt", "Lake,Utah,USA"}));
  EXPECT_EQ(place_two_rows(slc, 40), (TwoRows{"Salt Lake City,Salt Lake,Utah,USA", ""}));
  // The fourth level keeps its priority when room is short.
  EXPECT_EQ(place_two_rows(slc, 10), (TwoRows{"Salt Lake", "City,,,USA"}));
  // The display functions read an event in its stored byte form, so it is encoded before it is
  // drawn.
  std::array<std::uint8_t, event_layout::kSize> bytes{};
  event_encode(bytes, 0, slc);
  EXPECT_EQ(shown(kFieldPlaceWrapped, 20, bytes.data()),
            (TwoRows{"  Salt Lake City,Salt", "  Lake,Utah,USA"}));

  // The long place line breaks after a comma among its first 33 characters.
  const EventData county = place("Salt Lake City", "Salt Lake County", "Utah", "United States");
  // The comma after County is at index 31, so the first row has 32 characters.
  EXPECT_EQ(place_line_rows(county),
            (TwoRows{"Salt Lake City,Salt Lake County,", "Utah,United States"}));
  // With 25 characters the text fits the first row. The empty second level keeps its comma.
  EXPECT_EQ(place_line_rows(place("Boston", "", "Massachusetts", "USA")),
            (TwoRows{"Boston,,Massachusetts,USA", ""}));
  event_encode(bytes, 0, county);
  EXPECT_EQ(shown(kFieldPlaceLine, 40, bytes.data()),
            (TwoRows{"  Salt Lake City,Salt Lake County,", "  Utah,United States"}));
}

TEST_F(NameFormats, DatesOverTwoRows) {
  struct Case {
    std::string_view text;
    int width;
    TwoRows expected;
  };
  // At widths 11 and 12 a missing day or month leaves blanks, so the years line up; the narrower
  // cases have no such blanks. Qualifiers and second years belong on the second row only.
  const Case cases[] = {
      {"12 JAN 1850", 11, {"12 JAN 1850", ""}},
      {"ABT 1850", 11, {"       1850", "ABOUT"}},
      {"AFT 3 MAR 1850", 11, {" 3 MAR 1850", "AFTER"}},
      {"1750/51", 11, {"       1750", "/1751"}},
      {"BEF 1750/51", 12, {"       1750", "BEFORE /1751"}},
      {"SEENOTES", 11, {"SEENOTES", ""}},
      {"MAR 1850", 10, {"MAR 1850", ""}},
      {"MAR 1850", 8, {"1850", ""}},
      {"", 11, {"", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(date_two_rows(date_of(c.text), c.width), c.expected);
  }
  // Combines all the parts: the plain date goes on the first row, and the qualifier and 1750 + 1
  // on the second.
  const auto date = date_of("ABT 12 JAN 1750/51");
  EXPECT_EQ(shown(kFieldDateTwoRows, 11, date.data()), (TwoRows{"  12 JAN 1750", "  ABOUT /1751"}));
}

}  // namespace

#include "store/alpha_index.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "platform/file.h"
#include "store/data_set.h"
#include "store/name_dictionary.h"
#include "store/record_file.h"
#include "testing/many_people.h"
#include "testing/named_people.h"

namespace {

class AlphaIndexTest : public EmptyDataSetTest {
 protected:
  // Rebuilds the index with indiv2.dat open, as the browse does.
  bool rebuild() {
    EXPECT_TRUE(indiv_open(false));
    EXPECT_TRUE(alpha_open(true));
    return alpha_rebuild(dir_, true);
  }

  // The individuals of the index, in its order.
  std::vector<RecordNumber> entries() {
    std::vector<RecordNumber> out;
    AlphaEntry e{};
    for (std::uint32_t i = 1; i <= alpha_count(); ++i) {
      EXPECT_TRUE(alpha_read(e, i));
      out.push_back(alpha_entry_person(e));
    }
    return out;
  }

  // Reopens alpha.dat as the next browse would.
  void reopen() {
    alpha_close();
    data_close_all();
    ASSERT_TRUE(indiv_open(false));
    ASSERT_TRUE(alpha_open(true));
  }

  void TearDown() override {
    alpha_close();
    EmptyDataSetTest::TearDown();
  }
};

TEST_F(AlphaIndexTest, NameOrderLettersAndNoDeletedPeople) {
  const RecordNumber john = build_named_person('M', "John", "adams");
  const RecordNumber zed = build_named_person('M', "Zed", "");
  const RecordNumber anne = build_named_person('F', "Anne", "ADAMS");
  const RecordNumber baker = build_named_person('M', "Bob", "Baker");
  const RecordNumber carter = build_named_person('M', "Carl", "Carter");
  ASSERT_TRUE(indiv_delete(carter));
  data_close_all();

  ASSERT_TRUE(rebuild());
  // No surname sorts under its leading comma, before the letters; adams and ADAMS sort together,
  // by given name.
  EXPECT_EQ(entries(), (std::vector<RecordNumber>{zed, anne, john, baker}));
  EXPECT_EQ(alpha_letter(0), 2u);   // A
  EXPECT_EQ(alpha_letter(1), 4u);   // B
  EXPECT_EQ(alpha_letter(2), 0u);   // C: Carter is deleted
  EXPECT_EQ(alpha_letter(25), 0u);  // Z: Zed has no surname
  EXPECT_EQ(alpha_find(baker), 4u);
  EXPECT_EQ(alpha_find(carter), 0u);

  // The file: N + 26 records, entries laid out as the head of an individual buffer.
  const std::string bytes = contents("alpha.dat");
  ASSERT_EQ(bytes.size(), 24u + (4u + 26u) * 12u);
  EXPECT_EQ(bytes.substr(0, 21), " 30        0         ");
  const auto u16 = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) |
                                 static_cast<unsigned char>(bytes[at + 1]) << 8);
  };
  IndividualBuffer a;
  ASSERT_TRUE(indiv_read(a, anne));
  EXPECT_EQ(u16(24 + 12), anne);
  EXPECT_EQ(u16(24 + 12 + 2), a.record.surname());
  EXPECT_EQ(u16(24 + 12 + 4), a.record.given1());
  EXPECT_EQ(u16(24 + 4 * 12), 2u);  // the letter table after the entries
  EXPECT_EQ(u16(24 + 5 * 12), 4u);

  // The same order after reopening.
  reopen();
  EXPECT_FALSE(alpha_needs_rebuild(false));
  EXPECT_EQ(alpha_count(), 4u);
  EXPECT_EQ(alpha_letter(1), 4u);
}

TEST_F(AlphaIndexTest, AFailedRebuildLeavesAnEmptyIndex) {
  for (int i = 0; i < 5; ++i) (void)build_named_person('M', "Kid", "Parker");
  data_close_all();
  ASSERT_TRUE(rebuild());
  ASSERT_EQ(alpha_count(), 5u);
  alpha_close();
  data_close_all();

  struct Case {
    const char* name;
    FileOp op;
    int nth;
  };
  // alpha.dat is made empty (its header written), then its records go out in one write.
  const Case cases[] = {
      {"the records cannot be written", FileOp::kWrite, 2},
      {"the header after the records cannot be written", FileOp::kWrite, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store_test_messages().clear();
    ASSERT_TRUE(indiv_open(false));
    ASSERT_TRUE(alpha_open(true));
    file_fault_inject("alpha.dat", c.op, c.nth, ENOSPC);
    EXPECT_FALSE(alpha_rebuild(dir_, true));
    file_faults_clear();
    EXPECT_FALSE(store_test_messages().empty());
    reopen();
    EXPECT_EQ(alpha_count(), 0u);
    EXPECT_TRUE(alpha_needs_rebuild(false));
    alpha_close();
    data_close_all();
  }
}

TEST_F(AlphaIndexTest, TheBreakKeyLeavesAnEmptyIndex) {
  for (int i = 0; i < 12; ++i) (void)build_named_person('M', "Kid", "Parker");
  data_close_all();
  ASSERT_TRUE(rebuild());
  ASSERT_EQ(alpha_count(), 12u);
  alpha_close();
  data_close_all();
  const StoreConsole saved = ufile_set_console({.break_pressed = [] { return true; }});
  EXPECT_FALSE(rebuild());
  ufile_set_console(saved);
  reopen();
  EXPECT_EQ(alpha_count(), 0u);
  EXPECT_TRUE(alpha_needs_rebuild(false));
}

TEST_F(AlphaIndexTest, ADamagedIndexAsksForARebuild) {
  for (int i = 0; i < 3; ++i) (void)build_named_person('M', "Kid", "Parker");
  data_close_all();
  ASSERT_TRUE(rebuild());
  alpha_close();
  const int slot = uopen("alpha.dat", UF_RDWR | UF_HEADER, 12);
  ASSERT_NE(slot, kNoSlot);
  // The letter P points past the three entries.
  AlphaEntry letter{};
  put_u16le(letter, 0, 4);
  ASSERT_TRUE(ubwrite(slot, letter, static_cast<RecordNumber>(3 + 1 + ('P' - 'A'))));
  uclose(slot);
  reopen();
  EXPECT_EQ(alpha_count(), 0u);
  EXPECT_TRUE(alpha_needs_rebuild(false));
  alpha_close();

  // Fewer records than the letter table.
  const int short_slot = ucreat("alpha.dat", UF_RDWR | UF_HEADER, 12);
  ASSERT_NE(short_slot, kNoSlot);
  for (RecordNumber n = 1; n <= 26; ++n) ASSERT_TRUE(ubwrite(short_slot, letter, n));
  uclose(short_slot);
  reopen();
  EXPECT_EQ(alpha_count(), 0u);
  EXPECT_TRUE(alpha_needs_rebuild(false));
}

TEST_F(AlphaIndexTest, AnIndexOlderThanTheDataIsRebuiltOnlyWhenAsked) {
  (void)build_named_person('M', "Kid", "Parker");
  data_close_all();
  ASSERT_TRUE(rebuild());
  alpha_close();
  data_close_all();
  const auto now = std::filesystem::file_time_type::clock::now();
  std::filesystem::last_write_time(dir_ + "alpha.dat", now - std::chrono::hours(1));
  std::filesystem::last_write_time(dir_ + "indiv2.dat", now);
  reopen();
  EXPECT_FALSE(alpha_needs_rebuild(false));
  EXPECT_TRUE(alpha_needs_rebuild(true));
  ASSERT_TRUE(alpha_rebuild(dir_, true));
  EXPECT_FALSE(alpha_needs_rebuild(true));
}

TEST_F(AlphaIndexTest, OnAReadOnlyDataSetTheIndexIsBuiltInMemory) {
  const RecordNumber brown = build_named_person('M', "Bob", "Brown");
  const RecordNumber abbott = build_named_person('F', "Ann", "Abbott");
  data_close_all();
  data_set_set_read_only(true);
  ASSERT_TRUE(rebuild());
  EXPECT_EQ(entries(), (std::vector<RecordNumber>{abbott, brown}));
  EXPECT_EQ(alpha_letter(1), 2u);
  EXPECT_EQ(alpha_find(brown), 2u);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "alpha.dat"));
  alpha_close();
  data_close_all();

  // An index on the disk is read there and left as it is, even when it is rebuilt.
  data_set_set_read_only(false);
  ASSERT_TRUE(rebuild());
  alpha_close();
  data_close_all();
  const std::string before = contents("alpha.dat");
  (void)build_named_person('M', "Carl", "Carter");
  data_close_all();
  data_set_set_read_only(true);
  reopen();
  EXPECT_EQ(alpha_count(), 2u);
  EXPECT_FALSE(alpha_needs_rebuild(false));
  ASSERT_TRUE(alpha_rebuild(dir_, true));
  EXPECT_EQ(alpha_count(), 3u);
  alpha_close();
  EXPECT_EQ(contents("alpha.dat"), before);
  data_set_set_read_only(false);
}

TEST_F(AlphaIndexTest, TheMostPeopleTheIndexHoldsAndOneMore) {
  build_many_people(kAlphaMaxEntries + 1);
  // With one of them deleted the index takes them all.
  ASSERT_TRUE(indiv_delete(kAlphaMaxEntries + 1));
  data_close_all();
  ASSERT_TRUE(rebuild());
  EXPECT_EQ(alpha_count(), kAlphaMaxEntries);
  EXPECT_EQ(alpha_letter(0), 1u);
  // Every letter has its surname; Z is the last of them.
  AlphaEntry e{};
  ASSERT_TRUE(alpha_read(e, alpha_letter(25)));
  EXPECT_STREQ(many_people_surname(alpha_entry_person(e)), "Zimmer");
  ASSERT_TRUE(alpha_read(e, kAlphaMaxEntries));
  EXPECT_STREQ(many_people_surname(alpha_entry_person(e)), "Zimmer");
  EXPECT_EQ(contents("alpha.dat").size(), 24u + 65535u * 12u);
  alpha_close();
  data_close_all();

  // One more is refused, and the index left empty.
  IndividualBuffer back;
  back.record.set_surname(name_find("Zimmer"));
  back.record.set_sex('M');
  ASSERT_TRUE(indiv_write(back, kAlphaMaxEntries + 1));
  data_close_all();
  store_test_messages().clear();
  EXPECT_FALSE(rebuild());
  ASSERT_EQ(store_test_messages().size(), 1u);
  EXPECT_EQ(store_test_messages()[0], "\aToo many individuals for the alphabetic index.");
  reopen();
  EXPECT_EQ(alpha_count(), 0u);
}

}  // namespace

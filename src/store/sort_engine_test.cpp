#include "store/sort_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/headless_host.h"
#include "store/heap_sort.h"
#include "store/record_file.h"
#include "testing/scripted_console.h"
#include "testing/store_dir.h"
#include "testing/test_support.h"

namespace {

// 29-byte sort records: a 20-byte key that is compared (letters without regard to case), then
// the input position, which is not, so the order among equal keys shows.
constexpr int kRecordSize = 29;
constexpr int kKeySize = 20;
using Record = std::vector<std::uint8_t>;

Record make_record(const std::string& key, std::uint32_t position) {
  Record r(kRecordSize, ' ');
  std::memcpy(r.data(), key.data(), std::min<std::size_t>(key.size(), kKeySize));
  std::memcpy(r.data() + kKeySize, &position, sizeof position);
  return r;
}

int compare_keys(const std::uint8_t* a, const std::uint8_t* b, int) {
  return sort_compare_nocase(a, b, kKeySize);
}

// The keys byte by byte, with the key of a bytewise comparison.
int compare_bytes(const std::uint8_t* a, const std::uint8_t* b, int) {
  return std::memcmp(a, b, kKeySize);
}

// Stands in for the user at every wait for a key: notes the message line and presses Return.
class ReturnPresser {
 public:
  ReturnPresser() {
    host_.set_feeder([this](HeadlessHost& h, const ScreenBuffer& screen) {
      std::string line = screen.row_text(22);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      messages.push_back(line);
      return h.queue_keys("ENTER");
    });
    host_set(&host_);
  }
  ~ReturnPresser() { host_set(nullptr); }
  ReturnPresser(const ReturnPresser&) = delete;
  ReturnPresser& operator=(const ReturnPresser&) = delete;

  std::vector<std::string> messages;

 private:
  HeadlessHost host_;
};

class SortEngineTest : public StoreDirTest {
 protected:
  bool merge_file_exists() const { return std::filesystem::exists(dir_ + "merge.tmp"); }

  // Sorts `input`, collecting the output; block_size small forces the merge path.
  bool sort(const std::vector<Record>& input, std::size_t block_size, bool quiet = true,
            SortCompare compare = compare_keys, SortPrefix prefix = nullptr) {
    out_.clear();
    saw_merge_file_ = false;
    SortInput in = [&input](std::uint8_t* dest, std::uint32_t i) {
      std::memcpy(dest, input[i - 1].data(), kRecordSize);
      return true;
    };
    SortOutput out = [this](const std::uint8_t* record) {
      if (out_.empty()) saw_merge_file_ = merge_file_exists();
      out_.emplace_back(record, record + kRecordSize);
      return true;
    };
    return sort_run(in, out, compare, static_cast<std::uint32_t>(input.size()), kRecordSize, dir_,
                    quiet, block_size, prefix);
  }

  std::vector<Record> out_;
  bool saw_merge_file_ = false;
};

std::vector<Record> records_from_keys(const std::vector<std::string>& keys) {
  std::vector<Record> r;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    r.push_back(make_record(keys[i], static_cast<std::uint32_t>(i)));
  }
  return r;
}

std::vector<Record> stable_sorted(std::vector<Record> r, SortCompare compare = compare_keys) {
  std::stable_sort(r.begin(), r.end(), [compare](const Record& a, const Record& b) {
    return compare(a.data(), b.data(), kRecordSize) < 0;
  });
  return r;
}

// Bytes next to the letters and above them, and bytes from 0x7F on, which no folding touches.
constexpr std::uint8_t kNearLetters[] = {'a', 'A', 'z', 'Z',  '@',  '[', '`',
                                         '{', ' ', 0,   0x80, 0xE9, 0xFF};
constexpr std::uint8_t kHighBytes[] = {0x7F, 0x80, 0xC1, 0xE1, 0xFA, 0xFF, 'a', 'A'};

std::string name_like(std::mt19937& rng, int letters) {
  static const char* const kNames[] = {"SMITH", "Smith", "JONES",  "Brown", "BROWN",
                                       "Adams", "ZUBER", "ocampo", "Ng"};
  std::string key = kNames[rng() % std::size(kNames)];
  key += ' ';
  for (int i = 0; i < letters; ++i) key += static_cast<char>('a' + rng() % 3);
  return key;
}

}  // namespace

// Sorted, reversed, all-equal and random inputs, in memory and through merge.tmp, come out in
// the order of a stable sort: equal keys stay in input order, across runs too.
TEST_F(SortEngineTest, OutputEqualsStableSortInMemoryAndThroughMergeFile) {
  std::mt19937 rng(42);
  std::vector<std::string> random_keys;
  for (int i = 0; i < 3000; ++i) random_keys.push_back(name_like(rng, 2));
  std::vector<std::string> sorted_keys;
  for (int i = 0; i < 1500; ++i) sorted_keys.push_back(std::to_string(100000 + i));
  std::vector<std::string> reversed_keys(sorted_keys.rbegin(), sorted_keys.rend());
  const std::vector<std::string> equal_keys(2000, "SAME");

  struct Case {
    const char* name;
    const std::vector<std::string>* keys;
  };
  const Case cases[] = {{"random", &random_keys},
                        {"sorted", &sorted_keys},
                        {"reversed", &reversed_keys},
                        {"all equal", &equal_keys}};
  // The comparison alone, and a bytewise one with its key (most keys share their first eight
  // bytes with others: the records decide).
  const std::pair<SortCompare, SortPrefix> orders[] = {{compare_keys, nullptr},
                                                       {compare_bytes, sort_prefix_bytes}};
  for (const Case& c : cases) {
    for (const auto& [compare, prefix] : orders) {
      for (std::size_t block : {kSortBlockSize, std::size_t{4096}}) {
        SCOPED_TRACE(std::string(c.name) + (block == kSortBlockSize ? " in memory" : " merged") +
                     (prefix != nullptr ? " with a key" : ""));
        std::vector<Record> input = records_from_keys(*c.keys);
        ASSERT_TRUE(sort(input, block, true, compare, prefix));
        EXPECT_EQ(out_, stable_sorted(input, compare));
        EXPECT_EQ(saw_merge_file_, block != kSortBlockSize);
        EXPECT_FALSE(merge_file_exists());
      }
    }
  }
}

// The case-blind order of whole records gets its key by itself: records equal but for the case
// of their letters (and so equal keys) leave in input order, and keys agree with the order at
// every byte of the first eight, letters and others.
TEST_F(SortEngineTest, CaseBlindWholeRecordsKeepInputOrderAmongEquals) {
  static constexpr int kSize = 12;
  const std::vector<std::string> keys = {"Smith, Ann  ", "SMITH, ANN  ", "smith, al   ",
                                         "SMITH,Bob   ", "smith[      ", "SMITH_      ",
                                         "Smith, Ann  ", "SMIT        ", "zz          ",
                                         "ZZ          ", "Smith, ann  ", "~           "};
  std::vector<std::string> out;
  SortInput in = [&keys](std::uint8_t* dest, std::uint32_t i) {
    std::memcpy(dest, keys[i - 1].data(), kSize);
    return true;
  };
  SortOutput collect = [&out](const std::uint8_t* record) {
    out.emplace_back(reinterpret_cast<const char*>(record), kSize);
    return true;
  };
  ASSERT_TRUE(sort_run(in, collect, sort_compare_nocase, static_cast<std::uint32_t>(keys.size()),
                       kSize, dir_, true));
  std::vector<std::string> want = keys;
  std::stable_sort(want.begin(), want.end(), [](const std::string& a, const std::string& b) {
    return sort_compare_nocase(reinterpret_cast<const std::uint8_t*>(a.data()),
                               reinterpret_cast<const std::uint8_t*>(b.data()), kSize) < 0;
  });
  EXPECT_EQ(out, want);
}

// The case-blind order of whole records: one radix sort on the first twelve bytes (on bytes for a
// small run, on wider digits for a large one), then groups equal in them sorted on the rest
// (small groups by counting or by insertion on keys held beside them, large ones word by word).
// Records shorter than one word, as long as the radix bytes, with a short last word, as long as
// a name list's and longer than the small groups' keys reach; inputs equal but for the case of
// their letters, sharing all but their last bytes (groups of every size), with the bytes next to
// the letters and bytes from 0x80 on: all come out as a stable sort of the records gives them,
// in memory and through merge.tmp.
TEST_F(SortEngineTest, CaseBlindKeysAgreeWithAStableSortOfTheRecords) {
  using Make = std::string (*)(std::mt19937&, int size);
  struct Case {
    const char* name;
    Make make;
    int records;  // 8,500: a run large enough for the radix sort's wider digits
  };
  const Case cases[] = {
      // Shared leading bytes for most records, so that the later bytes decide.
      {"near letters",
       [](std::mt19937& rng, int size) {
         std::string key(static_cast<std::size_t>(size), 'S');
         const int from = rng() % 4 == 0 ? 0 : std::max(0, size - 3 - static_cast<int>(rng() % 10));
         for (int b = from; b < size; ++b)
           key[static_cast<std::size_t>(b)] = kNearLetters[rng() % std::size(kNearLetters)];
         return key;
       },
       8500},
      // One name in letters of either case: every record equal to every other.
      {"equal but for case",
       [](std::mt19937& rng, int size) {
         std::string key(static_cast<std::size_t>(size), ' ');
         const std::string name = "smith, john william alexander jones-brown of lancashire";
         for (std::size_t b = 0; b < key.size(); ++b) {
           const char c = name[b % name.size()];
           key[b] = rng() % 2 == 0 && c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
         }
         return key;
       },
       3000},
      // Groups equal in the radix bytes of every size from one to a few hundred (the twelfth
      // byte drawn unevenly), whose records differ in their last two bytes only, if at all.
      {"long ties",
       [](std::mt19937& rng, int size) {
         std::string key(static_cast<std::size_t>(size), 'w');
         if (size > 11) key[11] = static_cast<char>('A' + std::min(rng() % 60, rng() % 60));
         for (int b = std::max(0, size - 2); b < size; ++b) {
           key[static_cast<std::size_t>(b)] = "aAbB~"[rng() % (rng() % 8 == 0 ? 5 : 2)];
         }
         return key;
       },
       8500},
      // Bytes from 0x7F on, which no folding touches, among letters.
      {"high bytes",
       [](std::mt19937& rng, int size) {
         std::string key(static_cast<std::size_t>(size), 'x');
         for (int b = 0; b < size; ++b) {
           if (rng() % 3 == 0)
             key[static_cast<std::size_t>(b)] =
                 static_cast<char>(kHighBytes[rng() % std::size(kHighBytes)]);
         }
         return key;
       },
       3000},
  };
  for (const Case& c : cases) {
    std::mt19937 rng(7);
    for (const int size : {5, 8, 12, 13, 29, 44, 45, 60}) {
      std::vector<std::string> all;
      for (int i = 0; i < c.records; ++i) all.push_back(c.make(rng, size));
      // Runs of a few hundred records and more, so that they too go through the radix sort; the
      // merge takes 3,000 records at most.
      for (std::size_t block : {kSortBlockSize, std::size_t{16384}}) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(size) + "-byte records" +
                     (block == kSortBlockSize ? " in memory" : " merged"));
        const std::vector<std::string> keys(
            all.begin(),
            block == kSortBlockSize ? all.end() : all.begin() + std::min(3000, c.records));
        std::vector<std::string> want = keys;
        std::stable_sort(
            want.begin(), want.end(), [size](const std::string& a, const std::string& b) {
              return sort_compare_nocase(reinterpret_cast<const std::uint8_t*>(a.data()),
                                         reinterpret_cast<const std::uint8_t*>(b.data()), size) < 0;
            });
        std::vector<std::string> out;
        SortInput in = [&keys, size](std::uint8_t* dest, std::uint32_t i) {
          std::memcpy(dest, keys[i - 1].data(), static_cast<std::size_t>(size));
          return true;
        };
        SortOutput collect = [&out, size](const std::uint8_t* record) {
          out.emplace_back(reinterpret_cast<const char*>(record), static_cast<std::size_t>(size));
          return true;
        };
        ASSERT_TRUE(sort_run(in, collect, sort_compare_nocase,
                             static_cast<std::uint32_t>(keys.size()), size, dir_, true, block));
        EXPECT_EQ(out, want);
      }
    }
  }
}

TEST_F(SortEngineTest, MoreThan65535InputCallsAreAllTaken) {
  std::vector<Record> input;
  for (std::uint32_t i = 0; i < 70000; ++i) {
    input.push_back(make_record(std::to_string(70000 - i), i));
  }
  ASSERT_TRUE(sort(input, kSortBlockSize));
  ASSERT_EQ(out_.size(), input.size());
  EXPECT_EQ(out_, stable_sorted(input));
  ASSERT_TRUE(sort(input, 64 * 1024));
  EXPECT_EQ(out_.size(), input.size());
}

TEST_F(SortEngineTest, RefusedInputCallsContributeNothing) {
  std::vector<std::string> keys;
  for (int i = 0; i < 300; ++i) keys.push_back(std::to_string(1000 - i));
  const std::vector<Record> all = records_from_keys(keys);
  for (std::size_t block : {kSortBlockSize, std::size_t{1000}}) {
    SCOPED_TRACE(block);
    std::vector<std::uint32_t> seen;
    std::vector<Record> out;
    SortInput in = [&](std::uint8_t* dest, std::uint32_t i) {
      seen.push_back(i);
      if (i % 3 != 0) return false;  // a deleted record
      std::memcpy(dest, all[i - 1].data(), kRecordSize);
      return true;
    };
    SortOutput sink = [&out](const std::uint8_t* r) {
      out.emplace_back(r, r + kRecordSize);
      return true;
    };
    ASSERT_TRUE(sort_run(in, sink, compare_keys, 300, kRecordSize, dir_, true, block));
    ASSERT_EQ(seen.size(), 300u);
    EXPECT_EQ(seen.front(), 1u);
    EXPECT_EQ(seen.back(), 300u);
    std::vector<Record> kept;
    for (std::size_t i = 2; i < all.size(); i += 3) kept.push_back(all[i]);
    EXPECT_EQ(out, stable_sorted(kept));
  }
}

TEST_F(SortEngineTest, InputThatAcceptsNothingOutputsNothing) {
  int outputs = 0;
  SortInput none = [](std::uint8_t*, std::uint32_t) { return false; };
  SortOutput count = [&outputs](const std::uint8_t*) {
    ++outputs;
    return true;
  };
  EXPECT_TRUE(sort_run(none, count, compare_keys, 500, kRecordSize, dir_, true));
  EXPECT_TRUE(sort_run(none, count, compare_keys, 0, kRecordSize, dir_, true));
  EXPECT_EQ(outputs, 0);
  EXPECT_FALSE(merge_file_exists());
}

// The break key stops the sort on every way: during input, during the output of an in-memory
// sort and during the merge. No merge.tmp is left behind.
TEST_F(SortEngineTest, BreakKeyAbandonsTheSortAndRemovesMergeFile) {
  std::vector<std::string> keys;
  for (int i = 0; i < 400; ++i) keys.push_back(std::to_string(5000 - i));
  const std::vector<Record> input = records_from_keys(keys);
  struct Case {
    const char* name;
    std::size_t block;
    std::uint32_t press_at_input;  // 0: not during input
    std::size_t press_at_output;   // 0: not during output
  };
  const Case cases[] = {
      {"input, merged", 1500, 250, 0},
      {"input, in memory", kSortBlockSize, 35, 0},
      {"memory output", kSortBlockSize, 0, 15},
      {"merge output", 1500, 0, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedConsole con;
    bool merge_seen = false;
    std::size_t outputs = 0;
    SortInput in = [&](std::uint8_t* dest, std::uint32_t i) {
      if (i == c.press_at_input) {
        merge_seen = merge_file_exists();
        con.keys("^C");
      }
      std::memcpy(dest, input[i - 1].data(), kRecordSize);
      return true;
    };
    SortOutput out = [&](const std::uint8_t*) {
      if (++outputs == c.press_at_output) {
        merge_seen = merge_file_exists();
        con.keys("^C");
      }
      return true;
    };
    EXPECT_FALSE(sort_run(in, out, compare_keys, 400, kRecordSize, dir_, false, c.block));
    EXPECT_EQ(merge_seen, c.block != kSortBlockSize);
    EXPECT_FALSE(merge_file_exists());
    // The key is seen at the next tenth record.
    EXPECT_EQ(outputs, c.press_at_output != 0 ? 20u : 0u);
    EXPECT_EQ(con.row(22), "");
  }
}

TEST_F(SortEngineTest, OutputRefusalEndsTheMergeAndRemovesMergeFile) {
  std::vector<std::string> keys;
  for (int i = 0; i < 400; ++i) keys.push_back(std::to_string(5000 - i));
  std::size_t outputs = 0;
  SortInput in = [&keys](std::uint8_t* dest, std::uint32_t i) {
    Record r = make_record(keys[i - 1], i);
    std::memcpy(dest, r.data(), kRecordSize);
    return true;
  };
  SortOutput out = [&outputs](const std::uint8_t*) { return ++outputs < 7; };
  EXPECT_FALSE(sort_run(in, out, compare_keys, 400, kRecordSize, dir_, true, 1500));
  EXPECT_EQ(outputs, 7u);
  EXPECT_FALSE(merge_file_exists());
}

TEST_F(SortEngineTest, FullScratchDiskIsReportedAndNothingIsOutput) {
  ScriptedConsole con;
  ReturnPresser user;
  std::vector<std::string> keys;
  for (int i = 0; i < 400; ++i) keys.push_back(std::to_string(5000 - i));
  const std::vector<Record> input = records_from_keys(keys);
  file_fault_inject("merge.tmp", FileOp::kWrite, 3, ENOSPC);
  EXPECT_FALSE(sort(input, 1500, false));
  EXPECT_TRUE(out_.empty());
  EXPECT_FALSE(merge_file_exists());
  EXPECT_EQ(user.messages,
            std::vector<std::string>{"ERROR - OUT OF ROOM ON SCRATCH DISK  Press <Return>"});
  EXPECT_EQ(con.row(22), "");
}

TEST_F(SortEngineTest, TooLittleMemory) {
  std::vector<Record> input = records_from_keys(std::vector<std::string>(300, "K"));
  ScriptedConsole con;
  ReturnPresser user;
  // No block larger than 500 bytes: the sort fails without a word.
  EXPECT_FALSE(sort(input, 500));
  EXPECT_FALSE(sort(input, 0));
  memory_set_limit(480);
  EXPECT_FALSE(sort(input, kSortBlockSize));
  memory_set_limit(0);
  EXPECT_TRUE(user.messages.empty());
  // 600 bytes hold 17 records a run: 300 records need 17 runs, and the merge 18 slots of 29
  // bytes, which 600 - 17 * 20 bytes do not give.
  EXPECT_FALSE(sort(input, 600));
  // A record larger than the whole block can never be sorted.
  std::vector<std::uint8_t> big(700, 'x');
  SortInput in = [&big](std::uint8_t* dest, std::uint32_t) {
    std::memcpy(dest, big.data(), big.size());
    return true;
  };
  SortOutput out = [](const std::uint8_t*) { return true; };
  EXPECT_FALSE(sort_run(in, out, sort_compare_nocase, 2, 700, dir_, true, 600));
  EXPECT_TRUE(out_.empty());
  EXPECT_FALSE(merge_file_exists());
  EXPECT_EQ(user.messages,
            std::vector<std::string>(2, "Not enough memory to perform sort. Press <Return>"));
}

TEST_F(SortEngineTest, ProgressOnTheMessageLineUnlessQuiet) {
  std::vector<std::string> keys;
  for (int i = 0; i < 100; ++i) keys.push_back(std::to_string(500 - i));
  for (bool quiet : {false, true}) {
    SCOPED_TRACE(quiet);
    ScriptedConsole con;
    std::string during_output;
    SortInput in = [&keys](std::uint8_t* dest, std::uint32_t i) {
      Record r = make_record(keys[i - 1], i);
      std::memcpy(dest, r.data(), kRecordSize);
      return true;
    };
    std::size_t outputs = 0;
    SortOutput out = [&](const std::uint8_t*) {
      if (++outputs == 1) during_output = con.row(22);
      if (outputs == 15) during_output += "|" + con.row(22);
      return true;
    };
    ASSERT_TRUE(sort_run(in, out, compare_keys, 100, kRecordSize, dir_, quiet));
    EXPECT_EQ(during_output,
              quiet ? "|" : "Sorting 100 records...|Outputting sorted records... 10");
    EXPECT_EQ(con.row(22), "");
  }
}

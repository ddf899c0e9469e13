// The record layer fed damaged files: headers with stray bytes and wrong counts, free chains that
// loop, run off the end or pass live records, records whose marks disagree with the chain. Each
// case is made at random (a fixed seed), then allocations, reads and deletions run on it. Nothing
// may crash, no allocation may hand out a live record or one record twice, and every damage met
// must be reported.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "store/data_set.h"
#include "store/record_file.h"
#include "store/records.h"
#include "testing/store_dir.h"
#include "testing/test_support.h"

namespace {

std::vector<std::string>& g_messages = store_test_messages();

bool said(const std::string& text) {
  for (const std::string& m : g_messages) {
    if (m.find(text) != std::string::npos) return true;
  }
  return false;
}

class RecordDamageTest : public StoreDirTest {};

TEST_F(RecordDamageTest, RandomDamageIsReportedAndNeverHandsOutARecordTwice) {
  std::mt19937 rng(20261224);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int damaged_headers = 0;
  int damaged_chains = 0;
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    g_messages.clear();
    data_set_close();
    // The records: live people and deleted ones, and a free chain over some of them.
    const int count = pick(0, 12);
    std::vector<bool> live(static_cast<std::size_t>(count) + 1, false);
    std::vector<std::uint32_t> link(static_cast<std::size_t>(count) + 1, 0);
    for (int n = 1; n <= count; ++n) live[static_cast<std::size_t>(n)] = pick(0, 2) != 0;
    std::vector<int> chain;
    for (int n = 1; n <= count; ++n) {
      if (!live[static_cast<std::size_t>(n)]) chain.push_back(n);
    }
    std::shuffle(chain.begin(), chain.end(), rng);
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
      link[static_cast<std::size_t>(chain[i])] = static_cast<std::uint32_t>(chain[i + 1]);
    }
    long head = chain.empty() ? 0 : chain.front();
    // Damage to the chain: a loop, a link past the end, a live record on it, a wrong head.
    bool chain_damaged = false;
    switch (pick(0, 5)) {
      case 0:
        if (!chain.empty()) {
          link[static_cast<std::size_t>(chain.back())] = static_cast<std::uint32_t>(chain[0]);
          chain_damaged = true;
        }
        break;
      case 1:
        if (!chain.empty()) {
          link[static_cast<std::size_t>(chain.back())] =
              static_cast<std::uint32_t>(count + pick(1, 70000));
          chain_damaged = true;
        }
        break;
      case 2:
        for (int n = 1; n <= count; ++n) {
          if (live[static_cast<std::size_t>(n)]) {
            head = n;
            chain_damaged = true;
            break;
          }
        }
        break;
      default:
        break;
    }
    std::string header = " " + std::to_string(count);
    header.resize(11, ' ');
    header += std::to_string(head);
    header.resize(21, ' ');
    // Damage to the header: a stray byte, a count that disagrees with the file.
    bool header_damaged = false;
    int extra = 0;
    switch (pick(0, 6)) {
      case 0: {
        char stray = '0';
        while (stray >= '0' && stray <= '9') stray = static_cast<char>(pick(33, 126));
        header[static_cast<std::size_t>(pick(1, 20))] = stray;
        header_damaged = true;
        break;
      }
      case 1:
        extra = pick(1, 3);  // records past the count
        header_damaged = true;
        break;
      case 2:
        if (count > 0) {
          extra = -1;  // the file shorter than the count
          header_damaged = true;
        }
        break;
      default:
        break;
    }
    std::string file = header + std::string(92 - 21, ' ');
    for (int n = 1; n <= count + std::max(extra, 0); ++n) {
      std::string r(92, '\0');
      const bool is_live = n <= count && live[static_cast<std::size_t>(n)];
      r[10] = is_live ? 'M' : (n <= count ? 'D' : 'F');
      const std::uint32_t l = n <= count ? link[static_cast<std::size_t>(n)] : 0;
      for (int i = 0; i < 4 && !is_live; ++i) {
        r[static_cast<std::size_t>(i)] = static_cast<char>(l >> (8 * i));
      }
      if (is_live) r[0] = static_cast<char>(n);  // the surname: its own number
      file += r;
    }
    if (extra < 0) file.resize(file.size() - 92);
    if (header_damaged) {
      ++damaged_headers;
    } else if (chain_damaged) {
      ++damaged_chains;
    }
    data_close_all();
    std::ofstream(dir_ + "indiv2.dat", std::ios::binary | std::ios::trunc) << file;

    // The open, then allocations (each written by its owner), reads and deletions.
    (void)indiv_open(false);
    std::set<RecordNumber> handed;
    bool allocated = false;
    for (int op = 0; op < 8; ++op) {
      const int what = pick(0, 2);
      if (what == 0) {
        const RecordNumber n = indiv_alloc();
        if (n == kNoRecord) continue;
        allocated = true;
        EXPECT_TRUE(handed.insert(n).second) << n << " handed out twice";
        EXPECT_FALSE(n <= count && live[static_cast<std::size_t>(n)]) << n << " is live";
        IndividualBuffer b;
        b.number = n;
        b.record.set_sex('F');
        (void)indiv_write(b, n);
      } else if (what == 1 && count > 0) {
        IndividualBuffer b;
        (void)indiv_read(b, static_cast<RecordNumber>(pick(0, count + 1)));
      } else if (count > 0) {
        const RecordNumber n = static_cast<RecordNumber>(pick(1, count));
        if (live[static_cast<std::size_t>(n)] && !handed.contains(n) && n != head) {
          if (indiv_delete(n)) live[static_cast<std::size_t>(n)] = false;
        }
      }
    }
    if (header_damaged) {
      EXPECT_TRUE(said("Damaged file header")) << file.substr(0, 21);
    } else if (chain_damaged && allocated) {
      EXPECT_TRUE(said("Deleted records lost"));
    }
  }
  data_set_close();
  EXPECT_GT(damaged_headers, 50);
  EXPECT_GT(damaged_chains, 50);
}

}  // namespace

/*
 * Holds the bytes of three data files in memory and cuts records out of them by number. Everything
 * is answered from the copy taken by the last reload(), so a test must call it again after
 * changing the files. Record 0 is left out of the counts, which makes 1 to people() the valid
 * person numbers.
 */
#include "testing/data_set_files.h"

#include <algorithm>

#include "testing/test_support.h"

namespace {
constexpr int kNameSize = 21;
}

void DataSetFiles::reload() {
  indiv_ = test_file_bytes(dir_ + "/indiv2.dat");
  marr_ = test_file_bytes(dir_ + "/marr2.dat");
  names_ = test_file_bytes(dir_ + "/name2.dat");
}

int DataSetFiles::people() const {
  return static_cast<int>(indiv_.size() / indiv_layout::kSize) - 1;
}
int DataSetFiles::marriages() const {
  return static_cast<int>(marr_.size() / marr_layout::kSize) - 1;
}
int DataSetFiles::names() const { return static_cast<int>(names_.size() / kNameSize) - 1; }

IndividualRecord DataSetFiles::person(int n) const {
  IndividualRecord r;
  std::copy_n(indiv_.begin() + n * static_cast<int>(indiv_layout::kSize), indiv_layout::kSize,
              r.bytes().begin());
  return r;
}

MarriageRecord DataSetFiles::marriage(int n) const {
  MarriageRecord r;
  std::copy_n(marr_.begin() + n * static_cast<int>(marr_layout::kSize), marr_layout::kSize,
              r.bytes().begin());
  return r;
}

std::string DataSetFiles::name(int n) const {
  // The text is at most 17 bytes, starting 2 bytes into the record: record 3 starts at 63, its
  // text at 65. Without a NUL all 17 are kept.
  std::string text = names_.substr(static_cast<std::size_t>(n * kNameSize + 2), 17);
  return text.substr(0, text.find('\0'));
}

std::vector<int> DataSetFiles::children(int m) const {
  std::vector<int> out;
  for (int c = marriage(m).youngest_child(); c != 0 && out.size() <= 31;
       c = person(c).older_sibling()) {
    // The chain runs from youngest to oldest, so inserting at the front turns it round.
    out.insert(out.begin(), c);
  }
  return out;
}

int DataSetFiles::child_count(const MarriageRecord& m) const {
  int count = 0;
  // The limit ends a chain that loops back on itself, with a count of 31.
  for (RecordNumber c = m.youngest_child(); c != 0 && count <= 30; c = person(c).older_sibling()) {
    ++count;
  }
  return count;
}

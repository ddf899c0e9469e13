/*
 * Reads indiv2.dat and notes2.dat whole into memory, without the record layer, and tests that the
 * note chains and the free chain fit together. notes_check first collects the individuals that
 * name a note record, then has NotesChecker walk each of their chains and finally the free chain.
 * The walks share one table of record owners, so the note chains must come first: the free-chain
 * walk relies on the finished table to find records held twice or by nobody. Findings gather in a
 * report, which notes_check_part passes on to the whole data check.
 */
#include "notes/notes_check.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>

#include "base/bytes.h"
#include "store/data_check.h"

namespace {

constexpr std::size_t kNoteSize = 256;
// The notes word fills bytes 90-91, the last two of the 92. A deleted individual is marked by 'D'
// in the sex byte.
constexpr std::size_t kIndivSize = 92;
constexpr std::size_t kIndivSex = 10;
constexpr std::size_t kIndivNotes = 90;
constexpr std::size_t kLineBytes = 254;
constexpr std::size_t kMaxText = 80;
constexpr std::uint8_t kDeleted = 'D';

// False means only that the file could not be opened; an empty file gives true and no bytes.
bool load(const std::string& dir, const char* name, std::vector<std::uint8_t>* bytes) {
  std::ifstream in(data_check_find(dir, name), std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// The record count of a record-file header (bytes 1-10), or -1 when it is not a number.
long header_count(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 21) return -1;
  long v = 0;
  bool digits = false;
  for (std::size_t i = 1; i <= 10; ++i) {
    const char c = static_cast<char>(bytes[i]);
    if (c >= '0' && c <= '9') {
      v = v * 10 + (c - '0');
      digits = true;
      // Testing after each digit keeps v from overflowing, and 65535 is the highest record a
      // two-byte link can name.
      if (v > 65535) return -1;
    } else if (c != ' ') {
      return -1;
    }
  }
  return digits ? v : -1;
}

// Needs a count of at least 1 and bytes for count + 1 records, since record() does not test its
// argument. The owner table has count + 1 entries so that a record number indexes it directly.
class NotesChecker {
 public:
  NotesChecker(std::vector<std::uint8_t> notes, long count, NotesCheckReport* report)
      : notes_(std::move(notes)),
        count_(count),
        owner_(static_cast<std::size_t>(count) + 1, 0),
        report_(report) {}

  std::span<const std::uint8_t> record(long n) const {
    return {notes_.data() + kNoteSize * static_cast<std::size_t>(n), kNoteSize};
  }
  void problem(long n, const std::string& text) {
    report_->problems.push_back("notes2.dat record " + std::to_string(n) + ": " + text);
  }
  bool in_range(long n) const { return n > 1 && n <= count_; }

  // Follows the chain of individual `rin_record` from `first`.
  void check_chain(long person, long first) {
    const std::string whose = "note of individual record " + std::to_string(person);
    long n = first;
    bool ended = false;
    // These three outlive the record loop because a line may straddle records: after three 82-byte
    // lines, 8 bytes remain for the fourth, so the next record starts with text at 7.
    std::size_t text = 0;
    bool in_line = false;
    bool flag_next = true;  // the next byte is a line's flag byte
    for (;;) {
      if (!in_range(n)) {
        problem(n, whose + " links outside the file");
        return;
      }
      // Each record is marked once, so a chain that links back stops here instead of running
      // forever.
      if (owner_[static_cast<std::size_t>(n)] == person) {
        problem(n, whose + " loops");
        return;
      }
      if (owner_[static_cast<std::size_t>(n)] != 0) {
        problem(n, whose + " also belongs to the note of individual record " +
                       std::to_string(owner_[static_cast<std::size_t>(n)]));
        return;
      }
      owner_[static_cast<std::size_t>(n)] = person;
      auto r = record(n);
      for (std::size_t i = 0; i < kLineBytes; ++i) {
        const std::uint8_t c = r[2 + i];
        if (ended) {
          if (c != 0) {
            problem(n, whose + ": bytes after the end marker");
            break;
          }
          continue;
        }
        // Position alone tells a zero flag from a zero terminator: in the bytes 0 0 the first is
        // the flag and the second ends an empty text, which is the end marker.
        if (flag_next) {
          flag_next = false;
          in_line = true;
          text = 0;
          if (c > 1) problem(n, whose + ": paragraph flag " + std::to_string(c));
          continue;
        }
        if (c == 0) {
          if (text == 0) ended = true;
          flag_next = true;
          in_line = false;
          continue;
        }
        // Equality reports an overlong line once, at its 81st character, however long it runs.
        if (++text == kMaxText + 1) problem(n, whose + ": line longer than 80 characters");
      }
      const long next = get_u16le(r, 0);
      // A link after the end marker is reported but not followed, so the records behind it get no
      // owner from this walk.
      if (ended) {
        if (next != 0) problem(n, whose + " goes on after its end marker");
        return;
      }
      if (next == 0) {
        problem(n, whose + (in_line ? " ends inside a line" : " has no end marker"));
        return;
      }
      n = next;
    }
  }

  void check_free(long head) {
    long n = head;
    std::vector<bool> seen(static_cast<std::size_t>(count_) + 1, false);
    while (n != 0) {
      if (!in_range(n)) {
        problem(n, "free chain links outside the file");
        return;
      }
      if (seen[static_cast<std::size_t>(n)]) {
        problem(n, "free chain loops");
        return;
      }
      seen[static_cast<std::size_t>(n)] = true;
      // The walk goes on after this problem: with a note in records 2, 3, 4 and a free head of 3,
      // both 3 and 4 are reported, and both count as free.
      if (owner_[static_cast<std::size_t>(n)] != 0) {
        problem(n, "on the free chain but in the note of individual record " +
                       std::to_string(owner_[static_cast<std::size_t>(n)]));
      }
      ++report_->free_records;
      n = get_u16le(record(n), 0);
    }
    // Reached only when the free chain ended in 0; after a bad link or a loop, the unseen records
    // could not be told from lost ones.
    for (long i = 2; i <= count_; ++i) {
      if (owner_[static_cast<std::size_t>(i)] == 0 && !seen[static_cast<std::size_t>(i)]) {
        ++report_->unused_records;
      }
    }
  }

 private:
  std::vector<std::uint8_t> notes_;
  long count_;
  std::vector<long> owner_;  // by record: the individual record whose note holds it, 0 none
  NotesCheckReport* report_;
};

}  // namespace

NotesCheckReport notes_check(const std::string& dir) {
  NotesCheckReport report;
  std::vector<std::uint8_t> indiv;
  if (!load(dir, "indiv2.dat", &indiv)) return report;  // the family check reports it
  std::vector<std::pair<long, long>> owners;            // (individual record, first note record)
  // Starting past the header slot makes the first individual number 1, which leaves 0 to mean "no
  // owner" in the checker.
  for (std::size_t at = kIndivSize; at + kIndivSize <= indiv.size(); at += kIndivSize) {
    std::span<const std::uint8_t> r(indiv.data() + at, kIndivSize);
    const long first = get_u16le(r, kIndivNotes);
    if (first == 0) continue;
    const long person = static_cast<long>(at / kIndivSize);
    if (r[kIndivSex] == kDeleted) {
      report.problems.push_back("indiv2.dat record " + std::to_string(person) +
                                ": deleted but names note record " + std::to_string(first));
      continue;
    }
    owners.emplace_back(person, first);
  }
  std::vector<std::uint8_t> notes;
  if (!load(dir, "notes2.dat", &notes)) {
    for (const auto& [person, first] : owners) {
      report.problems.push_back("indiv2.dat record " + std::to_string(person) +
                                ": names note record " + std::to_string(first) +
                                " but notes2.dat is missing");
    }
    return report;
  }
  const long count = header_count(notes);
  if (count == 0 && owners.empty()) return report;
  // The extra 1 is the header's slot: a count of 4 needs 1280 bytes. A longer file passes.
  if (count < 1 || notes.size() < kNoteSize * static_cast<std::size_t>(count + 1)) {
    report.problems.push_back("notes2.dat: header count does not fit the file");
    return report;
  }
  // Record 1, the anchor, is not counted.
  report.records = static_cast<int>(count - 1);
  NotesChecker checker(std::move(notes), count, &report);
  for (const auto& [person, first] : owners) {
    ++report.notes;
    checker.check_chain(person, first);
  }
  checker.check_free(get_u16le(checker.record(1), 0));
  return report;
}

// Unused records go to the report's notes, not its problems, because they damage no chain.
void notes_check_part(const std::string& dir, DataCheckReport* report) {
  const NotesCheckReport notes = notes_check(dir);
  report->problems.insert(report->problems.end(), notes.problems.begin(), notes.problems.end());
  if (notes.unused_records > 0) {
    report->notes.push_back("notes2.dat: " + std::to_string(notes.unused_records) +
                            " record(s) belong to no note and are not free");
  }
}

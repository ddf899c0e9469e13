/*
 * Checks a data set by reading its record files whole into memory, testing each header against the
 * file size and then following the links between records from both ends. data_check creates one
 * Checker, whose run() loads the files, checks names and title, and walks the marriages before the
 * individuals: the individuals' pass needs the children chains gathered from the marriages, and a
 * last pass over the marriages needs the marriage chains gathered from the individuals. Findings
 * go into one DataCheckReport, and checking continues where the data allows it. Parts added with
 * data_check_add_part run afterwards on the same report.
 */
#include "store/data_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "base/bytes.h"
#include "base/format.h"
#include "store/records.h"

namespace {

// A deleted record holds this letter in the sex byte of an individual or the divorced byte of a
// marriage.
constexpr std::uint8_t kMark = 'D';
// Chains longer than these are damage: a family has at most 30 children and no one has more
// than 60 marriages.
constexpr int kMaxChildren = 30;
constexpr int kMaxMarriages = 60;

// One record file in memory. The caller sets the name and record size; load fills in the rest and
// lowers the count and the free head where the file does not bear them out, so that later walks
// stay inside the bytes.
struct RawFile {
  std::string name;
  int record_size = 0;
  int header_records = 0;
  long record_count = 0;
  long free_head = 0;
  // The whole file, header included. The spans from record() point into it, so they last only as
  // long as this object and its bytes stay unchanged.
  std::vector<std::uint8_t> bytes;
  // Set once the bytes are in memory, even when the header then proves damaged.
  bool present = false;

  // Record n, counted from 1. There is no range check: n must lie in 1 .. record_count. With
  // 12-byte records the header takes two records, so record 1 starts at 12 * (1 + 2 - 1) = 24.
  std::span<const std::uint8_t> record(long n) const {
    std::size_t at =
        static_cast<std::size_t>(record_size) * static_cast<std::size_t>(n + header_records - 1);
    return {bytes.data() + at, static_cast<std::size_t>(record_size)};
  }
};

// Used for a single run: the marriage chains gathered on the way are kept in the object. The
// report belongs to the caller and must outlive the checker.
class Checker {
 public:
  explicit Checker(DataCheckReport* report) : report_(report) {}

  // Adds one finding. With n = 0 it concerns the file as a whole and the text starts "marr2.dat:
  // "; with n = 7 it starts "marr2.dat record 7: ".
  template <typename... Args>
  void problem(const RawFile& f, long n, std::string_view format, const Args&... args) {
    std::string where = n > 0 ? str_printf("%s record %ld: ", f.name, n) : f.name + ": ";
    report_->problems.push_back(where + str_printf(format, args...));
  }

  // Reads a record file and checks its header against its size. False when it cannot be used.
  bool load(const std::string& dir, RawFile* f, bool required) {
    const std::string path = data_check_find(dir, f->name);
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
      if (required) {
        report_->problems.push_back(f->name + ": missing");
        // A missing file sets unreadable alone, as a damaged header does further down;
        // cannot_check is added when the contents could not be obtained at all.
        report_->unreadable = true;
      } else {
        report_->notes.push_back(f->name + ": not present");
      }
      return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
      report_->problems.push_back(f->name + ": not an ordinary file");
      report_->unreadable = report_->cannot_check = true;
      return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // The largest record file: 65,535 records, the header area and one record's slack.
    const std::uintmax_t most = static_cast<std::uintmax_t>(f->record_size) * 65538u;
    // The size is tested before reading, so that an enormous file is not pulled into memory. For
    // 92-byte records the bound is 92 * 65538 = 6,029,496 bytes.
    if (ec || size > most) {
      report_->problems.push_back(f->name +
                                  (ec ? ": cannot be read" : ": too large for a data file"));
      report_->unreadable = report_->cannot_check = true;
      return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (in) f->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Comparing with the size taken earlier catches a read that stopped short and a file whose
    // length changed in between.
    if (!in || f->bytes.size() != size) {
      report_->problems.push_back(f->name + ": cannot be read");
      report_->unreadable = report_->cannot_check = true;
      return false;
    }
    f->present = true;
    // The 21 header bytes rounded up to whole records: (21 + 12 - 1) / 12 = 2 for 12-byte records,
    // and 1 for records of 21 bytes or more.
    f->header_records = (21 + f->record_size - 1) / f->record_size;
    if (f->bytes.size() < 21) {
      problem(*f, 0, "header shorter than 21 bytes");
      report_->unreadable = true;
      return false;
    }
    // Leading blanks, digits, blanks to the end of the field.
    auto number = [&](std::size_t from, std::size_t to, long* out) {
      // "30" followed by blanks gives 30. "3 0" fails because a digit follows a blank, and a field
      // of blanks fails because it has no digit.
      long v = 0;
      bool digits = false;
      bool ended = false;
      for (std::size_t i = from; i < to; ++i) {
        char c = static_cast<char>(f->bytes[i]);
        if (c >= '0' && c <= '9') {
          if (ended) return false;
          v = v * 10 + (c - '0');
          digits = true;
          // The field has room for ten digits, which a 32-bit long cannot hold, so the reading
          // stops before v can overflow.
          if (v > 1000000) return false;
        } else if (c == ' ') {
          if (digits) ended = true;
        } else {
          return false;
        }
      }
      *out = v;
      return digits;
    };
    // Byte 0 is a blank, bytes 1-10 hold the record count and bytes 11-20 the head of the free
    // chain.
    if (f->bytes[0] != ' ' || !number(1, 11, &f->record_count) || !number(11, 21, &f->free_head)) {
      problem(*f, 0, "damaged header");
      report_->unreadable = true;
      return false;
    }
    // The header area counts as records here: three 92-byte records need 92 * (1 + 3) = 368 bytes.
    std::size_t want = static_cast<std::size_t>(f->record_size) *
                       static_cast<std::size_t>(f->header_records + f->record_count);
    if (f->record_count > 65535) problem(*f, 0, "record count %ld beyond 65535", f->record_count);
    if (f->bytes.size() < want) {
      problem(*f, 0, "header counts %ld records but the file holds only %ld bytes", f->record_count,
              static_cast<long>(f->bytes.size()));
      // The count is cut to the whole records really there, because the later walks rely on it as
      // their bound. A 500-byte file of 92-byte records gives 500 / 92 - 1 = 4.
      f->record_count =
          static_cast<long>(f->bytes.size() / static_cast<std::size_t>(f->record_size)) -
          f->header_records;
      // A file shorter than its own header area would give -1.
      if (f->record_count < 0) f->record_count = 0;
    } else if (f->bytes.size() > want) {
      problem(*f, 0, "file is %ld bytes longer than its %ld records",
              static_cast<long>(f->bytes.size() - want), f->record_count);
    }
    // Compared after the count has been cut, so a head inside the header's count but past the real
    // end is caught too. Setting it to 0 makes the chain empty, and check_free_chain then reports
    // the deleted records as being off it.
    if (f->free_head > f->record_count) {
      problem(*f, 0, "free chain head %ld beyond the record count %ld", f->free_head,
              f->record_count);
      f->free_head = 0;
    }
    return true;
  }

  // Walks the free chain; every record on it must carry the mark, and every marked record must
  // be on it.
  void check_free_chain(const RawFile& f, std::size_t mark_offset) {
    std::set<long> on_chain;
    long n = f.free_head;
    while (n != 0) {
      // Links are four bytes wide, so where long has 32 bits a large one can turn negative.
      if (n < 0 || n > f.record_count) {
        problem(f, 0, "free chain link %ld beyond the record count", n);
        break;
      }
      // Refusing a record seen before ends the walk: a chain 5, 3, 5 is reported at record 5.
      if (!on_chain.insert(n).second) {
        problem(f, 0, "free chain runs in a circle at record %ld", n);
        break;
      }
      if (f.record(n)[mark_offset] != kMark) problem(f, n, "on the free chain but not deleted");
      // A free record keeps the number of the next one in its first four bytes, and 0 ends the
      // chain.
      n = static_cast<long>(get_u32le(f.record(n), 0));
    }
    for (long r = 1; r <= f.record_count; ++r) {
      if (f.record(r)[mark_offset] == kMark && on_chain.count(r) == 0) {
        problem(f, r, "deleted but not on the free chain");
      }
    }
  }

  // The range is tested first, since record() must not be called with a number outside the file.
  bool live(const RawFile& f, long n, std::size_t mark_offset) const {
    return n >= 1 && n <= f.record_count && f.record(n)[mark_offset] != kMark;
  }

  // A link from record `n` of `from` to a record of `to`: 0, or a live record in range.
  bool check_link(const RawFile& from, long n, const char* field, const RawFile& to,
                  std::size_t to_mark, long target) {
    // No link is not a problem, yet the answer is false: true promises callers that they may read
    // the target with record().
    if (target == 0) return false;
    if (target > to.record_count) {
      problem(from, n, "%s %ld is beyond the end of %s", field, target, to.name);
      return false;
    }
    if (!live(to, target, to_mark)) {
      problem(from, n, "%s %ld is a deleted record", field, target);
      return false;
    }
    return true;
  }

  // The name and title findings stand even when the individuals or marriages cannot be loaded. The
  // link checks need both of those files, since their records point at each other; without
  // name2.dat only the tests of name, place and temple numbers are left out.
  void run(const std::string& dir) {
    RawFile indiv{.name = "indiv2.dat", .record_size = 92};
    RawFile marr{.name = "marr2.dat", .record_size = 28};
    RawFile names{.name = "name2.dat", .record_size = 21};
    bool have_indiv = load(dir, &indiv, true);
    bool have_marr = load(dir, &marr, true);
    bool have_names = load(dir, &names, true);
    if (have_names) check_names(names);
    // A file that could not be read into memory counts as having no records.
    check_title(dir, indiv.present ? indiv.record_count : 0, marr.present ? marr.record_count : 0);
    // For these two files only the header and the size are checked.
    for (RawFile extra : {RawFile{.name = "namadd2.dat", .record_size = 224},
                          RawFile{.name = "alpha.dat", .record_size = 12}}) {
      (void)load(dir, &extra, false);
    }
    // The presence of the file is the whole test; its contents are not read.
    if (std::filesystem::exists(data_check_find(dir, "qln.jnl"))) {
      report_->problems.push_back(
          "qln.jnl: a change was interrupted; QLN undoes it when it next opens the data set");
    }
    if (!have_indiv || !have_marr) return;
    namespace il = indiv_layout;
    namespace ml = marr_layout;
    check_free_chain(indiv, il::kSex);
    check_free_chain(marr, ml::kDivorced);

    auto u16 = [](std::span<const std::uint8_t> r, std::size_t at) {
      return static_cast<long>(get_u16le(r, at));
    };
    // Marriages: spouses, children chains, next-marriage links.
    std::vector<std::set<long>> chain_of_child(static_cast<std::size_t>(indiv.record_count) + 1);
    // For each individual chain_of_child gathers the marriages whose children chain reaches that
    // person. It has one element more than there are records, so that record numbers index it
    // directly.
    for (long m = 1; m <= marr.record_count; ++m) {
      if (!live(marr, m, ml::kDivorced)) continue;
      ++report_->marriages;
      auto rec = marr.record(m);
      long husband = u16(rec, ml::kHusband);
      long wife = u16(rec, ml::kWife);
      if (have_names) {
        check_places(marr, m, rec, ml::kMarriage, names.record_count);
        check_temple(marr, m, rec, ml::kSealing, names.record_count);
      }
      check_link(marr, m, "husband", indiv, il::kSex, husband);
      check_link(marr, m, "wife", indiv, il::kSex, wife);
      if (husband != 0 && husband == wife) problem(marr, m, "husband and wife are one person");
      long next_h = u16(rec, ml::kHusbandNextMarriage);
      long next_w = u16(rec, ml::kWifeNextMarriage);
      // The next marriage must have the same husband: if marriage 4 of husband 12 links to
      // marriage 9, marriage 9 must name husband 12 as well. check_link comes first because it
      // makes reading the target possible.
      if (check_link(marr, m, "husband_next_marriage", marr, ml::kDivorced, next_h) &&
          u16(marr.record(next_h), ml::kHusband) != husband) {
        problem(marr, m, "husband_next_marriage %ld is not a marriage of husband %ld", next_h,
                husband);
      }
      if (check_link(marr, m, "wife_next_marriage", marr, ml::kDivorced, next_w) &&
          u16(marr.record(next_w), ml::kWife) != wife) {
        problem(marr, m, "wife_next_marriage %ld is not a marriage of wife %ld", next_w, wife);
      }
      std::set<long> seen;
      // The chain runs from the youngest child through the older siblings to 0. A broken link is
      // reported under the marriage, and field tells whether it was the marriage's own link or one
      // in a child's record.
      long child = u16(rec, ml::kYoungestChild);
      const char* field = "youngest_child";
      while (child != 0) {
        if (!check_link(marr, m, field, indiv, il::kSex, child)) break;
        if (!seen.insert(child).second) {
          problem(marr, m, "children chain runs in a circle at individual %ld", child);
          break;
        }
        // The thirty-first child ends the walk before being entered in chain_of_child, so the
        // individuals' pass can report that child again as missing from its family.
        if (static_cast<int>(seen.size()) > kMaxChildren) {
          problem(marr, m, "more than %d children", kMaxChildren);
          break;
        }
        chain_of_child[static_cast<std::size_t>(child)].insert(m);
        long parents = u16(indiv.record(child), il::kParentsMarriage);
        // The walk goes on after a mismatch, since the sibling links can still be followed.
        if (parents != m) {
          problem(marr, m, "child %ld has parents_marriage %ld", child, parents);
        }
        child = u16(indiv.record(child), il::kOlderSibling);
        field = "older_sibling in the children chain";
      }
    }
    // Individuals: their own links and their marriage chains.
    for (long i = 1; i <= indiv.record_count; ++i) {
      if (!live(indiv, i, il::kSex)) continue;
      ++report_->individuals;
      auto rec = indiv.record(i);
      long parents = u16(rec, il::kParentsMarriage);
      // The opposite direction of the children walk: the child names a marriage, so that
      // marriage's chain must have reached the child.
      if (check_link(indiv, i, "parents_marriage", marr, ml::kDivorced, parents) &&
          chain_of_child[static_cast<std::size_t>(i)].count(parents) == 0) {
        problem(indiv, i, "parents_marriage %ld does not have this person among its children",
                parents);
      }
      if (chain_of_child[static_cast<std::size_t>(i)].size() > 1) {
        problem(indiv, i, "a child in more than one family");
      }
      long older = u16(rec, il::kOlderSibling);
      // Sibling links have a meaning only inside a children chain, so a person no chain has
      // reached should not carry one.
      if (check_link(indiv, i, "older_sibling", indiv, il::kSex, older) &&
          chain_of_child[static_cast<std::size_t>(i)].empty()) {
        problem(indiv, i, "has an older_sibling but is in no family's children chain");
      }
      if (have_names) {
        for (std::size_t at : {il::kSurname, il::kGiven1, il::kGiven2, il::kGiven3, il::kTitle}) {
          long name = u16(rec, at);
          // Only the upper bound is tested, so 0 passes.
          if (name > names.record_count) {
            problem(indiv, i, "name number %ld is beyond the end of name2.dat", name);
          }
        }
        for (std::size_t event : {il::kBirth, il::kChristening, il::kDeath, il::kBurial}) {
          check_places(indiv, i, rec, event, names.record_count);
        }
        for (std::size_t ordinance : {il::kBaptism, il::kEndowment, il::kSealedToParents}) {
          check_temple(indiv, i, rec, ordinance, names.record_count);
        }
      }
      // The chain from own_marriage must hold exactly the marriages this person is in.
      std::set<long> in_chain;
      long m = u16(rec, il::kOwnMarriage);
      const char* field = "own_marriage";
      while (m != 0) {
        if (!check_link(indiv, i, field, marr, ml::kDivorced, m)) break;
        auto mr = marr.record(m);
        long husband = u16(mr, ml::kHusband);
        long wife = u16(mr, ml::kWife);
        // Tested before the marriage is entered in in_chain, so the set holds only marriages this
        // person is in. It also settles the choice of link below: whoever is not the husband must
        // be the wife.
        if (husband != i && wife != i) {
          problem(indiv, i, "%s %ld is a marriage this person is not in", field, m);
          break;
        }
        if (!in_chain.insert(m).second) {
          problem(indiv, i, "marriage chain runs in a circle at marriage %ld", m);
          break;
        }
        // The sixty-first marriage is already in the set when the walk stops; later ones are not,
        // and the last pass reports them as off the chain.
        if (static_cast<int>(in_chain.size()) > kMaxMarriages) {
          problem(indiv, i, "more than %d marriages", kMaxMarriages);
          break;
        }
        // A marriage lies on two chains, one for each spouse. For a person who is the wife in
        // marriage 4, the walk continues with that record's wife_next_marriage.
        m = husband == i ? u16(mr, ml::kHusbandNextMarriage) : u16(mr, ml::kWifeNextMarriage);
        field = "next marriage";
      }
      (void)in_chain;
      // Stored even when the walk broke off, so the last pass also names the marriages that lie
      // beyond the break.
      spouse_chains_[i] = std::move(in_chain);
    }
    // The reverse of the chain walk: each live marriage must have been reached from both of its
    // spouses. This has to wait until the chains of all live individuals are stored.
    for (long m = 1; m <= marr.record_count; ++m) {
      if (!live(marr, m, ml::kDivorced)) continue;
      auto rec = marr.record(m);
      for (long spouse : {u16(rec, ml::kHusband), u16(rec, ml::kWife)}) {
        // A spouse out of range or deleted was already reported in the first pass, and 0 means
        // there is none.
        if (spouse == 0 || !live(indiv, spouse, il::kSex)) continue;
        if (spouse_chains_[spouse].count(m) == 0) {
          problem(marr, m, "not on the marriage chain of spouse %ld", spouse);
        }
      }
    }
  }

  // An event has four 16-bit place numbers at its bytes 4, 6, 8 and 10. Here names is the record
  // count of name2.dat, the highest number allowed.
  void check_places(const RawFile& f, long n, std::span<const std::uint8_t> rec, std::size_t event,
                    long names) {
    for (std::size_t level = 0; level < 4; ++level) {
      long place = static_cast<long>(get_u16le(rec, event + 4 + 2 * level));
      if (place > names) problem(f, n, "place number %ld is beyond the end of name2.dat", place);
    }
  }

  // The 16-bit temple number follows the first three bytes of the ordinance.
  void check_temple(const RawFile& f, long n, std::span<const std::uint8_t> rec,
                    std::size_t ordinance, long names) {
    long temple = static_cast<long>(get_u16le(rec, ordinance + 3));
    if (temple > names) problem(f, n, "temple number %ld is beyond the end of name2.dat", temple);
  }

  // The name tree from its root: every link in range, no record reached twice, each text
  // between the bounds its place in the tree sets; the free chain apart from the tree.
  void check_names(const RawFile& f) {
    // A name record is a left link of 2 bytes, a text of 17 and a right link of 2, together 21.
    constexpr std::size_t kLeft = 0;
    constexpr std::size_t kText = 2;
    constexpr std::size_t kRight = 19;
    if (f.record_count < 1) {
      problem(f, 0, "no root record");
      return;
    }
    // The length is limited to 17 because a text that fills its field has no zero byte after it.
    auto text = [&](long n) {
      return std::string(reinterpret_cast<const char*>(f.record(n).data() + kText),
                         strnlen(reinterpret_cast<const char*>(f.record(n).data() + kText), 17));
    };
    auto upper = [](std::string t) {
      for (char& c : t) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
      return t;
    };
    if (upper(text(1)) != "NAME") problem(f, 1, "the root does not hold \"NAME\"");
    // A record still to be visited, with the bounds its ancestors set. Below the root NAME, the
    // left link gets the upper bound NAME and the right link the lower bound NAME; equal texts
    // therefore belong on the left.
    struct Visit {
      long n;
      std::string low;   // texts here compare above this ("" none)
      std::string high;  // and at most this ("" none)
    };
    std::vector<bool> in_tree(static_cast<std::size_t>(f.record_count) + 1, false);
    // An explicit stack replaces recursion, because a lopsided tree can be nearly as deep as the
    // file has records.
    std::vector<Visit> stack{{1, "", ""}};
    while (!stack.empty()) {
      Visit v = std::move(stack.back());
      stack.pop_back();
      // A record with two parents ends up here as well as a true loop. Its links are not followed
      // a second time, so the walk ends on damaged data too.
      if (in_tree[static_cast<std::size_t>(v.n)]) {
        problem(f, v.n, "reached twice in the name tree (a loop)");
        continue;
      }
      in_tree[static_cast<std::size_t>(v.n)] = true;
      ++report_->names;
      const std::string t = upper(text(v.n));
      if ((!v.low.empty() && t <= v.low) || (!v.high.empty() && t > v.high)) {
        problem(f, v.n, "\"%s\" is out of order in the name tree", text(v.n));
      }
      for (bool left : {true, false}) {
        long link = static_cast<long>(get_u16le(f.record(v.n), left ? kLeft : kRight));
        if (link == 0) continue;
        if (link > f.record_count) {
          problem(f, v.n, "%s link %ld is beyond the end of the file", left ? "left" : "right",
                  link);
          continue;
        }
        // The bounds narrow on the way down: right of NAME stands SMITH with low NAME, and the
        // record left of SMITH must be above NAME and at most SMITH.
        stack.push_back(left ? Visit{link, v.low, t} : Visit{link, t, v.high});
      }
    }
    // This walk does not use check_free_chain: no deletion mark is tested in name records, so a
    // free record is judged by whether the tree walk reached it.
    std::set<long> on_chain;
    for (long n = f.free_head; n != 0;) {
      if (n < 0 || n > f.record_count) {
        problem(f, 0, "free chain link %ld beyond the record count", n);
        break;
      }
      if (!on_chain.insert(n).second) {
        problem(f, 0, "free chain runs in a circle at record %ld", n);
        break;
      }
      if (in_tree[static_cast<std::size_t>(n)])
        problem(f, n, "on the free chain but in the name tree");
      n = static_cast<long>(get_u32le(f.record(n), 0));
    }
  }

  // The report title: one record whose starting numbers leave room for the records there are.
  void check_title(const std::string& dir, long individuals, long marriages) {
    RawFile f{.name = "reptitl2.dat", .record_size = 92};
    if (!load(dir, &f, false)) return;
    if (f.record_count < 1) {
      problem(f, 0, "no title record");
      return;
    }
    // The two starting numbers are 32-bit little-endian values at bytes 84 and 88 of the title
    // record.
    const long rin = static_cast<long>(get_i32le(f.record(1), 84));
    const long mrin = static_cast<long>(get_i32le(f.record(1), 88));
    // The last number in use must not pass 99999: a start of 99990 has room for 10 individuals,
    // while 11 would reach 100000. A start of 1 needs no test, as 65,535 records stay below the
    // limit.
    if (rin > 1 && rin + individuals - 1 > 99999) {
      problem(f, 1, "starting RIN %ld leaves no room for %ld individuals", rin, individuals);
    }
    if (mrin > 1 && mrin + marriages - 1 > 99999) {
      problem(f, 1, "starting MRIN %ld leaves no room for %ld marriages", mrin, marriages);
    }
  }

 private:
  DataCheckReport* report_;
  // By individual number: the marriages reached from that person's own_marriage.
  std::map<long, std::set<long>> spouse_chains_;
};

// The list is made on first use, so a part can be added during static initialization whatever the
// order in which source files are initialized.
std::vector<DataCheckPart>& parts() {
  static std::vector<DataCheckPart> list;
  return list;
}

}  // namespace

void data_check_add_part(DataCheckPart part) {
  // A part added twice is kept once; the parts run in the order they were added.
  if (std::find(parts().begin(), parts().end(), part) == parts().end()) parts().push_back(part);
}

std::string data_check_find(const std::string& dir, const std::string& name) {
  const std::string exact = dir.empty() ? name : dir + "/" + name;
  std::error_code ec;
  // The exact name wins over other spellings. symlink_status does not follow links, so a link of
  // that name is chosen even when its target is gone.
  if (std::filesystem::exists(std::filesystem::symlink_status(exact, ec))) return exact;
  auto upper = [](std::string t) {
    for (char& c : t) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return t;
  };
  std::string best;
  for (std::filesystem::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    // A directory is listed in no fixed order, so the smallest spelling is taken to give the same
    // answer every time: INDIV2.DAT comes before Indiv2.dat.
    if (upper(entry) == upper(name) && (best.empty() || entry < best)) best = entry;
  }
  // When nothing matches, the caller gets the exact path back and finds the file missing there.
  if (best.empty()) return exact;
  return dir.empty() ? best : dir + "/" + best;
}

// An exception ends the check where it happens: the findings so far stay in the report, one more
// problem is added and the remaining parts are not run.
DataCheckReport data_check(const std::string& dir) {
  DataCheckReport report;
  try {
    Checker(&report).run(dir);
    for (DataCheckPart part : parts()) part(dir, &report);
  } catch (const std::exception& e) {
    report.problems.push_back(std::string("cannot check: ") + e.what());
    report.unreadable = report.cannot_check = true;
  } catch (...) {
    report.problems.push_back("cannot check");
    report.unreadable = report.cannot_check = true;
  }
  return report;
}

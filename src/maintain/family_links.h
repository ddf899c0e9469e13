// Family links: the changes that tie people into families and take them apart again, below the
// screens that ask for them. A family is a marriage record with its husband and wife and the
// chain of its children (youngest_child, then each child's older_sibling down to the oldest);
// a person's marriages form a chain from own_marriage through the next-marriage link of his or
// her side of each marriage. A person's side of a marriage is the one that names his or her
// record number, whatever the sex byte says.
//
// One change to a family touches several records, and the data set is sound only when all of
// them are written: a child whose parents_marriage is set but who is not yet on the chain, or a
// spouse whose chain skips a marriage that still names him, is damage every report and walk
// trips over. So the operations here do not write. They stage their changes in a LinkChanges,
// reading through what is staged already, and the caller commits the whole change at once as
// one change of the rollback journal (store/journal.h): every changed record is written, then
// the records given up are released; a failed write, an Abort at the device-error prompt or a
// killed process leaves the data set as it was before the change.
//
// Results: kDone (staged), kRefused (the data does not allow the change; the reason has been
// shown and nothing was staged) or kFailed (a record could not be read; the record store has
// said why, and the caller drops the whole change).
#pragma once

#include <span>
#include <vector>

#include "store/records.h"

enum class LinkResult {
  kDone,
  kRefused,
  kFailed,
};

// ---- Staged changes ----

class LinkChanges {
 public:
  // Reads record n as staged so far: the staged bytes when it was changed, else the record on
  // disk. False after the record store's report (a deleted record included).
  [[nodiscard]] bool read(RecordNumber n, IndividualBuffer* out);
  [[nodiscard]] bool read(RecordNumber n, MarriageBuffer* out);

  // Stages the buffer as the new bytes of record buffer.number. A record not read through this
  // object first (a record just reserved by an allocation) has its old bytes read at commit.
  void put(const IndividualBuffer& person);
  void put(const MarriageBuffer& marriage);

  // Stages giving the record back to its file. Nothing may point at it once the change is
  // written; staged bytes of it are not written.
  void release_individual(RecordNumber n);
  void release_marriage(RecordNumber n);

  // True when nothing is staged.
  [[nodiscard]] bool empty() const;

  // Writes every changed record in the order first changed, then releases the records given up,
  // all as one journaled change, and forgets the change. False after the record store's report:
  // the data set is then as it was. The staged change is forgotten either way.
  [[nodiscard]] bool commit();

  // Forgets the change without writing anything.
  void clear();

 private:
  enum class Kind { kIndividual, kMarriage };
  struct Entry {
    Kind kind;
    RecordNumber number;
    std::vector<std::uint8_t> original;  // empty: not read yet
    std::vector<std::uint8_t> bytes;     // as staged
    bool changed = false;
    bool released = false;
    int order = 0;  // when first changed
  };

  Entry* find(Kind kind, RecordNumber n);
  Entry& entry(Kind kind, RecordNumber n);
  void stage(Kind kind, RecordNumber n, std::span<const std::uint8_t> bytes);

  std::vector<Entry> entries_;
  int next_order_ = 1;
};

// ---- Children ----

// The children of `family` in birth order, the oldest first (at most 30). Fails after the
// record store's report, or refuses after "Error on pointers for children." for a damaged chain.
[[nodiscard]] LinkResult family_children(LinkChanges& changes, RecordNumber family,
                                         std::vector<RecordNumber>* oldest_first);

// Puts `child` at the young end of the family: the child's older_sibling becomes the family's
// youngest_child, the family's youngest_child the child, the child's parents_marriage the
// family.
[[nodiscard]] LinkResult child_link_youngest(LinkChanges& changes, RecordNumber family,
                                             RecordNumber child);

// Puts `child` at `position` of the family's birth order (1 the oldest; one past the last
// makes the child the youngest): the child takes over the older_sibling of the child that held
// the position, which then points at the new child. REQUIRES: 1 <= position <= count + 1.
[[nodiscard]] LinkResult child_link_at(LinkChanges& changes, RecordNumber family,
                                       RecordNumber child, int position);

// What happens to a family left without husband, wife or children.
enum class EmptyFamily { kKeep, kRelease };

// Takes `child` out of the family's chain of children and clears the child's parents_marriage
// and older_sibling. A child not found on the chain is refused with "Error on pointers for
// children." when `report_missing`, else the chain is left alone and only the child's own links
// are cleared. With kRelease a family left with nobody is released.
[[nodiscard]] LinkResult child_unlink(LinkChanges& changes, RecordNumber family, RecordNumber child,
                                      bool report_missing, EmptyFamily empty);

// ---- Spouses ----

// The last marriage of the person's chain of marriages (0 when the person has none). Fails or
// refuses (a damaged chain, "Error on marriages.") like the walks.
[[nodiscard]] LinkResult last_marriage(LinkChanges& changes, RecordNumber person,
                                       RecordNumber* last);

// Makes `person` the husband (or wife) of `family` and puts the family at the end of the
// person's chain of marriages: own_marriage when the person has none, else the next-marriage
// link of the person's last marriage.
enum class Spouse { kHusband, kWife };
[[nodiscard]] LinkResult spouse_link(LinkChanges& changes, RecordNumber family, RecordNumber person,
                                     Spouse role);

// Takes `family` out of the chain of marriages of `person`, a parent of it: the link that led
// to the family (own_marriage or the next-marriage link of the marriage before it) takes the
// value `next` (the family's next-marriage link for this parent). The family's own fields are
// left alone. Refused, after the message, when the person's sex is blank ("The sex field for a
// parent is blank--family cannot be deleted."), when the person has no marriage at all ("Error
// on husband's marriages.", "Error on wife's marriage." or "Error on marriages." by sex) or when
// the family is not on the chain ("Error on marriages.").
[[nodiscard]] LinkResult spouse_unlink(LinkChanges& changes, RecordNumber person,
                                       RecordNumber family, RecordNumber next);

// The text shown when a parent's sex is blank.
inline constexpr const char* kBlankParentSexText =
    "The sex field for a parent is blank--family cannot be deleted.";

// True when the marriage has no husband, no wife and no children.
[[nodiscard]] bool family_is_empty(const MarriageRecord& m);

// ---- Whole families and people ----

// The links of a family being entered, as far as they were made: its spouses (0: none) and the
// children added, in the order added.
struct FamilyEntry {
  RecordNumber family = kNoRecord;
  RecordNumber husband = kNoRecord;
  RecordNumber wife = kNoRecord;
  std::vector<RecordNumber> children;
};

// Takes an abandoned family apart again: every child added gets parents_marriage and
// older_sibling 0, each spouse's chain of marriages loses the family, and the family's record is
// released last. People entered on the way stay in the file, unlinked.
[[nodiscard]] LinkResult family_undo(LinkChanges& changes, const FamilyEntry& entry);

// Deletes a family: unlinks the husband and the wife from their chains of marriages (a refusal
// of either, after its message, does not stop the deletion), frees every child of the family's
// chain (parents_marriage and older_sibling 0) and releases the family. The spouses and the
// children stay. Fails (nothing staged that the caller should keep) after a read failure.
[[nodiscard]] LinkResult family_delete(LinkChanges& changes, RecordNumber family);

// Deletes an individual: takes the person out of the chain of children of his or her parents'
// family ("Parent's marriage is not linked to child being deleted." when that family has no
// children at all; a family left with nobody is released), clears the person's side of every
// marriage of his or her chain and the link on to the next one (releasing a marriage left with
// nobody), and releases the person's record.
[[nodiscard]] LinkResult individual_delete(LinkChanges& changes, RecordNumber person);

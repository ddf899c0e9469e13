/*
 * Edits the linked lists that tie individuals and marriages together, holding the edits in memory
 * until commit writes them as one journaled change. Children hang from the marriage's
 * youngest_child and run through older_sibling; a person's marriages start at own_marriage and run
 * through the husband's or wife's next-marriage link. The link and unlink functions read records
 * through LinkChanges, alter the copies and put them back, so a later step sees what an earlier
 * one staged. They do not commit: the caller does so after kDone, and drops the set after a
 * refusal or failure, which may leave it half filled.
 */
#include "maintain/family_links.h"

#include <algorithm>
#include <string>

#include "base/format.h"
#include "console/menu.h"
#include "maintain/family_walk.h"
#include "store/journal.h"
#include "store/record_file.h"

namespace {

namespace il = indiv_layout;
namespace ml = marr_layout;

// The result of a walk that did not end normally: a record that could not be read, or a
// damaged chain (its message shown), fails the change: nothing of it may be written, since
// records past the damage may still point at what the change would take away.
LinkResult failed_walk(WalkEnd) { return LinkResult::kFailed; }

// Other ends leave the gathered numbers usable, including a walk the visitor stopped itself by
// returning false.
bool walk_broke(WalkEnd end) { return end == WalkEnd::kFailed || end == WalkEnd::kDamaged; }

// The most families an upward walk visits: every marriage record once.
constexpr std::size_t kMaxFamilies = 65535;

// Walks up from the families in `start` through the parents' families of their husbands and
// wives (each family once). True when the walk meets the person `person` as a husband or wife,
// or the family `family`. A record that cannot be read ends the walk (*failed set).
bool up_reaches(LinkChanges& changes, std::vector<RecordNumber> start, RecordNumber person,
                RecordNumber family, bool* failed) {
  *failed = false;
  std::vector<RecordNumber> seen;
  // The walk is depth first, with `start` serving as the stack. Checking `seen` before reading
  // keeps a loop in damaged parent links from running forever and spares shared ancestors a second
  // visit.
  while (!start.empty() && seen.size() < kMaxFamilies) {
    const RecordNumber f = start.back();
    start.pop_back();
    if (f == kNoRecord || std::find(seen.begin(), seen.end(), f) != seen.end()) continue;
    seen.push_back(f);
    // The family is compared before it is read, so a starting family can match too. A caller
    // looking for a person passes kNoRecord here, which cannot match because such numbers were
    // skipped above.
    if (f == family) return true;
    MarriageBuffer m;
    if (!changes.read(f, &m)) {
      *failed = true;
      return false;
    }
    for (RecordNumber spouse : {m.record.husband(), m.record.wife()}) {
      if (spouse == kNoRecord) continue;
      if (spouse == person) return true;
      IndividualBuffer p;
      if (!changes.read(spouse, &p)) {
        *failed = true;
        return false;
      }
      // A person without known parents pushes kNoRecord, which is dropped when it is popped.
      start.push_back(p.record.parents_marriage());
    }
  }
  return false;
}

constexpr const char* kAncestorText = "\aThis individual is an ancestor of this family.";

// Refuses, after the message, a child who is a parent or an ancestor of the family's parents:
// he or she would become his or her own ancestor.
LinkResult refuse_ancestor_child(LinkChanges& changes, RecordNumber family, RecordNumber child) {
  bool failed = false;
  // Example: child 7 is offered to family 3, whose husband 5 has parents' marriage 2, and 7 is the
  // husband there. The walk pops 3, pushes 2 through person 5, pops 2 and meets 7, so the link is
  // refused.
  if (up_reaches(changes, {family}, child, kNoRecord, &failed)) {
    msg_wait(kAncestorText);
    return LinkResult::kRefused;
  }
  return failed ? LinkResult::kFailed : LinkResult::kDone;
}

bool write_bytes(bool individual, RecordNumber n, std::span<const std::uint8_t> bytes) {
  if (individual) {
    IndividualBuffer b;
    std::copy(bytes.begin(), bytes.end(), b.record.bytes().begin());
    return indiv_write(b, n);
  }
  MarriageBuffer b;
  std::copy(bytes.begin(), bytes.end(), b.record.bytes().begin());
  return marr_write(b, n);
}

}  // namespace

// ---- Staged changes ----

LinkChanges::Entry* LinkChanges::find(Kind kind, RecordNumber n) {
  for (Entry& e : entries_) {
    if (e.kind == kind && e.number == n) return &e;
  }
  return nullptr;
}

// The reference points into the entries_ vector and is good until the next entry is added, so
// finish with it before calling read, put or a release for another record.
LinkChanges::Entry& LinkChanges::entry(Kind kind, RecordNumber n) {
  if (Entry* e = find(kind, n)) return *e;
  entries_.push_back(Entry{.kind = kind, .number = n});
  return entries_.back();
}

bool LinkChanges::read(RecordNumber n, IndividualBuffer* out) {
  // An entry made by a release alone has no bytes yet; it must not be served as a record, so the
  // file is read and fills it in.
  if (Entry* e = find(Kind::kIndividual, n); e != nullptr && !e->bytes.empty()) {
    std::copy(e->bytes.begin(), e->bytes.end(), out->record.bytes().begin());
    out->number = n;
    return true;
  }
  // A failed read returns before an entry is made, so no blank record is left among the staged
  // ones.
  if (!indiv_read(*out, n)) return false;
  Entry& e = entry(Kind::kIndividual, n);
  e.original.assign(out->record.bytes().begin(), out->record.bytes().end());
  e.bytes = e.original;
  return true;
}

bool LinkChanges::read(RecordNumber n, MarriageBuffer* out) {
  if (Entry* e = find(Kind::kMarriage, n); e != nullptr && !e->bytes.empty()) {
    std::copy(e->bytes.begin(), e->bytes.end(), out->record.bytes().begin());
    out->number = n;
    return true;
  }
  if (!marr_read(*out, n)) return false;
  Entry& e = entry(Kind::kMarriage, n);
  e.original.assign(out->record.bytes().begin(), out->record.bytes().end());
  e.bytes = e.original;
  return true;
}

// The place in the write order is fixed by the first put; later puts replace the bytes alone.
// Putting A, B and A again writes A first, with its latest bytes, then B.
void LinkChanges::stage(Kind kind, RecordNumber n, std::span<const std::uint8_t> bytes) {
  Entry& e = entry(kind, n);
  e.bytes.assign(bytes.begin(), bytes.end());
  if (!e.changed) {
    e.changed = true;
    e.order = next_order_++;
  }
}

void LinkChanges::put(const IndividualBuffer& person) {
  stage(Kind::kIndividual, person.number, person.record.bytes());
}

void LinkChanges::put(const MarriageBuffer& marriage) {
  stage(Kind::kMarriage, marriage.number, marriage.record.bytes());
}

// A record staged earlier keeps its place and its bytes, but commit skips writing a released
// record and just deletes it.
void LinkChanges::release_individual(RecordNumber n) {
  Entry& e = entry(Kind::kIndividual, n);
  e.released = true;
  if (e.order == 0) e.order = next_order_++;
}

void LinkChanges::release_marriage(RecordNumber n) {
  Entry& e = entry(Kind::kMarriage, n);
  e.released = true;
  if (e.order == 0) e.order = next_order_++;
}

// Records that were merely read have entries too, so the flags are tested and not the size of the
// list.
bool LinkChanges::empty() const {
  return std::none_of(entries_.begin(), entries_.end(),
                      [](const Entry& e) { return e.changed || e.released; });
}

void LinkChanges::clear() {
  entries_.clear();
  next_order_ = 1;
}

// The staged set is emptied whether the commit succeeds or fails, so a failed commit cannot be
// retried from the same object; the change has to be built again.
bool LinkChanges::commit() {
  std::vector<Entry*> order;
  bool individuals = false;
  bool marriages = false;
  for (Entry& e : entries_) {
    if (!e.changed && !e.released) continue;
    order.push_back(&e);
    (e.kind == Kind::kIndividual ? individuals : marriages) = true;
  }
  std::sort(order.begin(), order.end(),
            [](const Entry* a, const Entry* b) { return a->order < b->order; });
  // Moving the vector keeps its elements where they are, so the pointers in `order` stay valid and
  // now point into the local `entries`. Copying it instead would leave them dangling after
  // clear().
  std::vector<Entry> entries = std::move(entries_);
  clear();
  if (order.empty()) return true;
  if ((individuals && !indiv_open(false)) || (marriages && !marr_open(false))) return false;
  // The whole change is journaled at once, then written: the records changed in the order first
  // changed, then the releases. Anything that fails undoes all of it.
  DataChange change;
  // Records to be released are covered as well as those to be written, before the first write
  // touches the files.
  for (const Entry* e : order) {
    change.cover(e->kind == Kind::kIndividual ? data_files.indiv : data_files.marr, e->number);
  }
  for (const Entry* e : order) {
    if (e->released || write_bytes(e->kind == Kind::kIndividual, e->number, e->bytes)) continue;
    return false;
  }
  // Releases wait until the surviving records are written, so links that led to a released record
  // have been redirected before it is freed.
  for (const Entry* e : order) {
    if (!e->released) continue;
    if (!(e->kind == Kind::kIndividual ? indiv_delete(e->number) : marr_delete(e->number))) {
      return false;
    }
  }
  return change.commit();
}

// ---- Children ----

LinkResult family_children(LinkChanges& changes, RecordNumber family,
                           std::vector<RecordNumber>* oldest_first) {
  oldest_first->clear();
  MarriageBuffer m;
  if (!changes.read(family, &m)) return LinkResult::kFailed;
  std::vector<RecordNumber> youngest_first;
  // The visitor is given the stored records and not the staged set: sibling links changed in
  // `changes` but not yet committed are not followed here, apart from the staged youngest_child
  // the walk starts from.
  const WalkEnd end = walk_children(m.record.youngest_child(), [&](const IndividualBuffer& c) {
    youngest_first.push_back(c.number);
    return true;
  });
  if (walk_broke(end)) return failed_walk(end);
  // The chain runs from youngest to oldest, so it is reversed: 9, 7, 4 becomes 4, 7, 9.
  oldest_first->assign(youngest_first.rbegin(), youngest_first.rend());
  return LinkResult::kDone;
}

LinkResult child_link_youngest(LinkChanges& changes, RecordNumber family, RecordNumber child) {
  MarriageBuffer m;
  IndividualBuffer c;
  if (!changes.read(family, &m) || !changes.read(child, &c)) return LinkResult::kFailed;
  if (LinkResult r = refuse_ancestor_child(changes, family, child); r != LinkResult::kDone) {
    return r;
  }
  c.record.set_parents_marriage(family);
  // The old youngest child must be copied before the next line overwrites it, or the rest of the
  // chain would be lost. With 7 as youngest, adding 9 gives 9 an older sibling 7 and makes 9 the
  // youngest.
  c.record.set_older_sibling(m.record.youngest_child());
  m.record.set_youngest_child(child);
  changes.put(c);
  changes.put(m);
  return LinkResult::kDone;
}

// Positions count from 1 at the oldest child, and the child now at that position moves one place
// younger. With children 4, 7, 9, putting 8 at position 2 gives 8 the older sibling 4 and gives 7
// the older sibling 8, so the order becomes 4, 8, 7, 9. Position 4 is past the end and goes to
// child_link_youngest.
LinkResult child_link_at(LinkChanges& changes, RecordNumber family, RecordNumber child,
                         int position) {
  std::vector<RecordNumber> children;
  if (LinkResult r = family_children(changes, family, &children); r != LinkResult::kDone) {
    return r;
  }
  const int count = static_cast<int>(children.size());
  if (position > count) return child_link_youngest(changes, family, child);
  if (LinkResult r = refuse_ancestor_child(changes, family, child); r != LinkResult::kDone) {
    return r;
  }
  IndividualBuffer c;
  IndividualBuffer holder;
  if (!changes.read(child, &c) ||
      !changes.read(children[static_cast<std::size_t>(std::max(position, 1) - 1)], &holder)) {
    return LinkResult::kFailed;
  }
  c.record.set_parents_marriage(family);
  // The new child takes over the holder's older sibling before the holder is pointed at the new
  // child; the other order would link the child to itself.
  c.record.set_older_sibling(holder.record.older_sibling());
  holder.record.set_older_sibling(child);
  changes.put(holder);
  changes.put(c);
  return LinkResult::kDone;
}

bool family_is_empty(const MarriageRecord& m) {
  return m.husband() == kNoRecord && m.wife() == kNoRecord && m.youngest_child() == kNoRecord;
}

// Closes the gap by handing the child's older sibling to whatever pointed at the child: the
// marriage for the youngest, else the next younger sibling. Taking 7 out of the chain 9, 7, 4
// makes 9 point at 4.
LinkResult child_unlink(LinkChanges& changes, RecordNumber family, RecordNumber child,
                        bool report_missing, EmptyFamily empty) {
  MarriageBuffer m;
  IndividualBuffer c;
  if (!changes.read(family, &m) || !changes.read(child, &c)) return LinkResult::kFailed;
  if (m.record.youngest_child() == child) {
    m.record.set_youngest_child(c.record.older_sibling());
    // The test comes after youngest_child was moved on, so it sees the family without this child.
    if (empty == EmptyFamily::kRelease && family_is_empty(m.record)) {
      changes.release_marriage(family);
    } else {
      changes.put(m);
    }
  } else {
    // The child just younger than the one taken out.
    RecordNumber younger = kNoRecord;
    const WalkEnd end = walk_children(m.record.youngest_child(), [&](const IndividualBuffer& y) {
      if (y.record.older_sibling() != child) return true;
      younger = y.number;
      return false;
    });
    if (walk_broke(end)) return failed_walk(end);
    if (younger != kNoRecord) {
      IndividualBuffer y;
      // The sibling is read again through `changes` so that an edit staged earlier in the same
      // change is kept.
      if (!changes.read(younger, &y)) return LinkResult::kFailed;
      y.record.set_older_sibling(c.record.older_sibling());
      changes.put(y);
    } else if (report_missing) {
      chain_error(kChildChainError, "MRIN", mrin_of(family));
      return LinkResult::kRefused;
    }
  }
  // The child's links are cleared last because its older sibling was needed above. With
  // report_missing false this also happens when the chain does not contain the child.
  c.record.set_parents_marriage(kNoRecord);
  c.record.set_older_sibling(kNoRecord);
  changes.put(c);
  return LinkResult::kDone;
}

// ---- Spouses ----

namespace {

// The person's marriages in chain order from `first`. Refused after the walk's message when
// the chain is damaged; the marriages before the damage are in `chain` then.
LinkResult marriage_chain(RecordNumber person, RecordNumber first,
                          std::vector<RecordNumber>* chain) {
  chain->clear();
  const WalkEnd end = walk_marriages(person, first, [&](const MarriageBuffer& m) {
    chain->push_back(m.number);
    return true;
  });
  return walk_broke(end) ? failed_walk(end) : LinkResult::kDone;
}

// A marriage holds a separate next link for each spouse, so the side naming the person decides
// which chain is changed; the other spouse's chain stays as it is.
void set_next_for(MarriageRecord& m, RecordNumber person, RecordNumber next) {
  if (marriage_side(m, person) == MarriageSide::kHusband) {
    m.set_husband_next_marriage(next);
  } else {
    m.set_wife_next_marriage(next);
  }
}

}  // namespace

// An unmarried person gives kDone with *last at kNoRecord; the result has to be checked to tell
// that from a failure.
LinkResult last_marriage(LinkChanges& changes, RecordNumber person, RecordNumber* last) {
  *last = kNoRecord;
  IndividualBuffer p;
  if (!changes.read(person, &p)) return LinkResult::kFailed;
  std::vector<RecordNumber> chain;
  if (LinkResult r = marriage_chain(person, p.record.own_marriage(), &chain);
      r != LinkResult::kDone) {
    return r;
  }
  if (!chain.empty()) *last = chain.back();
  return LinkResult::kDone;
}

// Appends the family to the end of the person's marriages. The family's own next link for this
// person is not set here, so it must already be kNoRecord; add_family clears both before linking.
LinkResult spouse_link(LinkChanges& changes, RecordNumber family, RecordNumber person,
                       Spouse role) {
  IndividualBuffer p;
  MarriageBuffer m;
  if (!changes.read(person, &p) || !changes.read(family, &m)) return LinkResult::kFailed;
  std::vector<RecordNumber> chain;
  if (LinkResult r = marriage_chain(person, p.record.own_marriage(), &chain);
      r != LinkResult::kDone) {
    return r;
  }
  // The limit is tested before anything is put, so a refusal here stages no change.
  if (static_cast<int>(chain.size()) >= kMaxMarriages) {
    msg_wait(
        str_printf("An individual may have %u marriages.", static_cast<unsigned>(kMaxMarriages)));
    return LinkResult::kRefused;
  }
  // A parent of a family with children must not be one of its descendants.
  if (m.record.youngest_child() != kNoRecord) {
    bool failed = false;
    // The search starts at the person's own parents and looks for this family, passing kNoRecord
    // as the person so that just the family can match.
    if (up_reaches(changes, {p.record.parents_marriage()}, kNoRecord, family, &failed)) {
      msg_wait(kAncestorText);
      return LinkResult::kRefused;
    }
    if (failed) return LinkResult::kFailed;
  }
  const RecordNumber last = chain.empty() ? kNoRecord : chain.back();
  if (role == Spouse::kHusband) {
    m.record.set_husband(person);
  } else {
    m.record.set_wife(person);
  }
  changes.put(m);
  if (last == kNoRecord) {
    p.record.set_own_marriage(family);
    changes.put(p);
  } else {
    MarriageBuffer end;
    // Two spouses may share the same last marriage. Reading it through `changes` lets the second
    // call add its next link to the record the first one staged, not overwrite that.
    if (!changes.read(last, &end)) return LinkResult::kFailed;
    set_next_for(end.record, person, family);
    changes.put(end);
  }
  return LinkResult::kDone;
}

// Takes the family out of the person's chain by putting `next` where the family stood. With
// marriages 2, 5, 8, removing 5 with next 8 makes 2 point at 8. The family's own record is not
// changed.
LinkResult spouse_unlink(LinkChanges& changes, RecordNumber person, RecordNumber family,
                         RecordNumber next) {
  IndividualBuffer p;
  if (!changes.read(person, &p)) return LinkResult::kFailed;
  const char sex = p.record.sex();
  if (static_cast<unsigned char>(sex) < '!') {
    msg_wait(kBlankParentSexText);
    return LinkResult::kRefused;
  }
  if (p.record.own_marriage() == kNoRecord) {
    msg_wait(sex == 'F'   ? "Error on wife's marriage."
             : sex == 'M' ? "Error on husband's marriages."
                          : kMarriageChainError);
    return LinkResult::kRefused;
  }
  if (p.record.own_marriage() == family) {
    p.record.set_own_marriage(next);
    changes.put(p);
    return LinkResult::kDone;
  }
  std::vector<RecordNumber> chain;
  if (LinkResult walked = marriage_chain(person, p.record.own_marriage(), &chain);
      walked != LinkResult::kDone) {
    return walked;
  }
  auto at = std::find(chain.begin(), chain.end(), family);
  if (at == chain.end()) {
    if (chain.empty()) {
      chain_error(kMarriageChainError, "RIN", rin_of(person));
    } else {
      chain_error(kMarriageChainError, "MRIN", mrin_of(chain.back()));
    }
    return LinkResult::kRefused;
  }
  MarriageBuffer before;
  // The family is not the first marriage, since that case returned above, so a match has a
  // predecessor and at - 1 stays inside the chain.
  if (!changes.read(*(at - 1), &before)) return LinkResult::kFailed;
  set_next_for(before.record, person, next);
  changes.put(before);
  return LinkResult::kDone;
}

// ---- Whole families and people ----

LinkResult family_undo(LinkChanges& changes, const FamilyEntry& entry) {
  // The listed children were linked to this family one after another, so clearing both links of
  // each one takes the whole chain apart without a walk.
  for (RecordNumber child : entry.children) {
    IndividualBuffer c;
    if (!changes.read(child, &c)) return LinkResult::kFailed;
    c.record.set_older_sibling(kNoRecord);
    c.record.set_parents_marriage(kNoRecord);
    changes.put(c);
  }
  // The family is the newest marriage of each spouse: the chain ends with it again.
  for (RecordNumber spouse : {entry.husband, entry.wife}) {
    if (spouse == kNoRecord) continue;
    LinkResult r = spouse_unlink(changes, spouse, entry.family, kNoRecord);
    if (r != LinkResult::kDone) return r;
  }
  changes.release_marriage(entry.family);
  return LinkResult::kDone;
}

LinkResult family_delete(LinkChanges& changes, RecordNumber family) {
  MarriageBuffer m;
  if (!changes.read(family, &m)) return LinkResult::kFailed;
  const MarriageRecord shown = m.record;
  if (shown.husband() != kNoRecord) {
    LinkResult r = spouse_unlink(changes, shown.husband(), family, shown.husband_next_marriage());
    // Just a failure stops the delete. After a refusal, whose message has been shown, that spouse
    // is passed over and the rest of the family is still detached.
    if (r == LinkResult::kFailed) return r;
  }
  if (shown.wife() != kNoRecord) {
    LinkResult r = spouse_unlink(changes, shown.wife(), family, shown.wife_next_marriage());
    if (r == LinkResult::kFailed) return r;
  }
  std::vector<RecordNumber> children;
  {
    const WalkEnd end = walk_children(shown.youngest_child(), [&](const IndividualBuffer& c) {
      children.push_back(c.number);
      return true;
    });
    if (walk_broke(end)) return failed_walk(end);
  }
  // The numbers were gathered first, so clearing the older-sibling links here cannot cut the walk
  // short.
  for (RecordNumber n : children) {
    IndividualBuffer child;
    if (!changes.read(n, &child)) return LinkResult::kFailed;
    // A child of another family met on the chain keeps its own family.
    if (child.record.parents_marriage() == family) child.record.set_parents_marriage(kNoRecord);
    child.record.set_older_sibling(kNoRecord);
    changes.put(child);
  }
  changes.release_marriage(family);
  return LinkResult::kDone;
}

LinkResult individual_delete(LinkChanges& changes, RecordNumber person) {
  IndividualBuffer x;
  if (!changes.read(person, &x)) return LinkResult::kFailed;
  const RecordNumber parents = x.record.parents_marriage();
  if (parents != kNoRecord) {
    MarriageBuffer p;
    if (!changes.read(parents, &p)) return LinkResult::kFailed;
    if (p.record.youngest_child() == kNoRecord) {
      msg_wait("Parent's marriage is not linked to child being deleted.");
    } else {
      // With report_missing false, a person absent from the parents' chain does not block the
      // deletion, and a parents' marriage left empty is released.
      LinkResult r = child_unlink(changes, parents, person, false, EmptyFamily::kRelease);
      if (r == LinkResult::kFailed) return r;
    }
  }
  // Every marriage of the chain loses this person, whatever the sex byte says: the side is the
  // one that names the record.
  std::vector<RecordNumber> chain;
  if (LinkResult r = marriage_chain(person, x.record.own_marriage(), &chain);
      r == LinkResult::kFailed) {
    return r;
  }
  for (RecordNumber n : chain) {
    MarriageBuffer m;
    if (!changes.read(n, &m)) return LinkResult::kFailed;
    if (marriage_side(m.record, person) == MarriageSide::kHusband) {
      m.record.set_husband(kNoRecord);
      // The person's next link goes along with the name. The other spouse's next link is a
      // separate field and still carries that spouse's chain onward.
      m.record.set_husband_next_marriage(kNoRecord);
    } else {
      m.record.set_wife(kNoRecord);
      m.record.set_wife_next_marriage(kNoRecord);
    }
    if (family_is_empty(m.record)) {
      changes.release_marriage(n);
    } else {
      changes.put(m);
    }
  }
  // child_unlink may have staged this person with cleared links; the release makes commit skip
  // that write and delete the record.
  changes.release_individual(person);
  return LinkResult::kDone;
}

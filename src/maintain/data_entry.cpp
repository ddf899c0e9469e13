#include "maintain/data_entry.h"

#include <array>
#include <string>
#include <string_view>

#include "base/format.h"
#include "console/menu.h"
#include "console/screen.h"
#include "maintain/family_links.h"
#include "maintain/identify.h"
#include "maintain/identify_family.h"
#include "maintain/record_screens.h"
#include "platform/file.h"
#include "store/data_set.h"
#include "store/record_file.h"
#include "store/records.h"

namespace {

constexpr const char* kNoDataText = "This disk does not contain Kinvault data.";
constexpr const char* kMenuTitle = "ADD FAMILY";
constexpr const char* kAbandonText = "Return to Data Entry Menu--DO NOT STORE FAMILY";
constexpr int kSpouseTopic = 6;
constexpr int kChildTopic = 5;

// What an identification menu entry asked for.
enum class Identified {
  kDone,     // the role is settled (filled, or left unknown)
  kAbandon,  // the user wants the family dropped
};

// The numbered menu of one role: four role entries and the way out.
class IdentifyMenu {
 public:
  IdentifyMenu(std::string_view role, std::string_view pronoun, std::string_view fourth) {
    texts_[0] = str_printf("%s not yet in file, add %s", std::string(role), std::string(pronoun));
    texts_[1] = str_printf("%s in file--Know RIN", std::string(role));
    texts_[2] = str_printf("%s in file--Do not Know RIN", std::string(role));
    texts_[3] = std::string(fourth);
    texts_[4] = kAbandonText;
    for (std::size_t i = 0; i < texts_.size(); ++i) entries_[i].title = texts_[i].c_str();
  }

  int run(const std::string& subtitle, int topic) {
    data_close_all();
    return menu_run(entries_.data(), kMenuTitle, subtitle.c_str(), topic);
  }

 private:
  std::array<std::string, 5> texts_;
  std::array<MenuEntry, 6> entries_{};
};

std::uint64_t data_disk_free() {
  std::uint64_t bytes = 0;
  // When the free space cannot be learned the disk is not refused: writing will tell.
  if (file_free_space(u_data_dir(), &bytes) != 0) return kEntryRoomBytes + 1;
  return bytes;
}

// Whether the data file has a deleted record to reuse.
bool has_free_record(EntryKind kind) {
  const bool open = kind == EntryKind::kIndividual ? indiv_open(true) : marr_open(true);
  if (!open) return false;
  const RecordFile* f =
      ufile_slot(kind == EntryKind::kIndividual ? data_files.indiv : data_files.marr);
  return f != nullptr && f->free_head != 0;
}

// The person now in the individual work buffer becomes the family's husband or wife.
void take_spouse(Spouse role, FamilyEntry* entry) {
  const RecordNumber n = individual_work.number;
  if (role == Spouse::kHusband) {
    entry->husband = n;
    marriage_work.record.set_husband(n);
    husband_head = name_head_of(individual_work);
  } else {
    entry->wife = n;
    marriage_work.record.set_wife(n);
    wife_head = name_head_of(individual_work);
  }
}

void leave_spouse_unfilled(Spouse role, FamilyEntry* entry) {
  if (role == Spouse::kHusband) {
    entry->husband = kNoRecord;
    marriage_work.record.set_husband(kNoRecord);
    husband_head = NameHead{};
  } else {
    entry->wife = kNoRecord;
    marriage_work.record.set_wife(kNoRecord);
    wife_head = NameHead{};
  }
}

// A person who is married already: the marriages are listed and the user decides. False when
// the person is not taken (the user declined, the list could not be read, or the person has the
// most marriages anyone may have).
bool take_married_person() {
  const IndividualBuffer person = individual_work;
  attr_normal();
  scr_clear();
  marriage_list_heading(person, true);
  const int count = list_marriages(person.record.own_marriage(), person.number);
  if (count == 0 || count >= kMaxMarriages) return false;
  if (!ask_yes_no("Would you still like to add this person to the family?")) return false;
  individual_work = person;
  return true;
}

Identified identify_spouse(Spouse role, FamilyEntry* entry) {
  const bool husband = role == Spouse::kHusband;
  const char sex = husband ? 'M' : 'F';
  const std::string corner = husband ? "(Husband)" : "(Wife)";
  const std::string word = husband ? "Husband" : "Wife";
  IdentifyMenu menu(word, husband ? "him" : "her", word + " not known");
  const std::string subtitle = husband ? "IDENTIFY HUSBAND" : "IDENTIFY WIFE";
  leave_spouse_unfilled(role, entry);
  for (;;) {
    const int choice = menu.run(subtitle, kSpouseTopic);
    if (choice == 4) return Identified::kDone;
    if (choice == 5) return Identified::kAbandon;
    if (choice == 1) {
      if (edit_individual_screen(kScreenNew, sex, corner) == kNoRecord) continue;
      take_spouse(role, entry);
      return Identified::kDone;
    }
    const IdentifyRoutine identify = choice == 2 ? &identify_by_rin : &search_individual;
    if (identify(sex, corner) == kNoRecord) continue;
    if (individual_work.record.own_marriage() == kNoRecord || take_married_person()) {
      take_spouse(role, entry);
      return Identified::kDone;
    }
    leave_spouse_unfilled(role, entry);
  }
}

// Chains the child at the young end of the family and remembers it. False after the record
// store's report; the family is then as it was.
bool add_child_link(RecordNumber child, FamilyEntry* entry) {
  LinkChanges changes;
  const bool linked =
      child_link_youngest(changes, entry->family, child) == LinkResult::kDone && changes.commit();
  data_close_all();
  if (linked) entry->children.push_back(child);
  return linked;
}

// The family as stored, and a wait.
void show_stored_family(int topic, std::string_view text) {
  current_mrin = marriage_work.number;
  (void)show_family();
  help_topic = topic;
  msg_wait(text);
}

void family_undo_all(const FamilyEntry& entry) {
  LinkChanges changes;
  if (family_undo(changes, entry) == LinkResult::kDone) (void)changes.commit();
  data_close_all();
}

// The children, one by one in birth order, until the user stores or drops the family.
void enter_children(FamilyEntry* entry) {
  IdentifyMenu menu("Child", "child", "No more children--STORE RECORD");
  int n = 1;
  while (n <= kMaxChildren) {
    const std::string subtitle = str_printf("IDENTIFY CHILD #%d ", n);
    const std::string corner = str_printf("(Child #%d)", n);
    const int choice = menu.run(subtitle, kChildTopic);
    if (choice == 4) {
      if (entry->husband != kNoRecord || entry->wife != kNoRecord || !entry->children.empty()) {
        show_stored_family(92, "");
      } else {
        (void)marr_delete(entry->family);
        current_mrin = kNoRecord;
        msg_wait("Cannot write family without individuals.");
      }
      return;
    }
    if (choice == 5) {
      scr_beep();
      if (ask_yes_no("Family will not be added.  Do you still want to return?")) {
        family_undo_all(*entry);
        return;
      }
      continue;
    }
    RecordNumber child = kNoRecord;
    if (choice == 1) {
      child = edit_individual_screen(kScreenNew, 0, corner);
    } else {
      const IdentifyRoutine identify = choice == 2 ? &identify_by_rin : &search_individual;
      child = identify(0, corner);
      if (child != kNoRecord && individual_work.record.parents_marriage() != kNoRecord) {
        msg_wait("Individual already has parents.");
        child = kNoRecord;
      } else if (child != kNoRecord && (child == entry->husband || child == entry->wife)) {
        msg_wait("Individual has already been entered in this family.");
        child = kNoRecord;
      }
    }
    if (child == kNoRecord || !add_child_link(child, entry)) continue;
    ++n;
  }
  show_stored_family(93, "The maximum number of children has been reached.");
}

}  // namespace

// ---- Room on the data disk ----

bool entry_has_room(EntryKind kind, std::uint64_t free_bytes, bool free_record) {
  if (free_record) return true;
  return kind == EntryKind::kIndividual ? free_bytes > kEntryRoomBytes
                                        : free_bytes >= kEntryRoomBytes;
}

bool entry_room_check(EntryKind kind) {
  data_close_all();
  // Nothing can be added to a data set that cannot be written.
  if (data_set_read_only()) {
    data_set_refuse_change();
    return false;
  }
  const std::uint64_t free_bytes = data_disk_free();
  const bool room = entry_has_room(kind, free_bytes, false) ||
                    entry_has_room(kind, free_bytes, has_free_record(kind));
  data_close_all();
  if (!room) {
    msg_wait(kind == EntryKind::kIndividual
                 ? "\aThere is not enough room on your data disk to add an individual."
                 : "\aThere is not enough room on your data disk to add a family.");
  }
  return room;
}

// ---- Menu operations ----

void add_individual() {
  if (!entry_room_check(EntryKind::kIndividual)) return;
  (void)edit_individual_screen(kScreenNew, 0, "");
  data_close_all();
}

void add_family() {
  if (!entry_room_check(EntryKind::kFamily)) return;
  if (!indiv_open(true)) {
    data_close_all();
    msg_wait(kNoDataText);
    return;
  }
  current_mrin = marr_alloc();
  if (current_mrin == kNoRecord) {
    data_close_all();
    return;
  }
  // Every way out before the family is stored gives the record back to marr2.dat.
  RecordReservation reserved(RecordReservation::Kind::kMarriage, current_mrin);
  marriage_work = MarriageBuffer{};
  marriage_work.number = current_mrin;
  husband_head = NameHead{};
  wife_head = NameHead{};
  FamilyEntry entry{.family = current_mrin};

  if (identify_spouse(Spouse::kHusband, &entry) == Identified::kAbandon) return;
  data_close_all();
  if (identify_spouse(Spouse::kWife, &entry) == Identified::kAbandon) return;
  // The screens in between used the number; the family's is the one reserved.
  current_mrin = entry.family;
  if (edit_marriage_screen(kScreenNew) == 0) {
    // A quit gave the record back already.
    reserved.keep();
    data_close_all();
    return;
  }

  // The marriage and both spouses' links are written as one.
  marriage_work.number = entry.family;
  marriage_work.record.set_husband(kNoRecord);
  marriage_work.record.set_wife(kNoRecord);
  marriage_work.record.set_youngest_child(kNoRecord);
  marriage_work.record.set_husband_next_marriage(kNoRecord);
  marriage_work.record.set_wife_next_marriage(kNoRecord);
  LinkChanges changes;
  changes.put(marriage_work);
  LinkResult linked = LinkResult::kDone;
  if (entry.husband != kNoRecord) {
    linked = spouse_link(changes, entry.family, entry.husband, Spouse::kHusband);
  }
  if (linked == LinkResult::kDone && entry.wife != kNoRecord) {
    linked = spouse_link(changes, entry.family, entry.wife, Spouse::kWife);
  }
  if (linked != LinkResult::kDone || !changes.commit()) {
    data_close_all();
    return;
  }
  reserved.keep();
  marriage_work.record.set_husband(entry.husband);
  marriage_work.record.set_wife(entry.wife);
  data_close_all();
  enter_children(&entry);
  data_close_all();
}

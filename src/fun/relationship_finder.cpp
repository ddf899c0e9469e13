#include "fun/relationship_finder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "base/format.h"
#include "base/keys.h"
#include "console/menu.h"
#include "console/screen.h"
#include "maintain/family_walk.h"
#include "maintain/identify.h"
#include "store/name_dictionary.h"

namespace {

// ---- Words ----

// The words by [j][i]: j generations from the second person up to the shared ancestor, i from
// the first; nullptr where the table has no word.
using WordTable = std::array<std::array<const char*, 4>, 4>;

constexpr WordTable kMaleWords = {{
    {"self", "son", "grandson", nullptr},
    {"father", "brother", "nephew", "grandnephew"},
    {"grandfather", "uncle", nullptr, nullptr},
    {nullptr, "granduncle", nullptr, nullptr},
}};

constexpr WordTable kFemaleWords = {{
    {"self", "daughter", "granddaughter", nullptr},
    {"mother", "sister", "neice", "grandneice"},
    {"grandmother", "aunt", nullptr, nullptr},
    {nullptr, "grandaunt", nullptr, nullptr},
}};

// ---- The screens ----

constexpr int kNameWidth = 52;
constexpr int kWordWidth = 50;

struct Pair {
  IndividualBuffer first;
  IndividualBuffer second;
};

void draw_name(int row, int col, const IndividualBuffer& person) {
  scr_goto(row, col);
  scr_putn(person_name(person, kNameWidth), kNameWidth);
}

// "is the same person as", "is not related to": the two names around the text, and a wait.
void show_statement(const Pair& pair, std::string_view text) {
  attr_normal();
  scr_clear();
  draw_name(7, 23, pair.first);
  scr_goto(9, 23);
  scr_puts(text);
  draw_name(11, 23, pair.second);
  msg_wait("");
}

// One relationship; true to go on to the next (FIND NEXT RELATIONSHIP), false to quit.
bool show_relationship(const Pair& pair, std::string_view word) {
  attr_normal();
  scr_clear();
  draw_name(7, 23, pair.first);
  scr_goto(9, 23);
  scr_puts("is the");
  scr_goto(9, 30);
  scr_putn(word, kWordWidth);
  scr_goto(11, 23);
  scr_puts("of");
  draw_name(11, 26, pair.second);
  fkey_line(23, "FIND NEXT RELATIONSHIP", "QUIT");
  for (;;) {
    const KeyCode key = kbd_getkey();
    if (key == KEY_SAVE) return true;
    if (key == KEY_QUIT) return false;
  }
}

// The marriages between the two: "husband" or "wife" for each. False when the user quit.
bool show_marriages(const Pair& pair) {
  const RecordNumber first = pair.first.number;
  const RecordNumber own = pair.first.record.own_marriage();
  if (own == kNoRecord) return true;
  bool go_on = true;
  (void)walk_marriages(first, own, [&](const MarriageBuffer& m) {
    const MarriageSide side = marriage_side(m.record, first);
    if (side == MarriageSide::kHusband && m.record.wife() == pair.second.number) {
      go_on = show_relationship(pair, "husband");
    } else if (side == MarriageSide::kWife && m.record.husband() == pair.second.number) {
      go_on = show_relationship(pair, "wife");
    }
    return go_on;
  });
  return go_on;
}

// The generation of each entry of a list (the number of zeros before it).
std::vector<int> generations_of(std::span<const RecordNumber> list) {
  std::vector<int> out(list.size());
  int g = 0;
  for (std::size_t k = 0; k < list.size(); ++k) {
    out[k] = g;
    if (list[k] == kNoRecord) ++g;
  }
  return out;
}

// Every pair of positions holding the same ancestor, in the order of the first list and, for
// each of its entries, of the second. False when the user quit.
bool show_blood_relationships(const Pair& pair, std::span<const RecordNumber> first,
                              std::span<const RecordNumber> second) {
  // The second list's entries sorted by record number, in list order within a number, so each
  // entry of the first list finds its matches without walking the whole second list.
  std::vector<std::pair<RecordNumber, std::uint16_t>> index;
  index.reserve(second.size());
  for (std::size_t k = 0; k < second.size(); ++k) {
    if (second[k] != kNoRecord) index.emplace_back(second[k], static_cast<std::uint16_t>(k));
  }
  std::sort(index.begin(), index.end());
  const std::vector<int> j_of = generations_of(second);
  const char sex = pair.first.record.sex();
  int i = 0;
  for (RecordNumber a : first) {
    if (a == kNoRecord) {
      ++i;
      continue;
    }
    auto at =
        std::lower_bound(index.begin(), index.end(), std::pair<RecordNumber, std::uint16_t>(a, 0));
    for (; at != index.end() && at->first == a; ++at) {
      if (!show_relationship(pair, relation_text(i, j_of[at->second], sex))) return false;
    }
  }
  return true;
}

void search_banner() {
  attr_normal();
  scr_clear();
  scr_goto(8, 26);
  scr_repeat('-', 26);
  scr_goto(9, 26);
  scr_puts("SEARCHING FOR RELATIONSHIP");
  scr_goto(10, 26);
  scr_repeat('-', 26);
}

void relationship_of(const Pair& pair, std::span<RecordNumber> block) {
  help_topic = 71;
  attr_normal();
  scr_clear();
  if (pair.first.number == pair.second.number) {
    show_statement(pair, "is the same person as");
    return;
  }
  if (!show_marriages(pair)) return;
  search_banner();
  std::span<RecordNumber> first = block.first(kAncestorListSize);
  std::span<RecordNumber> second = block.subspan(kAncestorListSize, kAncestorListSize);
  first = first.first(ancestor_list(pair.first.number, first));
  second = second.first(ancestor_list(pair.second.number, second));
  if (!show_blood_relationships(pair, first, second)) return;
  show_statement(pair, "is not related to");
}

}  // namespace

// ---- Interfaces ----

std::string ordinal(int n) {
  const char* suffix = "th";
  const int last = n % 10;
  if (n % 100 < 11 || n % 100 > 13) {
    if (last == 1) suffix = "st";
    if (last == 2) suffix = "nd";
    if (last == 3) suffix = "rd";
  }
  return str_printf("%d%s", n, suffix);
}

std::string relation_text(int i, int j, char sex) {
  const bool female = sex == 'F';
  if ((j == 0 && i < 3) || (j == 1 && i < 4) || (i == 0 && j < 3) || (i == 1 && j < 4)) {
    const char* word =
        (female ? kFemaleWords
                : kMaleWords)[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)];
    return word != nullptr ? word : "";
  }
  if (j == 0) return ordinal(i - 2) + (female ? " great granddaughter" : " great grandson");
  if (j == 1) return ordinal(i - 3) + (female ? " great grandneice" : " great grandnephew");
  if (i == 0) return ordinal(j - 2) + (female ? " great grandmother" : " great grandfather");
  if (i == 1) return ordinal(j - 3) + (female ? " great grandaunt" : " great granduncle");
  if (i == j) return ordinal(i - 1) + " cousin";
  return str_printf("%s cousin %d generation(s) removed", ordinal(std::min(i, j) - 1),
                    i > j ? i - j : j - i);
}

std::size_t ancestor_list(RecordNumber individual, std::span<RecordNumber> list) {
  const std::size_t end = list.size();
  // The position of the child each entry is a parent of, so the line from an entry down to the
  // person can be walked (kNoChild for the person itself).
  constexpr std::uint16_t kNoChild = 0xFFFF;
  std::vector<std::uint16_t> child_of(end, kNoChild);
  auto on_line = [&](std::size_t from, RecordNumber n) {
    for (std::size_t k = from; k != kNoChild; k = child_of[k]) {
      if (list[k] == n) return true;
    }
    return false;
  };
  list[0] = individual;
  std::size_t w = 1;
  std::size_t s = 0;
  for (;;) {
    list[w] = kNoRecord;
    if (w + 1 >= end || s >= w) return w + 1;
    ++w;
    const std::size_t g = w;
    for (; w < end && s < g; ++s) {
      if (list[s] == kNoRecord) continue;
      IndividualBuffer person;
      if (!indiv_read(person, list[s]) || person.record.parents_marriage() == kNoRecord) continue;
      MarriageBuffer parents;
      if (!marr_read(parents, person.record.parents_marriage())) continue;
      for (RecordNumber parent : {parents.record.husband(), parents.record.wife()}) {
        if (parent == kNoRecord || w >= end || on_line(s, parent)) continue;
        list[w] = parent;
        child_of[w] = static_cast<std::uint16_t>(s);
        ++w;
      }
    }
    // The list is full: it ends with this generation cut short, without closing zeros.
    if (w >= end) return end;
  }
}

void find_relationship() {
  std::unique_ptr<RecordNumber[]> memory(new (std::nothrow) RecordNumber[2 * kAncestorListSize]);
  if (memory == nullptr) {
    msg_wait("Not enough memory to determine relationships.");
    return;
  }
  const std::span<RecordNumber> block(memory.get(), 2 * kAncestorListSize);
  Pair pair;
  const RecordNumber first =
      identify_choice("FIND A RELATIONSHIP", "FIRST INDIVIDUAL", 71, "(First)  ");
  if (first == kNoRecord) return;
  const RecordNumber second =
      identify_choice("FIND A RELATIONSHIP", "SECOND INDIVIDUAL", 71, "(Second) ");
  if (second != kNoRecord && indiv_read(pair.first, first) && indiv_read(pair.second, second)) {
    relationship_of(pair, block);
  }
  data_close_all();
}

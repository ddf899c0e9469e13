#include "store/alpha_index.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "store/data_set.h"
#include "store/name_dictionary.h"
#include "store/record_file.h"
#include "store/sort_engine.h"

namespace {

namespace al = alpha_layout;

int g_slot = kNoSlot;
// On a read-only data set the index lives in memory only, built as a rebuild builds the file;
// g_in_memory then stands for the open file.
bool g_in_memory = false;
std::vector<std::uint8_t> g_memory;
std::uint32_t g_count = 0;
std::array<std::uint32_t, kAlphaLetters> g_letters{};

int letter_of(std::uint8_t c) {
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= 'A' && c <= 'Z') return c - 'A';
  return -1;
}

// The records of the open index (entries and letter table).
std::uint32_t record_count() {
  if (g_in_memory) return static_cast<std::uint32_t>(g_memory.size() / al::kSize);
  const std::uint32_t end = ubeof(g_slot);
  return end > 0 ? end - 1 : 0;
}

bool read_record(AlphaEntry& record, std::uint32_t n) {
  if (g_in_memory) {
    if (n < 1 || n > record_count()) return false;
    std::copy_n(g_memory.begin() + static_cast<std::ptrdiff_t>((n - 1) * al::kSize), al::kSize,
                record.begin());
    return true;
  }
  return ubread(g_slot, record, static_cast<RecordNumber>(std::min<std::uint32_t>(n, 65535)));
}

// N and the letter table of the open index. An index too short for its letter table, or with a
// letter beyond its entries, is taken as empty.
void load_table() {
  g_count = 0;
  g_letters = {};
  const std::uint32_t records = record_count();
  if (records <= static_cast<std::uint32_t>(kAlphaLetters)) return;
  const std::uint32_t n = records - kAlphaLetters;
  std::array<std::uint32_t, kAlphaLetters> letters{};
  AlphaEntry record{};
  for (int k = 0; k < kAlphaLetters; ++k) {
    if (!read_record(record, n + 1 + static_cast<std::uint32_t>(k))) return;
    letters[static_cast<std::size_t>(k)] = get_u16le(record, 0);
    if (letters[static_cast<std::size_t>(k)] > n) return;
  }
  g_count = n;
  g_letters = letters;
}

// Makes alpha.dat an empty index (the state that asks for a rebuild) and leaves it open.
bool make_empty() {
  alpha_close();
  g_slot = ucreat(kAlphaFileName, UF_RDWR | UF_HEADER, static_cast<int>(al::kSize));
  return g_slot != kNoSlot;
}

// The texts of name2.dat as the rebuild needs them, each read once. The table is made whole at
// the start, so the texts handed out stay where they are.
class NameTexts {
 public:
  NameTexts() : texts_(std::size_t{65536}), loaded_(std::size_t{65536}, false) {}

  const std::string& text(std::uint16_t n) {
    if (!loaded_[n]) {
      texts_[n] = name_text(n);
      loaded_[n] = true;
    }
    return texts_[n];
  }

 private:
  std::vector<std::string> texts_;
  std::vector<bool> loaded_;
};

// The sort key of an individual: the list name (surname, ',' and the given names and title),
// as field kind 22 shows it without a RIN or ID suffix. Capital surnames are left out: the
// comparison does not see letter case.
void sort_key(const IndividualRecord& r, NameTexts& names, std::uint8_t* dest) {
  const std::array<NamePart, 5> table = {{{names.text(r.surname()), ','},
                                          {names.text(r.given1()), ' '},
                                          {names.text(r.given2()), ' '},
                                          {names.text(r.given3()), ' '},
                                          {names.text(r.title()), 0}}};
  constexpr std::array<std::uint8_t, 5> kListNamePriority = {1, 2, 3, 4, 5};
  const std::string key =
      name_format(static_cast<int>(al::kSortNameWidth), kListNamePriority, table, "");
  std::span<std::uint8_t> out(dest, al::kSortSize);
  put_text(out, al::kSortName, al::kSortNameWidth, key);
}

}  // namespace

// ---- The file ----

bool alpha_open(bool quiet) {
  if (g_slot != kNoSlot || g_in_memory) return true;
  if (data_set_read_only()) {
    // Nothing is written to a read-only set: an index there is read, and a missing or damaged
    // one is built in memory by the next rebuild.
    g_slot = uopen(kAlphaFileName, UF_READ | UF_HEADER | UF_QUIET, static_cast<int>(al::kSize));
    if (g_slot == kNoSlot) {
      g_in_memory = true;
      g_memory.clear();
    }
    load_table();
    return true;
  }
  g_slot = uopen(kAlphaFileName, UF_RDWR | UF_HEADER | (quiet ? UF_QUIET : 0),
                 static_cast<int>(al::kSize));
  // The index holds nothing that indiv2.dat and name2.dat do not: a missing or unreadable one is
  // made again, empty, for the next rebuild.
  if (g_slot == kNoSlot) return make_empty();
  load_table();
  return true;
}

void alpha_close() {
  if (g_slot != kNoSlot) uclose(g_slot);
  g_slot = kNoSlot;
  g_in_memory = false;
  g_memory.clear();
  g_count = 0;
  g_letters = {};
}

std::uint32_t alpha_count() { return g_count; }

std::uint32_t alpha_letter(int k) {
  return k >= 0 && k < kAlphaLetters ? g_letters[static_cast<std::size_t>(k)] : 0;
}

bool alpha_read(AlphaEntry& entry, std::uint32_t i) {
  if (!alpha_open(true)) return false;
  return read_record(entry, i);
}

bool alpha_write(const AlphaEntry& entry, std::uint32_t i) {
  if (!alpha_open(true)) return false;
  if (g_in_memory) {
    if (i < 1 || i > record_count() + 1) return false;
    if (i == record_count() + 1) g_memory.resize(g_memory.size() + al::kSize);
    std::copy(entry.begin(), entry.end(),
              g_memory.begin() + static_cast<std::ptrdiff_t>((i - 1) * al::kSize));
    return true;
  }
  return ubwrite(g_slot, entry, static_cast<RecordNumber>(std::min<std::uint32_t>(i, 65535)));
}

std::uint32_t alpha_find(RecordNumber person) {
  AlphaEntry entry{};
  for (std::uint32_t i = 1; i <= g_count; ++i) {
    if (!alpha_read(entry, i)) return 0;
    if (alpha_entry_person(entry) == person) return i;
  }
  return 0;
}

// ---- Rebuilding ----

bool alpha_needs_rebuild(bool when_older) {
  // A data set that cannot be written uses its index as it is.
  if (data_set_read_only()) return false;
  if (g_count == 0) return true;
  if (!when_older || g_in_memory) return false;
  const RecordFile* alpha = ufile_slot(g_slot);
  const RecordFile* indiv = ufile_slot(data_files.indiv);
  std::int64_t alpha_ns = 0;
  std::int64_t indiv_ns = 0;
  if (alpha == nullptr || indiv == nullptr || file_modified_ns(alpha->file, &alpha_ns) != 0 ||
      file_modified_ns(indiv->file, &indiv_ns) != 0) {
    return true;
  }
  return alpha_ns < indiv_ns;
}

bool alpha_rebuild(std::string_view scratch_dir, bool quiet) {
  ScopedDeletedCheckOff unchecked;
  alpha_close();
  const bool in_memory = data_set_read_only();
  if (!in_memory) {
    (void)uunlink(kAlphaFileName);
    if (!make_empty()) return false;
  }
  const std::uint32_t end = ubeof(data_files.indiv);
  const std::uint32_t people = end > 0 ? end - 1 : 0;

  // The five name numbers of each individual read, by record number, for the output side.
  std::vector<std::array<std::uint8_t, al::kSize - al::kNames>> names(std::size_t{people} + 1);
  std::vector<bool> live(std::size_t{people} + 1, false);
  NameTexts texts;
  const SortInput input = [&](std::uint8_t* dest, std::uint32_t index) {
    IndividualBuffer person;
    const auto n = static_cast<RecordNumber>(index);
    if (!indiv_read(person, n) || person.record.deleted()) return false;
    sort_key(person.record, texts, dest);
    put_u16le(std::span<std::uint8_t>(dest, al::kSortSize), al::kSortRecordNumber, n);
    std::copy_n(person.record.bytes().begin(), names[index].size(), names[index].begin());
    live[index] = true;
    return true;
  };

  // The entries in name order and the letter table; written as a whole once the sort is done.
  std::vector<std::uint8_t> image;
  image.reserve((std::size_t{people} + kAlphaLetters) * al::kSize);
  std::array<std::uint32_t, kAlphaLetters> letters{};
  std::uint32_t count = 0;
  const SortOutput output = [&](const std::uint8_t* record) {
    const RecordNumber n =
        get_u16le(std::span<const std::uint8_t>(record, al::kSortSize), al::kSortRecordNumber);
    if (n == kNoRecord || n > people || !live[n]) return true;
    ++count;
    const int k = letter_of(record[al::kSortName]);
    if (k >= 0 && letters[static_cast<std::size_t>(k)] == 0) {
      letters[static_cast<std::size_t>(k)] = count;
    }
    append_u16le(image, n);
    image.insert(image.end(), names[n].begin(), names[n].end());
    return true;
  };
  const bool sorted = sort_run(input, output, &sort_compare_nocase, people,
                               static_cast<int>(al::kSortSize), scratch_dir, quiet);
  // Nothing has been written yet: alpha.dat is still the empty index made above.
  if (!sorted) return false;
  if (count > kAlphaMaxEntries) {
    ufile_message("\aToo many individuals for the alphabetic index.");
    return false;
  }
  for (std::uint32_t first : letters) {
    AlphaEntry letter{};
    put_u16le(letter, 0, static_cast<std::uint16_t>(first));
    image.insert(image.end(), letter.begin(), letter.end());
  }
  if (in_memory) {
    g_in_memory = true;
    g_memory = std::move(image);
  } else if (!ubwrite_many(g_slot, image, 1)) {
    (void)make_empty();
    return false;
  }
  load_table();
  return true;
}

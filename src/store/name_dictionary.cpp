#include "store/name_dictionary.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>
#include <vector>

#include "base/bytes.h"
#include "base/config_block.h"
#include "base/format.h"
#include "store/journal.h"

bool name_error = false;

namespace {

NameBuffer g_current;
std::array<NameSlot, kNameSlots> g_slots;
bool g_slots_on = false;

// The records of name2.dat already read, by record number, so that a list or a search reads
// each text once. They hold while name2.dat stays open and unchanged: every opening of the file
// drops them, and so does any change of the file (the change stamp its handle's blocks are
// judged by: every write, the journal putting it back, a program run from here).
struct NameRecordCache {
  std::uint64_t stamp = 0;
  std::vector<NameBuffer::Bytes> records;  // index: record number
  // The length of each record's text; kNotHeld for a record not read.
  std::vector<std::uint8_t> text_length;
  static constexpr std::uint8_t kNotHeld = 0xFF;
  bool holds(RecordNumber n) const { return n < text_length.size() && text_length[n] != kNotHeld; }
  // Each text with its letters in capitals (a surname shown in capitals).
  std::vector<std::array<char, name_layout::kTextWidth>> capitals;
  std::string_view text(RecordNumber n) const {
    return std::string_view(reinterpret_cast<const char*>(records[n].data() + name_layout::kText),
                            text_length[n]);
  }
  std::string_view capital_text(RecordNumber n) const {
    return std::string_view(capitals[n].data(), text_length[n]);
  }
};
NameRecordCache g_cache;

void cache_drop() { g_cache = NameRecordCache{}; }

// The cache for the open name2.dat, dropped first when the file changed since it was filled;
// nullptr when the file is not open.
NameRecordCache* cache_of_open_file() {
  const RecordFile* file = ufile_slot(data_files.name);
  if (file == nullptr) return nullptr;
  const std::uint64_t stamp = file_change_stamp(file->file);
  if (stamp != g_cache.stamp) {
    cache_drop();
    g_cache.stamp = stamp;
  }
  return &g_cache;
}

char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string_view cut_text(std::string_view text) { return text.substr(0, kNameTextMax); }

}  // namespace

void name_damaged(RecordNumber at, std::string_view operation) {
  name_error = true;
  const RecordFile* file = ufile_slot(data_files.name);
  std::string path = file != nullptr ? file->path : std::string(kNameFileName);
  ufile_message(str_printf("Error: %s (%u), file: %s (%s)", "Name records damaged",
                           static_cast<unsigned>(at), path, operation));
}

namespace {

// Adds `text` under the parent left in the current buffer by a name_find that did not find it.
// The new record is written before the parent's link to it, so an interrupted addition never
// leaves a link to a record that is not there.
RecordNumber insert_below_current(std::string_view text) {
  if (!name_open()) return kNoRecord;
  // The new record and the parent's link to it are one change of the journal.
  DataChange change;
  change.cover(data_files.name, g_current.number);
  if (const RecordFile* f = ufile_slot(data_files.name);
      f != nullptr && f->record_count < static_cast<std::int32_t>(kNameRecordsMax)) {
    change.cover(data_files.name,
                 static_cast<RecordNumber>(f->free_head != 0 ? f->free_head : f->record_count + 1));
  }
  std::uint32_t n = uballoc(data_files.name);
  if (n == 0) return kNoRecord;
  if (n > kNameRecordsMax) {
    ufile_message("All name records are in use.");
    return kNoRecord;
  }
  RecordNumber number = static_cast<RecordNumber>(n);
  NameBuffer parent = g_current;
  bool go_left = name_compare(text, name_current_text()) <= 0;

  g_current.number = kNoRecord;
  g_current.bytes.fill(0);
  name_set_current_text(text);
  if (!name_save(number)) return kNoRecord;
  NameBuffer added = g_current;

  g_current = parent;
  put_u16le(g_current.bytes, go_left ? name_layout::kLeft : name_layout::kRight, number);
  if (!name_save(parent.number) || !change.commit()) {
    g_current = parent;
    return kNoRecord;
  }
  g_current = added;
  return number;
}

std::uint16_t word_at(const void* word) {
  return get_u16le(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(word), 2), 0);
}

std::string id_without_trailing_blanks(const IndividualRecord& record) {
  std::string id = record.id_number();
  while (!id.empty() && id.back() == ' ') id.pop_back();
  return id;
}

}  // namespace

// ---- The record ----

NameRecord name_record_decode(std::span<const std::uint8_t> bytes) {
  return {.left = get_u16le(bytes, name_layout::kLeft),
          .text = get_text(bytes, name_layout::kText, name_layout::kTextWidth),
          .right = get_u16le(bytes, name_layout::kRight)};
}

void name_record_encode(const NameRecord& record, std::span<std::uint8_t> bytes) {
  put_u16le(bytes, name_layout::kLeft, record.left);
  put_text(bytes, name_layout::kText, name_layout::kTextWidth, cut_text(record.text));
  put_u16le(bytes, name_layout::kRight, record.right);
}

int name_compare(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto ca = static_cast<unsigned char>(upper_ascii(a[i]));
    auto cb = static_cast<unsigned char>(upper_ascii(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// ---- The file and the current name buffer ----

bool name_open() {
  if (data_files.name != kNoSlot) return true;
  cache_drop();
  data_files.name = uopen(kNameFileName, UF_RDWR | UF_HEADER, static_cast<int>(name_layout::kSize));
  return data_files.name != kNoSlot;
}

NameBuffer& name_current() { return g_current; }

void name_set_current_text(std::string_view text) {
  put_text(g_current.bytes, name_layout::kText, name_layout::kTextWidth, cut_text(text));
}

std::string name_current_text() {
  return get_text(g_current.bytes, name_layout::kText, name_layout::kTextWidth);
}

RecordNumber name_current_left() { return get_u16le(g_current.bytes, name_layout::kLeft); }
RecordNumber name_current_right() { return get_u16le(g_current.bytes, name_layout::kRight); }

bool name_load(RecordNumber n) {
  g_current.number = kNoRecord;
  g_current.bytes.fill(0);
  if (n == kNoRecord) return true;
  if (!name_open()) return false;
  NameRecordCache* cache = cache_of_open_file();
  if (cache != nullptr && cache->holds(n)) {
    g_current.bytes = cache->records[n];
    g_current.number = n;
    return true;
  }
  if (!ubread(data_files.name, g_current.bytes, n)) {
    g_current.bytes.fill(0);
    return false;
  }
  g_current.number = n;
  if (cache != nullptr) {
    if (cache->text_length.size() <= n) {
      cache->text_length.resize(static_cast<std::size_t>(n) + 1, NameRecordCache::kNotHeld);
      cache->records.resize(static_cast<std::size_t>(n) + 1);
    }
    cache->records[n] = g_current.bytes;
    const std::string_view text =
        get_text_view(g_current.bytes, name_layout::kText, name_layout::kTextWidth);
    cache->text_length[n] = static_cast<std::uint8_t>(text.size());
    if (cache->capitals.size() <= n) cache->capitals.resize(static_cast<std::size_t>(n) + 1);
    std::transform(text.begin(), text.end(), cache->capitals[n].begin(), upper_ascii);
  }
  return true;
}

bool name_save(RecordNumber n) {
  return name_open() && ubwrite(data_files.name, g_current.bytes, n);
}

std::string name_text(RecordNumber n) {
  if (n == kNoRecord || !name_load(n)) return {};
  return name_current_text();
}

// ---- Looking up and adding texts ----

RecordNumber name_find(std::string_view text) {
  name_error = false;
  text = cut_text(text);
  if (!name_open()) {
    name_error = true;
    return kNoRecord;
  }
  // A sound tree is walked in at most as many steps as it has records, along links that stay
  // inside the file; anything else is damage (a loop, a link beyond the end, a missing root).
  std::uint32_t records = ubeof(data_files.name) - 1;
  RecordNumber n = kNameRoot;
  for (std::uint32_t steps = 0; n != kNoRecord; ++steps) {
    if (steps >= records || n > records) {
      name_damaged(n, "name_find");
      return kNoRecord;
    }
    if (!name_load(n)) {
      name_error = true;
      return kNoRecord;
    }
    int order = name_compare(text, name_current_text());
    if (order == 0) return n;
    n = order < 0 ? name_current_left() : name_current_right();
  }
  return kNoRecord;
}

RecordNumber name_add(std::string_view text) {
  text = cut_text(text);
  if (text.empty()) return kNoRecord;
  RecordNumber n = name_find(text);
  if (n != kNoRecord || name_error) return n;
  return insert_below_current(text);
}

// ---- Display lines ----

std::size_t name_format_bound(int width, std::size_t entries, std::size_t suffix) {
  return static_cast<std::size_t>(std::max(width, 0)) + std::min(entries, std::size_t{6}) + suffix;
}

std::size_t name_format_into(char* start, int width, std::span<const std::uint8_t> priority,
                             std::span<const NamePart> table, std::string_view suffix) {
  constexpr std::size_t kMaxEntries = 6;
  std::array<int, kMaxEntries> length{};
  std::size_t entries = std::min(table.size(), kMaxEntries);
  std::size_t ranked = std::min(priority.size(), kMaxEntries);
  int room = width - static_cast<int>(suffix.size());
  if (ranked > 1) room -= static_cast<int>(ranked) - 1;
  bool any = false;
  for (std::size_t k = 0; k < ranked; ++k) {
    std::size_t entry = static_cast<std::size_t>(priority[k]) - 1;
    if (priority[k] == 0 || entry >= entries) continue;
    int text_length = static_cast<int>(table[entry].text.size());
    if (text_length <= room) {
      length[entry] = text_length;
      room -= text_length;
    } else if (room > 0) {
      length[entry] = 1;
      room = 0;
    } else {
      length[entry] = 0;
    }
    any = any || length[entry] > 0;
  }
  if (!any) return 0;

  // At most the room handed out, a separator per entry, the suffix.
  char* out = start;
  for (std::size_t j = 0; j < entries; ++j) {
    std::string_view text = table[j].text;
    if (length[j] == 1 && text.size() > 1) {
      auto first = static_cast<unsigned char>(text[0]);
      bool alnum = (first >= '0' && first <= '9') || (first >= 'A' && first <= 'Z') ||
                   (first >= 'a' && first <= 'z');
      *out++ = alnum ? text[0] : text[1];
    } else if (length[j] > 0) {
      const std::size_t n = static_cast<std::size_t>(length[j]);
      copy_short(out, text.data(), n);
      out += n;
    }
    char separator = table[j].separator;
    if (separator == ',') {
      *out++ = ',';
    } else if (separator != 0 && out != start && j + 1 < entries && length[j + 1] > 0) {
      *out++ = separator;
    }
  }
  while (out != start && out[-1] == ',') --out;
  if (!suffix.empty()) {
    std::memcpy(out, suffix.data(), suffix.size());
    out += suffix.size();
  }
  return static_cast<std::size_t>(out - start);
}

std::string name_format(int width, std::span<const std::uint8_t> priority,
                        std::span<const NamePart> table, std::string_view suffix) {
  // The line is put together in a buffer on the stack (one on the heap for a very wide one)
  // and becomes a string once.
  const std::size_t bound = name_format_bound(width, table.size(), suffix.size());
  std::array<char, 128> stack_buffer;
  std::string heap_buffer;
  char* const start = bound <= stack_buffer.size()
                          ? stack_buffer.data()
                          : (heap_buffer.resize(bound), heap_buffer.data());
  return std::string(start, name_format_into(start, width, priority, table, suffix));
}

namespace {

// The common case of a call: every record asked for is in the cache already. Then the views of
// their texts (a person's surname in capitals when asked for), the current buffer left holding
// the last one, and true; false when one is not held (out is then partly written).
inline bool views_of_held(const NameRecordCache* cache, std::span<std::string_view> out,
                          std::span<const std::uint16_t> numbers, std::size_t count) {
  std::size_t last = count;
  for (std::size_t i = 0; i < count; ++i) {
    const RecordNumber n = numbers[i];
    out[i] = {};
    if (n == kNoRecord) continue;
    if (cache == nullptr || !cache->holds(n)) return false;
    out[i] = cache->text(n);
    last = i;
  }
  if (last < count) {
    g_current.bytes = cache->records[numbers[last]];
    g_current.number = numbers[last];
  }
  if (count == kPersonNameParts && numbers[0] != kNoRecord &&
      config().flag(cfg::kUppercaseSurnames)) {
    out[0] = cache->capital_text(numbers[0]);
  }
  return true;
}

}  // namespace

bool name_text_views(std::span<std::string_view> out, std::span<const std::uint16_t> numbers) {
  // What cannot be a view of the cache: held until the next call.
  static std::array<std::string, 16> spill;
  constexpr std::size_t kMaxTexts = 16;
  const std::size_t count = std::min({out.size(), numbers.size(), kMaxTexts});
  // The cache is judged once for the texts of a call (when one is asked for), and again after a
  // record was read from the file (which may have shown a message).
  bool judged = std::any_of(numbers.begin(), numbers.begin() + static_cast<std::ptrdiff_t>(count),
                            [](std::uint16_t n) { return n != kNoRecord; });
  NameRecordCache* cache = judged && name_open() ? cache_of_open_file() : nullptr;
  if (views_of_held(cache, out, numbers, count)) return true;
  auto held = [&cache](RecordNumber n) { return cache != nullptr && cache->holds(n); };
  // How each text is had: from the cache (its view is taken once every record is in), failed,
  // or copied into `spill`.
  enum class Had : std::uint8_t { kNone, kCache, kSpill };
  std::array<Had, kMaxTexts> had{};
  bool ok = true;
  bool loaded = false;
  std::size_t last = count;  // the last text asked for: the current buffer ends holding it
  for (std::size_t i = 0; i < count; ++i) {
    const RecordNumber n = numbers[i];
    if (n == kNoRecord) continue;
    last = i;
    if (!judged) {
      cache = name_open() ? cache_of_open_file() : nullptr;
      judged = true;
    }
    if (held(n)) {
      had[i] = Had::kCache;
      continue;
    }
    loaded = true;
    judged = false;
    if (!name_load(n)) {
      ok = false;
      continue;
    }
    // name_load keeps the record in the cache; should it not, the text is copied now.
    cache = cache_of_open_file();
    judged = true;
    if (held(n)) {
      had[i] = Had::kCache;
    } else {
      spill[i].assign(get_text_view(g_current.bytes, name_layout::kText, name_layout::kTextWidth));
      had[i] = Had::kSpill;
    }
  }
  // Every record is in: the cache no longer grows, so views of it hold.
  if (loaded && last < count) cache = cache_of_open_file();
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = {};
    if (had[i] == Had::kSpill) {
      out[i] = spill[i];
    } else if (had[i] == Had::kCache && held(numbers[i])) {
      out[i] = cache->text(numbers[i]);
    }
  }
  if (last < count && had[last] == Had::kCache && held(numbers[last])) {
    g_current.bytes = cache->records[numbers[last]];
    g_current.number = numbers[last];
  }
  if (count == kPersonNameParts && !out[0].empty() && config().flag(cfg::kUppercaseSurnames)) {
    if (had[0] == Had::kCache) {
      out[0] = cache->capital_text(numbers[0]);
    } else {
      for (char& c : spill[0]) c = upper_ascii(c);
      out[0] = spill[0];
    }
  }
  return ok;
}

bool name_person_text_views(std::span<std::string_view, kPersonNameParts> out,
                            std::span<const std::uint16_t, kPersonNameParts> numbers) {
  // Every text held already: the general path's common case, without judging which numbers are
  // asked for first.
  if (data_files.name != kNoSlot && views_of_held(cache_of_open_file(), out, numbers, out.size())) {
    return true;
  }
  return name_text_views(out, numbers);
}

bool name_texts(std::span<std::string> out, std::span<const std::uint16_t> numbers) {
  constexpr std::size_t kMaxTexts = 16;
  std::array<std::string_view, kMaxTexts> views;
  const std::size_t count = std::min(out.size(), numbers.size());
  const bool ok = name_text_views(std::span(views).first(std::min(count, kMaxTexts)), numbers);
  for (std::size_t i = 0; i < count; ++i) out[i].assign(i < kMaxTexts ? views[i] : "");
  return ok;
}

std::string person_name(const IndividualBuffer& buffer, int width) {
  const IndividualRecord& r = buffer.record;
  const std::array<std::uint16_t, 5> numbers = {r.surname(), r.given1(), r.given2(), r.given3(),
                                                r.title()};
  std::array<std::string_view, 5> texts;
  (void)name_text_views(texts, numbers);
  const std::array<NamePart, 5> table = {
      {{texts[1], ' '}, {texts[2], ' '}, {texts[3], ' '}, {texts[0], ' '}, {texts[4], 0}}};
  std::string suffix;
  if (buffer.number != kNoRecord) {
    if (config().flag(cfg::kPrintIdNumbers)) {
      suffix = str_printf("-%s", id_without_trailing_blanks(r));
    } else if (config().flag(cfg::kPrintRins)) {
      suffix = str_printf("-%ld", static_cast<long>(rin_of(buffer.number)));
    }
  }
  return name_format(width, kPersonNamePriority, table, suffix);
}

std::string place_text(const EventData& event, int width) {
  std::string text;
  (void)place_text_read(event, width, &text);
  return text;
}

bool place_text_read(const EventData& event, int width, std::string* out) {
  std::array<std::string, 4> texts;
  const bool read = name_texts(texts, event.place);
  const std::array<NamePart, 4> table = {
      {{texts[0], ','}, {texts[1], ','}, {texts[2], ','}, {texts[3], ','}}};
  std::span<const std::uint8_t> priority = kPlacePriorityWithoutLevel4;
  if (event.place[3] != kNoRecord) priority = kPlacePriorityWithLevel4;
  *out = name_format(width, priority, table, "");
  return read;
}

// ---- The name field cache ----

void name_slots_on() {
  for (NameSlot& slot : g_slots) slot = NameSlot{};
  g_slots_on = true;
}

void name_slots_off() { g_slots_on = false; }

bool name_slots_enabled() { return g_slots_on; }

NameSlot* name_slot_of(const void* word) {
  if (word == nullptr) return nullptr;
  for (NameSlot& slot : g_slots) {
    if (slot.word == word) return &slot;
  }
  return nullptr;
}

NameSlot* name_slot_for(const void* word) {
  if (word == nullptr) return nullptr;
  if (!g_slots_on) {
    name_slot_load(g_slots[0], word);
    return &g_slots[0];
  }
  if (NameSlot* slot = name_slot_of(word)) return slot;
  for (NameSlot& slot : g_slots) {
    if (slot.word == nullptr) {
      name_slot_load(slot, word);
      return &slot;
    }
  }
  return nullptr;
}

void name_slot_load(NameSlot& slot, const void* word) {
  slot.word = word;
  slot.text.fill('\0');
  std::string text = name_text(word_at(word));
  std::copy_n(text.begin(), std::min(text.size(), slot.text.size() - 1), slot.text.begin());
}

std::span<NameSlot, kNameSlots> name_slots() { return g_slots; }

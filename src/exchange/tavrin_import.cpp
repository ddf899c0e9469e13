/*
 * Builds a new data set from interchange text and moves it into place only when it is complete.
 * tavrin_import locks the target and works in a scratch directory. There Importer::read converts
 * the bytes to the stored code page, cuts them into nested lines, gathers people and families, and
 * then numbers and links them; Importer::write stores the records and runs the checker. Texts
 * enter the name dictionary during reading, so the data files must exist before read is called.
 * Until the records are written, people and families refer to each other by position in their
 * vectors, not by record number.
 */
#include "exchange/tavrin_import.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/config_block.h"
#include "base/format.h"
#include "exchange/tavrin_listing.h"
#include "notes/note_store.h"
#include "platform/cp437.h"
#include "platform/file.h"
#include "store/data_check.h"
#include "store/journal.h"
#include "store/name_dictionary.h"
#include "store/record_file.h"
#include "store/records.h"
#include "values/date.h"

namespace {

// The highest number an individual or a family can get: wanted refuses a larger one and number
// gives up beyond it.
constexpr std::uint32_t kMaxRecords = 65535;
// Both this limit and the next are checked at the end of link, before a record is written. The
// messages there spell the figures out and have to change with them.
constexpr std::size_t kMaxChildren = 30;
constexpr std::size_t kMaxMarriages = 60;
// Counted in stored characters, which take one byte each once to_pc has run.
constexpr std::size_t kNameTextMax = 16;
constexpr std::size_t kIdMax = 10;
constexpr std::size_t kXrefMax = 64;

// ---- Characters ----

enum class Charset { kUtf8, kLatin1, kAscii };

// Unicode code point -> PC character code, for every code the PC character set shows.
const std::unordered_map<std::uint32_t, std::uint8_t>& pc_codes() {
  // Built at the first call and deliberately kept on the heap for the rest of the run, so no
  // destructor can take it away from a late caller.
  static const auto* map = [] {
    auto* m = new std::unordered_map<std::uint32_t, std::uint8_t>();
    // Counting down lets the lowest code win where two codes show the same character, because the
    // later entry overwrites the earlier.
    for (int code = 255; code >= 1; --code) {
      const std::string_view g = cp437_utf8(static_cast<std::uint8_t>(code));
      std::uint32_t cp = 0;
      const auto b0 = static_cast<unsigned char>(g[0]);
      if (b0 < 0x80) {
        cp = b0;
      } else if (b0 < 0xE0 && g.size() >= 2) {
        // The lead byte gives five bits and the next one six: C3 A9 becomes (3 << 6) | 0x29 = 233,
        // the code point of an e with acute accent.
        cp = ((b0 & 0x1Fu) << 6) | (static_cast<unsigned char>(g[1]) & 0x3Fu);
      } else if (g.size() >= 3) {
        cp = ((b0 & 0x0Fu) << 12) | ((static_cast<unsigned char>(g[1]) & 0x3Fu) << 6) |
             (static_cast<unsigned char>(g[2]) & 0x3Fu);
      }
      (*m)[cp] = static_cast<std::uint8_t>(code);
    }
    // Printable ASCII has to map to itself, whatever the loop above left there; to_pc copies runs
    // of it without asking the table.
    for (std::uint32_t c = 32; c < 127; ++c) (*m)[c] = static_cast<std::uint8_t>(c);
    return m;
  }();
  return *map;
}

// The file in the stored code page; characters it cannot hold become '?', control characters
// other than the line ends are dropped.
std::string to_pc(std::string_view raw, Charset charset, std::uint32_t* replaced) {
  std::string out;
  out.reserve(raw.size());
  const auto& codes = pc_codes();
  const auto put = [&](std::uint32_t cp) {
    // Keeping both characters also keeps the line numbers of the messages equal to those of the
    // file.
    if (cp == '\r' || cp == '\n') {
      out.push_back(static_cast<char>(cp));  // line ends stay for the split
      return;
    }
    if (cp < 32 || cp == 127) return;  // other control characters are dropped
    const auto it = codes.find(cp);
    if (it != codes.end()) {
      out.push_back(static_cast<char>(it->second));
    } else {
      out.push_back('?');
      ++*replaced;
    }
  };
  for (std::size_t i = 0; i < raw.size();) {
    const auto b = static_cast<unsigned char>(raw[i]);
    if ((b >= 32 && b < 127) || b == '\r' || b == '\n') {
      // A run of plain characters goes across as it is.
      std::size_t j = i + 1;
      while (j < raw.size()) {
        const auto c = static_cast<unsigned char>(raw[j]);
        if (!((c >= 32 && c < 127) || c == '\r' || c == '\n')) break;
        ++j;
      }
      out.append(raw.substr(i, j - i));
      i = j;
      continue;
    }
    // A Latin-1 byte is its own code point and can go straight to the table. In a file declared as
    // ASCII a high byte has no meaning, so it is replaced and counted.
    if (b < 0x80 || charset != Charset::kUtf8) {
      if (b >= 0x80 && charset == Charset::kAscii) {
        out.push_back('?');
        ++*replaced;
      } else {
        put(b);
      }
      ++i;
      continue;
    }
    // The length comes from the lead byte. A continuation byte standing alone gets 0 and fails the
    // test below.
    int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
    std::uint32_t cp = length == 2 ? b & 0x1Fu : length == 3 ? b & 0x0Fu : b & 0x07u;
    // Tested before the loop, so a sequence cut off by the end of the file is never read past it.
    bool ok = length != 0 && i + static_cast<std::size_t>(length) <= raw.size();
    for (int k = 1; ok && k < length; ++k) {
      const auto c = static_cast<unsigned char>(raw[i + static_cast<std::size_t>(k)]);
      ok = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3Fu);
    }
    if (!ok) {
      out.push_back('?');
      ++*replaced;
      ++i;
      continue;
    }
    put(cp);
    i += static_cast<std::size_t>(length);
  }
  return out;
}

// Looks at the pattern of lead and continuation bytes, not at the code points they make. Plain
// ASCII passes, and so does empty input.
bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t n = b < 0x80             ? 1
                          : (b & 0xE0) == 0xC0 ? 2
                          : (b & 0xF0) == 0xE0 ? 3
                          : (b & 0xF8) == 0xF0 ? 4
                                               : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

std::string upper(std::string_view s) {
  std::string out(s);
  // The cast is needed because toupper is undefined for negative values, which bytes above 127
  // would be where char is signed.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// ---- Lines and records ----

// A line of the file; its subordinate lines follow it up to (not including) `end`.
struct Line {
  int number = 0;  // in the file, from 1
  int level = 0;
  // The three views look into Importer::text_ and hold only while that string stays where it is.
  std::string_view xref;
  std::string_view tag;  // in capitals
  std::string_view value;
  // An index into lines_, filled in by read when a line of the same or a lower level arrives, or
  // at the end of the file.
  std::size_t end = 0;
};

// Empty lines are kept as empty views so that position plus one is the line number in the file:
// "a", CR LF, CR LF, "b" gives three lines. A line end at the very end of the file adds none.
std::vector<std::string_view> split_lines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    lines.push_back(bytes.substr(start, i - start));
    // CR LF is one line end; CR or LF alone is one as well.
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

// The character set the header's CHAR line names; without one, UTF-8 when the bytes are valid
// UTF-8, else Latin-1.
Charset charset_of(std::string_view bytes) {
  std::size_t start = 0;
  // The search covers the first 200 pieces only, which bounds the work on a file without a CHAR
  // line. It runs on the raw bytes, since the conversion needs its answer.
  for (int n = 0; n < 200 && start < bytes.size(); ++n) {
    std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view l = bytes.substr(start, end - start);
    start = end + 1;
    while (!l.empty() && l.front() == ' ') l.remove_prefix(1);
    if (!l.starts_with("1 CHAR")) continue;
    const std::string name = upper(l.substr(6));
    if (name.find("UTF") != std::string::npos) return Charset::kUtf8;
    if (name.find("ASCII") != std::string::npos) return Charset::kAscii;
    return Charset::kLatin1;  // ANSI, Latin-1, ISO-8859-1, and the unknown ones
  }
  return valid_utf8(bytes) ? Charset::kUtf8 : Charset::kLatin1;
}

// ---- What the file says ----

struct Ref {
  // The identifier without its '@' signs. The line number beside it lets link name the place in
  // the file long after reading.
  std::string xref;
  int line = 0;
};

// Texts are entered into the name dictionary as they are read: the records hold numbers.
struct EventIn {
  // Three bytes of date and the alternative year offset, which event_of separates again. All zeros
  // stay when no date could be kept.
  std::array<std::uint8_t, 4> date{};
  std::array<RecordNumber, 4> place{};
};

struct OrdinanceIn {
  std::array<std::uint8_t, 3> date{};
  RecordNumber temple = kNoRecord;
};

struct PersonIn {
  int line = 0;
  std::string xref;
  RecordNumber surname = kNoRecord, title = kNoRecord;
  std::array<RecordNumber, 3> given{};
  // Set by the first NAME line; later ones are ignored.
  bool named = false;
  std::string id;
  char sex = ' ';
  std::array<EventIn, 4> events;          // birth, christening, death, burial
  std::array<OrdinanceIn, 3> ordinances;  // baptism, endowment, sealing to parents
  std::vector<Ref> famc, fams;
  std::vector<NoteLine> notes;
  // The record number, given by number_records. It differs from the position in people_, which the
  // links use.
  RecordNumber number = kNoRecord;
  // Links found.
  std::size_t parents = SIZE_MAX;
  // Positions in families_, in the order the marriages will be chained; parents above is such a
  // position too, with SIZE_MAX for none.
  std::vector<std::size_t> marriages;
};

struct FamilyIn {
  int line = 0;
  std::string xref;
  Ref husband, wife;
  std::vector<Ref> children;
  EventIn marriage;
  OrdinanceIn sealing;
  bool divorced = false;
  RecordNumber number = kNoRecord;
  // Positions in people_, found by link from the identifiers above; SIZE_MAX means nobody.
  std::size_t husband_at = SIZE_MAX, wife_at = SIZE_MAX;
  std::vector<std::size_t> children_at;
};

class Importer {
 public:
  explicit Importer(TavrinImportSummary* summary) : s_(summary) {}

  bool read(std::string_view bytes) {
    // Left in place, the mark would be converted to a character in front of the first line's
    // level, and that line would be refused.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    // Every later step views this string, so it must not be assigned or resized after this.
    text_ = to_pc(bytes, charset_of(bytes), &s_->replaced_characters);
    const std::vector<std::string_view> lines = split_lines(text_);
    lines_.reserve(lines.size());
    std::vector<std::size_t> open;  // the lines the next one may belong to, by level
    const auto close_to = [&](int level) {
      // Ends all open lines at this level or deeper. With levels 0, 1, 2 at positions 0 to 2, a
      // new line of level 1 ends positions 2 and 1 at 3 and leaves the record at 0 open.
      while (!open.empty() && lines_[open.back()].level >= level) {
        lines_[open.back()].end = lines_.size();
        open.pop_back();
      }
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::optional<Line> line = parse(lines[i], static_cast<int>(i + 1));
      if (!line) continue;
      close_to(line->level);
      // Only possible before the first line of level 0, since a deeper line never closes a record.
      if (line->level > 0 && open.empty()) {
        note(line->number, "a line outside any record, left out");
        continue;
      }
      if (line->level == 0) records_.push_back(lines_.size());
      open.push_back(lines_.size());
      lines_.push_back(std::move(*line));
    }
    // Ends whatever is still open, so every line has its end before the records are walked.
    close_to(0);
    people_.reserve(records_.size());
    families_.reserve(records_.size());
    // Note records first: an individual may point to one that comes later in the file.
    for (const std::size_t r : records_) {
      const Line& l = lines_[r];
      // Of two note records with one identifier the first is kept, as emplace does not overwrite.
      if (l.tag == "NOTE" && !l.xref.empty()) note_index_.emplace(std::string(l.xref), r);
    }
    for (const std::size_t r : records_) {
      const Line& l = lines_[r];
      if (l.tag == "INDI") {
        take_person(r);
      } else if (l.tag == "FAM" || l.tag == "FAMI") {
        take_family(r);
      } else if (l.tag != "HEAD" && l.tag != "TRLR" &&
                 !(l.tag == "NOTE" && note_index_.contains(std::string(l.xref)))) {
        ++s_->skipped_tags;
      }
    }
    // A note record no individual points to (a family's, say) is not taken.
    for (const auto& [xref, at] : note_index_) {
      if (!used_notes_.contains(xref)) ++s_->skipped_tags;
    }
    // Numbering comes first: it drops repeated identifiers and builds the indexes that link looks
    // names up in. When either fails, nothing is written.
    return number_records() && link();
  }

  bool write(const std::string& dir);

 private:
  void note(int line, const std::string& what) {
    s_->messages.push_back("line " + std::to_string(line) + ": " + what);
  }

  std::optional<Line> parse(std::string_view text, int number) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i == text.size()) return std::nullopt;  // an empty line
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
      note(number, "not a line of a TAVRIN file, left out");
      return std::nullopt;
    }
    Line line;
    line.number = number;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      // Capped at every digit, so a long run of digits cannot overflow: 123 is held at 99, and so
      // is whatever follows.
      line.level = std::min(line.level * 10 + (text[i] - '0'), 99);
      ++i;
    }
    while (i < text.size() && text[i] == ' ') ++i;
    // An '@' before the tag is the record's own identifier. A pointer comes after the tag and
    // stays in the value.
    if (i < text.size() && text[i] == '@') {
      const std::size_t end = text.find('@', i + 1);
      if (end == std::string_view::npos || end - i - 1 > kXrefMax) {
        note(number, "an identifier without its closing '@', left out");
        return std::nullopt;
      }
      line.xref = text.substr(i + 1, end - i - 1);
      i = end + 1;
      while (i < text.size() && text[i] == ' ') ++i;
    }
    const std::size_t tag_end = std::min(text.find(' ', i), text.size());
    // Tags are compared in capitals: the file's own text is put in capitals where it stands.
    const auto at = static_cast<std::size_t>(text.data() - text_.data());
    for (std::size_t k = i; k < tag_end; ++k) {
      char& c = text_[at + k];
      // Changes letters in place, one for one, so the views already taken keep their positions.
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    line.tag = text.substr(i, tag_end - i);
    if (line.tag.empty()) {
      note(number, "a line without a tag, left out");
      return std::nullopt;
    }
    // Just one blank separates tag and value. Further leading blanks belong to the value, which
    // matters where CONC joins pieces.
    if (tag_end < text.size()) line.value = text.substr(tag_end + 1);
    while (!line.value.empty() && line.value.back() == ' ') line.value.remove_suffix(1);
    return line;
  }

  // The lines directly below line `at`.
  template <typename Visit>
  void each_child(std::size_t at, Visit visit) {
    // Jumping to each line's end skips the deeper lines: below a BIRT this visits DATE and PLAC,
    // but nothing that stands under them.
    for (std::size_t c = at + 1; c < lines_[at].end; c = lines_[c].end) visit(lines_[c]);
  }

  // A text of the name dictionary: at most 16 characters.
  std::string name_text_of(std::string_view text) {
    std::string t(text);
    while (!t.empty() && t.front() == ' ') t.erase(0, 1);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    // The cut may fall right after a word, so blanks are trimmed again: "North Yorkshire Riding"
    // is cut to "North Yorkshire " and stored as "North Yorkshire". Every cut is counted.
    if (t.size() > kNameTextMax) {
      t.resize(kNameTextMax);
      while (!t.empty() && t.back() == ' ') t.pop_back();
      ++s_->cut_texts;
    }
    return t;
  }

  // A year before Christ ("44 BC", "B.C. 44", "100 BCE"): its number is no year this program keeps.
  static bool before_christ(std::string_view upper_text) {
    // Goes word by word, with blanks and parentheses as separators, so "BC" inside a longer word
    // does not count.
    std::size_t i = 0;
    while (i < upper_text.size()) {
      while (i < upper_text.size() && (upper_text[i] == ' ' || upper_text[i] == '(')) ++i;
      std::size_t end = i;
      while (end < upper_text.size() && upper_text[end] != ' ' && upper_text[end] != ')') ++end;
      const std::string_view word = upper_text.substr(i, end - i);
      if (word == "BC" || word == "B.C." || word == "BCE" || word == "B.C.E.") return true;
      i = end + 1;
    }
    return false;
  }

  // A date for a field of `kind`: as the date parser takes it, as the packed TAVRIN form
  // writes it, or the nearest the field can hold (counted).
  template <std::size_t N>
  void date(const Line& l, int kind, std::array<std::uint8_t, N>* out) {
    // Tries readings from the most exact to the loosest and stops at the first the parser takes.
    // The bytes are gathered in a local array and copied at the end, so a date that cannot be kept
    // leaves the field as it was.
    std::string text(l.value);
    if (text.empty()) return;
    std::array<std::uint8_t, 4> got{};
    const auto parse = [&](std::string_view t) {
      std::string cut(t.substr(0, 40));
      // An empty answer from the parser means success. N is 4 for events and 3 for ordinances, and
      // the parser gets room for just that many bytes.
      return date_parse(cut, std::span<std::uint8_t>(got.data(), N), kind).empty();
    };
    bool ok = parse(text);
    if (!ok) {
      std::string rewritten = tavrin_date_text(text);
      std::string squeezed;
      for (char c : rewritten) {
        if (c == ' ' && (squeezed.empty() || squeezed.back() == ' ')) continue;
        squeezed.push_back(c);
      }
      // A date that the rewriting makes readable counts as kept, not as changed.
      ok = rewritten != text && parse(squeezed);
      if (!ok) {
        // Other programs' qualifiers and ranges: the nearest this program keeps.
        std::string u = upper(text);
        // Has to come before the looser readings: the search for a year below would turn "1000 BC"
        // into the year 1000.
        if (before_christ(u)) {
          note(l.number, "a date that cannot be kept (\"" + text + "\"), left out");
          return;
        }
        for (const char* word : {"EST ", "CAL ", "INT ", "FROM ", "BET "}) {
          // Together with the cut below, "BET 1850 AND 1860" becomes "ABT 1850" and "FROM 1850 TO
          // 1855" becomes the same: the start of the range, marked as approximate.
          if (u.starts_with(word)) u = "ABT " + u.substr(std::string_view(word).size());
        }
        for (const char* tail : {" AND ", " TO "}) {
          if (const std::size_t at = u.find(tail); at != std::string::npos) u.resize(at);
        }
        ok = parse(u);
        if (!ok) {
          // The first year in the text, alone.
          for (std::size_t i = 0; i + 4 <= u.size() && !ok; ++i) {
            // The four digits must stand alone. In "12345" position 0 fails because a fifth digit
            // follows, and position 1 because a digit comes before it.
            const bool starts = i == 0 || !std::isdigit(static_cast<unsigned char>(u[i - 1]));
            if (!starts || !std::all_of(u.begin() + static_cast<std::ptrdiff_t>(i),
                                        u.begin() + static_cast<std::ptrdiff_t>(i + 4),
                                        [](char c) { return c >= '0' && c <= '9'; })) {
              continue;
            }
            if (i + 4 < u.size() && std::isdigit(static_cast<unsigned char>(u[i + 4]))) continue;
            ok = parse(u.substr(i, 4));
          }
        }
        // Counts every date that needed the looser readings, including those that are then left
        // out.
        ++s_->changed_dates;
        if (!ok) {
          note(l.number, "a date that cannot be kept (\"" + text + "\"), left out");
          return;
        }
      }
    }
    std::copy_n(got.begin(), N, out->begin());
  }

  void take_event(std::size_t at, EventIn* e, int kind) {
    each_child(at, [&](const Line& sub) {
      if (sub.tag == "DATE") {
        date(sub, kind, &e->date);
      } else if (sub.tag == "PLAC") {
        std::size_t level = 0;
        std::string_view rest = sub.value;
        while (!rest.empty() && level < 4) {
          // The fourth level takes all that is left, commas included: "A, B, C, D, E" ends in "D,
          // E". An empty level between two commas still uses up its place, so the levels after it
          // do not move.
          const std::size_t comma = level == 3 ? std::string_view::npos : rest.find(',');
          e->place[level++] = name_number(name_text_of(rest.substr(0, comma)));
          rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
      } else {
        ++s_->skipped_tags;
      }
    });
  }

  void take_ordinance(std::size_t at, OrdinanceIn* o, int kind) {
    each_child(at, [&](const Line& sub) {
      if (sub.tag == "DATE") {
        date(sub, kind, &o->date);
      } else if (sub.tag == "TEMP") {
        o->temple = name_number(name_text_of(sub.value));
      } else {
        ++s_->skipped_tags;
      }
    });
  }

  void take_name(std::string_view value, PersonIn* p) {
    p->named = true;
    std::string_view given = value;
    std::string_view suffix;
    if (const std::size_t slash = value.find('/'); slash != std::string_view::npos) {
      const std::size_t end = value.find('/', slash + 1);
      given = value.substr(0, slash);
      // Without a closing slash the surname runs to the end of the value. Without any slash the
      // whole value counts as given names.
      p->surname = name_number(name_text_of(value.substr(
          slash + 1, end == std::string_view::npos ? std::string_view::npos : end - slash - 1)));
      if (end != std::string_view::npos) suffix = value.substr(end + 1);
    }
    std::array<std::string, 3> texts;
    std::size_t word = 0;
    std::size_t i = 0;
    while (i < given.size()) {
      while (i < given.size() && given[i] == ' ') ++i;
      const std::size_t end = std::min(given.find(' ', i), given.size());
      if (end > i) {
        // The third slot collects every further word: "John Henry Albert Paul" gives "John",
        // "Henry" and "Albert Paul". The joined text is then cut to the dictionary's limit like
        // any other.
        std::string& slot = texts[std::min<std::size_t>(word++, 2)];
        if (!slot.empty()) slot += ' ';
        slot += given.substr(i, end - i);
      }
      i = end;
    }
    for (std::size_t g = 0; g < texts.size(); ++g)
      p->given[g] = name_number(name_text_of(texts[g]));
    // Text after the surname, such as "Jr", serves as the title only while none is set. A TITL
    // line read later replaces it.
    if (p->title == kNoRecord) p->title = name_number(name_text_of(suffix));
  }

  void take_note(std::size_t at, std::vector<NoteLine>* notes) {
    // CONT starts a new text and CONC lengthens the last one, so the lines are put together first
    // and wrapped to the note width afterwards.
    std::vector<std::string> texts = {std::string(lines_[at].value)};
    each_child(at, [&](const Line& sub) {
      if (sub.tag == "CONT") {
        texts.emplace_back(sub.value);
      } else if (sub.tag == "CONC") {
        texts.back() += sub.value;
      } else {
        ++s_->skipped_tags;
      }
    });
    // Each NOTE begins a paragraph, which keeps several notes of one individual apart in the
    // shared list.
    bool paragraph = true;
    for (const std::string& t : texts) {
      std::string_view rest = t;
      while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
      // An empty line is not stored. It marks the next stored line as a new paragraph, the reverse
      // of what the export writes.
      if (rest.empty()) {
        paragraph = true;
        continue;
      }
      // A line longer than a note line goes on in the next, broken at a blank where there is one.
      while (!rest.empty()) {
        std::size_t n = std::min(rest.size(), kNoteLineWidth);
        if (n < rest.size()) {
          const std::size_t blank = rest.substr(0, n).rfind(' ');
          // The blank stays with the piece before it and is trimmed there, so the next piece
          // starts with a word. A word longer than the width has no such blank and is cut at the
          // width.
          if (blank != std::string_view::npos && blank > 0) n = blank + 1;
        }
        std::string piece(rest.substr(0, n));
        while (!piece.empty() && piece.back() == ' ') piece.pop_back();
        if (!piece.empty()) notes->push_back({.paragraph = paragraph, .text = piece});
        paragraph = false;
        rest.remove_prefix(n);
      }
    }
    if (!notes->empty()) notes->front().paragraph = true;
  }

  // A NOTE line holds the text itself or points to a note record (1 NOTE @N3@).
  void take_note_or_record(std::size_t at, std::vector<NoteLine>* notes) {
    const Line& l = lines_[at];
    if (l.value.size() < 2 || l.value.front() != '@' || l.value.back() != '@') {
      take_note(at, notes);
      return;
    }
    // The index is complete before any person is read, so the record may stand anywhere in the
    // file. Each individual who points to it gets a copy of the text.
    const auto it = note_index_.find(pointer_of(l.value));
    if (it == note_index_.end()) {
      note(l.number, "no note " + std::string(l.value) + ", left out");
      return;
    }
    used_notes_.insert(it->first);
    take_note(it->second, notes);
  }

  void take_person(std::size_t at) {
    PersonIn p;
    p.line = lines_[at].number;
    p.xref = std::string(lines_[at].xref);
    for (std::size_t c = at + 1; c < lines_[at].end; c = lines_[c].end) {
      const Line& sub = lines_[c];
      const std::string_view t = sub.tag;
      if (t == "NAME") {
        if (!p.named) take_name(sub.value, &p);
      } else if (t == "TITL") {
        p.title = name_number(name_text_of(sub.value));
      } else if (t == "SEX") {
        const char sex =
            sub.value.empty()
                ? ' '
                : static_cast<char>(std::toupper(static_cast<unsigned char>(sub.value[0])));
        // Anything but M or F is stored as a blank, which link takes as unknown and allows in
        // either role.
        p.sex = sex == 'M' || sex == 'F' ? sex : ' ';
      } else if (t == "REFN") {
        // Cut by length alone; no dictionary is involved, as the identifier is stored in the
        // record itself.
        p.id = std::string(sub.value.substr(0, kIdMax));
        if (sub.value.size() > kIdMax) ++s_->cut_texts;
      } else if (t == "BIRT") {
        take_event(c, &p.events[0], kDateKindEvent);
      } else if (t == "CHR" || t == "CHRI") {
        take_event(c, &p.events[1], kDateKindEvent);
      } else if (t == "DEAT") {
        take_event(c, &p.events[2], kDateKindEvent);
      } else if (t == "BURI") {
        take_event(c, &p.events[3], kDateKindEvent);
      } else if (t == "BAPL") {
        take_ordinance(c, &p.ordinances[0], kDateKindBaptism);
      } else if (t == "ENDL") {
        take_ordinance(c, &p.ordinances[1], kDateKindEndowment);
      } else if (t == "SLGC") {
        take_ordinance(c, &p.ordinances[2], kDateKindSealParents);
      } else if (t == "FAMC") {
        p.famc.push_back({pointer_of(sub.value), sub.number});
      } else if (t == "FAMS") {
        p.fams.push_back({pointer_of(sub.value), sub.number});
      } else if (t == "NOTE") {
        take_note_or_record(c, &p.notes);
      } else {
        ++s_->skipped_tags;
      }
    }
    people_.push_back(std::move(p));
  }

  void take_family(std::size_t at) {
    FamilyIn f;
    f.line = lines_[at].number;
    f.xref = std::string(lines_[at].xref);
    for (std::size_t c = at + 1; c < lines_[at].end; c = lines_[c].end) {
      const Line& sub = lines_[c];
      const std::string_view t = sub.tag;
      if (t == "HUSB" || t == "WIFE") {
        // The first husband and wife named hold; a second would silently replace them.
        Ref& spouse = t == "HUSB" ? f.husband : f.wife;
        // Tests the identifier as the file gives it; whether such a person exists is not known
        // until link runs.
        if (spouse.xref.empty()) {
          spouse = {pointer_of(sub.value), sub.number};
        } else {
          note(sub.number, t == "HUSB" ? "a second husband of one family, left out"
                                       : "a second wife of one family, left out");
        }
      } else if (t == "CHIL") {
        f.children.push_back({pointer_of(sub.value), sub.number});
      } else if (t == "MARR") {
        take_event(c, &f.marriage, kDateKindEvent);
      } else if (t == "SLGS") {
        take_ordinance(c, &f.sealing, kDateKindSealSpouse);
      } else if (t == "DIV" || t == "DIVO") {
        // A tag without a value counts as a divorce; only "N", in either case, denies it.
        f.divorced = upper(sub.value) != "N";
      } else {
        ++s_->skipped_tags;
      }
    }
    families_.push_back(std::move(f));
  }

  static std::string pointer_of(std::string_view value) {
    // A value without the '@' signs is taken as the bare identifier, so "I3" and "@I3@" lead to
    // the same record.
    if (value.size() >= 2 && value.front() == '@' && value.back() == '@') {
      return std::string(value.substr(1, value.size() - 2));
    }
    return std::string(value);
  }

  // The number an identifier asks for (@I12@ -> 12), or 0.
  static std::uint32_t wanted(const std::string& xref, char letter) {
    // An identifier of another form asks for no number, and the record gets a free one later.
    if (xref.size() < 2 || std::toupper(static_cast<unsigned char>(xref[0])) != letter) return 0;
    std::uint32_t n = 0;
    for (std::size_t i = 1; i < xref.size(); ++i) {
      // Stopping once n is past the limit keeps the multiplication from overflowing. "I70000" gets
      // through the loop and is refused at the return.
      if (!std::isdigit(static_cast<unsigned char>(xref[i])) || n > kMaxRecords) return 0;
      n = n * 10 + static_cast<std::uint32_t>(xref[i] - '0');
    }
    return n <= kMaxRecords ? n : 0;
  }

  // Gives every record its number; drops the second record of an identifier.
  template <typename Record>
  bool number(std::vector<Record>& records, char letter, const char* kind,
              std::unordered_map<std::string, std::size_t>* index, std::uint32_t* highest) {
    // One entry more than the limit, so that a number can be used as the index directly.
    std::vector<bool> taken(kMaxRecords + 1, false);
    std::vector<Record> kept;
    for (Record& r : records) {
      if (!r.xref.empty() && index->contains(r.xref)) {
        note(r.line, std::string("a second ") + kind + " @" + r.xref + "@, left out");
        continue;
      }
      // The position in kept, not in records: dropped records move the later ones forward, and
      // link uses these positions on the new vector. A record without an identifier is kept, but
      // nothing can point to it.
      if (!r.xref.empty()) (*index)[r.xref] = kept.size();
      const std::uint32_t n = wanted(r.xref, letter);
      // "I7" and "I007" are different identifiers asking for the same number. The first gets it,
      // the second is treated as if it had asked for none.
      if (n != 0 && !taken[n]) {
        taken[n] = true;
        r.number = static_cast<RecordNumber>(n);
        *highest = std::max(*highest, n);
      }
      kept.push_back(std::move(r));
    }
    records = std::move(kept);
    // A second pass, because a number given out at once could be one that a later record asks for.
    // I5, X1 and I9 become 5, 10 and 9. Numbers left unused in between are freed by write_records.
    for (Record& r : records) {
      if (r.number != kNoRecord) continue;
      if (*highest >= kMaxRecords) {
        note(r.line, std::string("more than 65,535 ") + kind + "s: the data files hold no more");
        return false;
      }
      r.number = static_cast<RecordNumber>(++*highest);
    }
    return true;
  }

  bool number_records() {
    return number(people_, 'I', "individual", &person_index_, &highest_person_) &&
           number(families_, 'F', "family", &family_index_, &highest_family_);
  }

  std::size_t person_at(const Ref& r) {
    // A family without a husband or wife is normal, so an empty reference gives no message.
    if (r.xref.empty()) return SIZE_MAX;
    const auto it = person_index_.find(r.xref);
    if (it == person_index_.end()) {
      note(r.line, "no individual @" + r.xref + "@, link left out");
      return SIZE_MAX;
    }
    return it->second;
  }
  std::size_t family_at(const Ref& r) {
    const auto it = family_index_.find(r.xref);
    if (it == family_index_.end()) {
      note(r.line, "no family @" + r.xref + "@, link left out");
      return SIZE_MAX;
    }
    return it->second;
  }

  bool link() {
    // The families name their spouses and children.
    for (std::size_t fi = 0; fi < families_.size(); ++fi) {
      FamilyIn& f = families_[fi];
      // Both spouses have to be known before the children are added, because add_child compares
      // each child with them.
      f.husband_at = person_at(f.husband);
      f.wife_at = person_at(f.wife);
      if (f.wife_at != SIZE_MAX && f.wife_at == f.husband_at) {
        note(f.wife.line, "the husband named as the wife too, left out");
        f.wife_at = SIZE_MAX;
      }
      for (const Ref& c : f.children) add_child(fi, person_at(c), c.line);
    }
    // An individual's own links fill what the families left open.
    for (std::size_t pi = 0; pi < people_.size(); ++pi) {
      PersonIn& p = people_[pi];
      for (const Ref& r : p.famc) {
        const std::size_t fi = family_at(r);
        // The usual case: the family named this child already and both sides agree.
        if (fi == SIZE_MAX || p.parents == fi) continue;
        add_child(fi, pi, r.line);
      }
      for (const Ref& r : p.fams) {
        const std::size_t fi = family_at(r);
        if (fi == SIZE_MAX) continue;
        FamilyIn& f = families_[fi];
        if (f.husband_at == pi || f.wife_at == pi) continue;
        // True when this individual is already a child of the family, despite the name; such a
        // person cannot become its husband or wife.
        const bool parent_of_it =
            std::find(f.children_at.begin(), f.children_at.end(), pi) != f.children_at.end();
        // An individual of unknown sex takes the husband's place when it is open and otherwise the
        // wife's. A known sex keeps to its own place.
        if (!parent_of_it && f.husband_at == SIZE_MAX && p.sex != 'F') {
          f.husband_at = pi;
        } else if (!parent_of_it && f.wife_at == SIZE_MAX && p.sex != 'M') {
          f.wife_at = pi;
        } else {
          note(r.line, "family @" + r.xref + "@ has no room for this spouse, link left out");
        }
      }
    }
    // Each spouse's marriages: those the individual lists, in its order, then the others.
    for (std::size_t pi = 0; pi < people_.size(); ++pi) {
      PersonIn& p = people_[pi];
      const auto add = [&](std::size_t fi) {
        if (fi == SIZE_MAX) return;
        const FamilyIn& f = families_[fi];
        // A link refused above may still be listed under fams; this test keeps it out of the
        // chain.
        if (f.husband_at != pi && f.wife_at != pi) return;
        if (std::find(p.marriages.begin(), p.marriages.end(), fi) == p.marriages.end()) {
          p.marriages.push_back(fi);
        }
      };
      for (const Ref& r : p.fams) {
        // Looks in the index directly, since family_at would report a missing family a second
        // time.
        const auto it = family_index_.find(r.xref);
        if (it != family_index_.end()) add(it->second);
      }
    }
    std::vector<std::size_t> order(families_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Families stand in file order; sorting by number gives marriages that the individual did not
    // list a fixed order. Listing F5 alone when F2 and F3 exist too gives 5, 2, 3.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return families_[a].number < families_[b].number;
    });
    for (const std::size_t fi : order) {
      for (const std::size_t pi : {families_[fi].husband_at, families_[fi].wife_at}) {
        if (pi == SIZE_MAX) continue;
        auto& m = people_[pi].marriages;
        if (std::find(m.begin(), m.end(), fi) == m.end()) m.push_back(fi);
      }
    }
    for (const PersonIn& p : people_) {
      if (p.marriages.size() > kMaxMarriages) {
        note(p.line, "more than 60 marriages of one individual: the data files hold no more");
        return false;
      }
    }
    for (const FamilyIn& f : families_) {
      if (f.children_at.size() > kMaxChildren) {
        note(f.line, "more than 30 children in one family: the data files hold no more");
        return false;
      }
    }
    return true;
  }

  void add_child(std::size_t fi, std::size_t pi, int line) {
    if (pi == SIZE_MAX) return;
    FamilyIn& f = families_[fi];
    PersonIn& p = people_[pi];
    // Without this test a person could become their own parent.
    if (pi == f.husband_at || pi == f.wife_at) {
      note(line, "a parent named as a child of the same family, left out");
      return;
    }
    // A child named twice by one family is linked once, without a message.
    if (p.parents == fi) return;
    // A record has room for one parents' marriage and one older sibling, so the first family to
    // name a child keeps it.
    if (p.parents != SIZE_MAX) {
      note(line, "@" + p.xref + "@ is already a child of another family, left out");
      return;
    }
    // This and the next line set the two directions of one link and belong together. The order of
    // children_at later becomes the order of birth in the sibling chain.
    p.parents = fi;
    f.children_at.push_back(pi);
  }

  TavrinImportSummary* s_;
  std::string text_;  // the file in the stored code page; the lines view it
  std::vector<Line> lines_;
  std::vector<std::size_t> records_;
  std::vector<PersonIn> people_;
  std::vector<FamilyIn> families_;
  std::unordered_map<std::string, std::size_t> person_index_, family_index_, note_index_;
  std::unordered_set<std::string> used_notes_;
  std::uint32_t highest_person_ = 0, highest_family_ = 0;
  // One map is keyed by the text in capitals, the other by the text as written. Both save repeated
  // calls into the dictionary.
  std::unordered_map<std::string, RecordNumber> names_, exact_names_;

 public:
  // The dictionary number of a text, entered when it is new. The dictionary does not tell
  // capitals from small letters; the texts as they stand are looked up first.
  RecordNumber name_number(const std::string& text) {
    if (text.empty()) return kNoRecord;
    if (const auto same = exact_names_.find(text); same != exact_names_.end()) {
      return same->second;
    }
    const std::string key = upper(text);
    const auto it = names_.find(key);
    // The spelling met first is the one entered: after "Smith", a later "SMITH" gets the same
    // number.
    const RecordNumber n = it != names_.end() ? it->second : name_add(text);
    names_[key] = n;
    exact_names_[text] = n;
    return n;
  }

  bool write_records();
};

// Splits the four date bytes into the record's three and its year offset, the reverse of what the
// export joins.
EventData event_of(const EventIn& in) {
  EventData e;
  std::copy_n(in.date.begin(), 3, e.date.begin());
  e.alt_year_offset = in.date[3];
  e.place = in.place;
  return e;
}

OrdinanceData ordinance_of(const OrdinanceIn& in) {
  OrdinanceData o;
  std::copy_n(in.date.begin(), 3, o.date.begin());
  o.temple = in.temple;
  return o;
}

bool Importer::write_records() {
  // Indexed by record number, with entry 0 unused. Entries nobody fills keep kNoRecord as their
  // number, which is how the gaps are found below.
  std::vector<IndividualBuffer> persons(highest_person_ + 1);
  std::vector<MarriageBuffer> marriages(highest_family_ + 1);
  for (PersonIn& p : people_) {
    IndividualBuffer& b = persons[p.number];
    b.number = p.number;
    IndividualRecord& r = b.record;
    r.set_surname(p.surname);
    r.set_given1(p.given[0]);
    r.set_given2(p.given[1]);
    r.set_given3(p.given[2]);
    r.set_title(p.title);
    r.set_sex(p.sex);
    r.set_birth(event_of(p.events[0]));
    r.set_christening(event_of(p.events[1]));
    r.set_death(event_of(p.events[2]));
    r.set_burial(event_of(p.events[3]));
    r.set_baptism(ordinance_of(p.ordinances[0]));
    r.set_endowment(ordinance_of(p.ordinances[1]));
    r.set_sealed_to_parents(ordinance_of(p.ordinances[2]));
    if (!p.id.empty()) r.set_id_number(p.id);
    if (p.parents != SIZE_MAX) r.set_parents_marriage(families_[p.parents].number);
    // The record names only the first marriage; the others hang on it through the next-marriage
    // links set further down.
    if (!p.marriages.empty()) r.set_own_marriage(families_[p.marriages.front()].number);
  }
  for (FamilyIn& f : families_) {
    MarriageBuffer& b = marriages[f.number];
    b.number = f.number;
    MarriageRecord& m = b.record;
    if (f.husband_at != SIZE_MAX) m.set_husband(people_[f.husband_at].number);
    if (f.wife_at != SIZE_MAX) m.set_wife(people_[f.wife_at].number);
    m.set_marriage(event_of(f.marriage));
    m.set_sealing(ordinance_of(f.sealing));
    if (f.divorced) m.set_divorced('Y');
    // Children chained from the oldest: each names the one born before it.
    RecordNumber older = kNoRecord;
    for (const std::size_t c : f.children_at) {
      // For children 4, 7 and 9, 4 gets no older sibling, 7 names 4, 9 names 7, and the marriage
      // names 9 as the youngest. This works because add_child lets a person into one family only.
      persons[people_[c].number].record.set_older_sibling(older);
      older = people_[c].number;
    }
    m.set_youngest_child(older);
  }
  // Each spouse's marriages in order, through the husband's or the wife's next-marriage link.
  for (const PersonIn& p : people_) {
    // A marriage has one next link for each spouse, as the two may have married different people
    // afterwards. Marriages 2, 5, 3 of one husband make 2 point to 5 and 5 to 3; the last link
    // stays unset.
    for (std::size_t i = 0; i + 1 < p.marriages.size(); ++i) {
      const FamilyIn& f = families_[p.marriages[i]];
      MarriageRecord& m = marriages[f.number].record;
      const RecordNumber next = families_[p.marriages[i + 1]].number;
      if (f.husband_at != SIZE_MAX && people_[f.husband_at].number == p.number) {
        m.set_husband_next_marriage(next);
      } else {
        m.set_wife_next_marriage(next);
      }
    }
  }
  if (!indiv_open(false) || !marr_open(false)) return false;
  const auto write_all = [](int slot, auto& buffers, std::size_t size) {
    // Only the unused entry 0 is there, so there is nothing to write.
    if (buffers.size() <= 1) return true;
    std::vector<std::uint8_t> bytes((buffers.size() - 1) * size);
    for (std::size_t n = 1; n < buffers.size(); ++n) {
      const auto record = buffers[n].record.bytes();
      // Record n lies at (n - 1) * size, and the whole block is written from record 1 on.
      std::copy(record.begin(), record.end(),
                bytes.begin() + static_cast<std::ptrdiff_t>((n - 1) * size));
    }
    return ubwrite_many(slot, bytes, 1);
  };
  if (!write_all(data_files.indiv, persons, indiv_layout::kSize)) return false;
  if (!write_all(data_files.marr, marriages, marr_layout::kSize)) return false;
  // Numbers nobody has are free records.
  for (std::size_t n = 1; n < persons.size(); ++n) {
    // Done after the block write, which covers the gaps too and would overwrite a record freed
    // earlier.
    if (persons[n].number == kNoRecord && !indiv_delete(static_cast<RecordNumber>(n))) return false;
  }
  for (std::size_t n = 1; n < marriages.size(); ++n) {
    if (marriages[n].number == kNoRecord && !marr_delete(static_cast<RecordNumber>(n))) {
      return false;
    }
  }
  for (PersonIn& p : people_) {
    if (p.notes.empty()) continue;
    // Notes come after the records are in the file, so the block write cannot undo a change made
    // to a record here.
    IndividualBuffer b = persons[p.number];
    if (config().flag(cfg::kSeparateNoteFiles)) {
      if (!note_file_name_usable(p.id)) {
        note(p.line, "notes kept in files named by ID need an ID that names a file, left out");
        // Only this individual's notes are lost; the import goes on and reports it.
        continue;
      }
      if (!note_file_write(note_file_name(p.id), p.notes)) return false;
    } else if (!notes_save(&b, p.notes, false)) {
      return false;
    }
    ++s_->notes;
  }
  // Set once everything is stored, so a failed write leaves both counts at zero.
  s_->people = static_cast<std::uint32_t>(people_.size());
  s_->families = static_cast<std::uint32_t>(families_.size());
  // A failure on closing counts as a failed write.
  return data_close_all();
}

// A fresh directory beside `target` for the set being built.
std::string scratch_beside(const std::filesystem::path& target) {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Sharing the target's parent lets the final step be a plain rename rather than a copy between
    // file systems.
    const std::filesystem::path p =
        target.parent_path() /
        (target.filename().string() + ".import-" + std::to_string(rd() % 1000000));
    std::error_code ec;
    // create_directory is true only when it made the directory, so a name already in use leads to
    // another attempt and never to sharing.
    if (std::filesystem::create_directory(p, ec)) return p.string();
  }
  return {};
}

bool Importer::write(const std::string& dir) {
  // Everything is closed before the result is looked at, so the files are released on failure and
  // the checker reads finished files on success.
  const bool written = write_records();
  (void)data_close_all();
  notes_close();
  ucloseall();
  if (!written) {
    s_->messages.push_back("the data files could not be written");
    return false;
  }
  const DataCheckReport check = data_check(dir);
  if (!check.sound()) {
    s_->messages.push_back("the data set made would not pass the checker:");
    s_->messages.insert(s_->messages.end(), check.problems.begin(), check.problems.end());
    return false;
  }
  return true;
}

}  // namespace

bool tavrin_import(std::string_view bytes, const std::string& target_name,
                   TavrinImportSummary* summary) {
  *summary = {};
  std::error_code ec;
  // Made absolute first, so that the parent directory used for the scratch name is known even for
  // a bare name.
  const std::filesystem::path target = std::filesystem::absolute(target_name, ec);
  if (ec) {
    summary->messages.push_back("cannot find " + target_name);
    return false;
  }
  // Remembered for the end: a directory that was there before stays after a failure, one created
  // here is removed again.
  const bool existed = std::filesystem::exists(target, ec);
  if (existed &&
      (!std::filesystem::is_directory(target, ec) || !std::filesystem::is_empty(target, ec))) {
    summary->messages.push_back(target_name +
                                " is not an empty directory: import makes a new data set");
    return false;
  }
  if (!existed && !std::filesystem::create_directories(target, ec)) {
    summary->messages.push_back("cannot create " + target_name + ": " + ec.message());
    return false;
  }
  // The target's lock: no QLN may start on it while the set is built.
  const std::string target_prefix = target.string() + "/";
  // Taken before the scratch directory is made, so a busy target costs no work.
  const DirLock lock = file_lock_directory(target_prefix);
  if (lock == DirLock::kBusy) {
    summary->messages.push_back(file_lock_busy_text(target_prefix));
    return false;
  }
  const std::string scratch = scratch_beside(target);
  bool ok = !scratch.empty();
  if (!ok) summary->messages.push_back("cannot make a directory beside " + target_name);
  if (ok) {
    // The new set is made first: names, places and temples go into its dictionary as the
    // file is read. It is made from nothing, so there is no earlier state for a journal to keep.
    usetdir(scratch + "/");
    ScopedJournalOff journal_off;
    Importer importer(summary);
    // Must precede read, which enters names in the dictionary from its first NAME line on.
    ok = data_files_create();
    if (!ok) summary->messages.push_back("the data files could not be made");
    // Each step runs only if the one before succeeded; the reasons for a failure are in the
    // messages by then.
    ok = ok && importer.read(bytes) && importer.write(scratch);
    (void)data_close_all();
    notes_close();
    ucloseall();
  }
  // Into place in one step: the lock file goes, and the finished set takes the empty target's
  // place.
  file_unlock_directory();
  // A directory can be replaced by a rename only while it is empty, so the lock file has to go
  // first.
  std::filesystem::remove(target / "qln.lck", ec);
  if (ok) {
    std::filesystem::rename(scratch, target, ec);
    if (ec) {
      summary->messages.push_back("cannot move the data set into " + target_name + ": " +
                                  ec.message());
      ok = false;
    }
  }
  if (!ok) {
    // Also clears up after a failed rename, when the finished set still lies in the scratch
    // directory.
    if (!scratch.empty()) std::filesystem::remove_all(scratch, ec);
    // remove takes away an empty directory only, so files that appeared in the target meanwhile
    // are kept.
    if (!existed) std::filesystem::remove(target, ec);
  }
  return ok;
}

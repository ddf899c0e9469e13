/*
 * Invents a family tree in memory from a seed and a size, then writes it as a complete new set of
 * data files. A generator appends people and marriages to vectors while it walks through the
 * people in index order, so each child or spouse it adds is itself visited later unless the size
 * limit is reached first. Links inside the records are record numbers counted from 1, while the
 * vectors are indexed from 0, so position i always becomes record i + 1. The writing step depends
 * on this: names, people and marriages must reach empty files in vector order, or the links would
 * point at the wrong records. The options are checked and the whole tree is finished before any
 * existing file is touched.
 */
#include "sample/sample_data.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/bytes.h"
#include "store/journal.h"
#include "store/name_dictionary.h"
#include "store/record_file.h"
#include "store/records.h"
#include "store/title_file.h"
#include "values/date.h"

namespace {

// The largest 16-bit number. Records are numbered from 1, so the last usable vector index is
// 65534.
constexpr std::uint32_t kMaxRecords = 65535;
constexpr int kLastYear = 2024;  // nobody is born, marries or dies after this
// Marks a missing 0-based index, while kNoRecord marks a missing 1-based record number. Test for
// it before converting, because kNone + 1 wraps round to 0.
constexpr std::uint32_t kNone = 0xFFFFFFFF;
constexpr int kFounderAge = 20;  // founders live at least this long: the tree grows from them

// ---- Random numbers ----

// splitmix64: small, fast and the same everywhere.
class Rng {
 public:
  // Equal seeds give equal sequences. The tree depends on how many draws are made and in which
  // order, so adding or removing a single draw changes everything generated after it.
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. n - 1 (n > 0).
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(next() % n); }
  // lo .. hi, both included.
  int between(int lo, int hi) {
    // Needs hi >= lo, because an empty range would make below() divide by zero. For between(1, 6),
    // below(6) gives 0 to 5 and adding lo gives 1 to 6.
    return lo + static_cast<int>(below(static_cast<std::uint32_t>(hi - lo + 1)));
  }
  // Draws 0 to 99, so chance(35) is true for 0 to 34, chance(0) never and chance(100) always. A
  // draw is used up in each case.
  bool chance(int percent) { return below(100) < static_cast<std::uint32_t>(percent); }
  // The span must not be empty. The result refers to the element in the caller's table, so it
  // lives as long as that table does.
  template <typename T>
  const T& pick(std::span<const T> items) {
    return items[below(static_cast<std::uint32_t>(items.size()))];
  }

 private:
  std::uint64_t state_;
};

// ---- Tables ----

// Given names and surnames of the four naming customs of the places below.
enum Culture : std::uint8_t { kEnglish, kGerman, kScandinavian, kDutch, kCultures };

constexpr std::string_view kEnglishMale[] = {
    "John",    "William",   "James",  "Thomas",    "George",    "Joseph",   "Charles",   "Samuel",
    "Henry",   "Robert",    "Edward", "David",     "Richard",   "Benjamin", "Daniel",    "Peter",
    "Andrew",  "Francis",   "Isaac",  "Jacob",     "Nathaniel", "Jonathan", "Josiah",    "Elijah",
    "Patrick", "Michael",   "Hugh",   "Alexander", "Duncan",    "Angus",    "Archibald", "Walter",
    "Albert",  "Frederick", "Arthur", "Ernest",    "Harold",    "Frank",    "Herbert",   "Alfred",
    "Louis",   "Ezra",      "Hyrum",  "Orson",     "Parley",    "Heber",    "Moses",     "Aaron",
    "Stephen", "Matthew",   "Mark",   "Paul",      "Ralph",     "Roy",      "Earl",      "Clarence",
    "Lewis",   "Martin",    "Simon",  "Timothy",   "Abraham",   "Levi",     "Reuben",    "Silas",
};
constexpr std::string_view kEnglishFemale[] = {
    "Mary",       "Elizabeth", "Sarah",   "Ann",      "Margaret", "Jane",    "Catherine",
    "Hannah",     "Susannah",  "Martha",  "Rebecca",  "Abigail",  "Rachel",  "Esther",
    "Eleanor",    "Alice",     "Agnes",   "Isabella", "Janet",    "Helen",   "Bridget",
    "Honora",     "Ellen",     "Nora",    "Emily",    "Emma",     "Clara",   "Lucy",
    "Louisa",     "Charlotte", "Harriet", "Caroline", "Julia",    "Frances", "Florence",
    "Edith",      "Ethel",     "Mildred", "Dorothy",  "Ruth",     "Lydia",   "Phoebe",
    "Temperance", "Patience",  "Mercy",   "Prudence", "Eliza",    "Amelia",  "Victoria",
    "Rose",       "Lillian",   "Grace",   "Hazel",    "Pearl",    "Viola",   "Irene",
    "Marjorie",   "Dolores",   "Joan",    "Judith",   "Susan",
};
constexpr std::string_view kGermanMale[] = {
    "Johann", "Hans",   "Friedrich", "Heinrich", "Karl",      "Wilhelm",  "Georg", "Jakob",
    "Peter",  "Conrad", "Michael",   "Philipp",  "Christoph", "Matthias", "Adam",  "Ludwig",
};
constexpr std::string_view kGermanFemale[] = {
    "Anna",      "Maria",     "Margarethe", "Katharina", "Elisabeth", "Barbara", "Johanna",
    "Christina", "Magdalena", "Sophia",     "Dorothea",  "Eva",       "Ursula",  "Regina",
};
constexpr std::string_view kScandinavianMale[] = {
    "Ole",   "Lars",  "Nils", "Anders", "Erik", "Per",  "Hans",   "Jens",
    "Niels", "Soren", "Olaf", "Gustav", "Sven", "Knud", "Halvor", "Johan",
};
constexpr std::string_view kScandinavianFemale[] = {
    "Karen", "Ingrid",   "Kirsten", "Marit", "Sigrid", "Britta", "Anne",    "Maren",
    "Kari",  "Ingeborg", "Elsa",    "Helga", "Karin",  "Astrid", "Gunhild",
};
constexpr std::string_view kDutchMale[] = {
    "Jan",    "Pieter",  "Willem", "Hendrik", "Cornelis", "Dirk",
    "Gerrit", "Jacobus", "Klaas",  "Teunis",  "Arie",     "Jacob",
};
constexpr std::string_view kDutchFemale[] = {
    "Grietje",  "Neeltje",  "Maria",    "Antje",   "Geertruida", "Aaltje",
    "Trijntje", "Jannetje", "Cornelia", "Adriana", "Hendrikje",  "Catharina",
};

constexpr std::string_view kEnglishSurnames[] = {
    "Smith",    "Johnson",  "Williams",  "Brown",     "Jones",    "Miller",   "Davis",
    "Wilson",   "Anderson", "Taylor",    "Thomas",    "Moore",    "Martin",   "Jackson",
    "Thompson", "White",    "Harris",    "Clark",     "Lewis",    "Robinson", "Walker",
    "Young",    "Allen",    "King",      "Wright",    "Scott",    "Green",    "Baker",
    "Adams",    "Nelson",   "Hill",      "Campbell",  "Mitchell", "Roberts",  "Carter",
    "Phillips", "Evans",    "Turner",    "Parker",    "Collins",  "Edwards",  "Stewart",
    "Morris",   "Murphy",   "Cook",      "Rogers",    "Morgan",   "Cooper",   "Reed",
    "Bailey",   "Bell",     "Kelly",     "Howard",    "Ward",     "Cox",      "Richardson",
    "Wood",     "Watson",   "Brooks",    "Bennett",   "Gray",     "Hughes",   "Price",
    "Sanders",  "Long",     "Ross",      "Foster",    "Powell",   "Jenkins",  "Perry",
    "Russell",  "Sullivan", "Fisher",    "Henderson", "Hamilton", "Graham",   "Wallace",
    "Cole",     "West",     "Jordan",    "Owens",     "Reynolds", "Ellis",    "Harrison",
    "Gibson",   "McDonald", "Marshall",  "Murray",    "Ford",     "Wells",    "Webb",
    "Simpson",  "Stevens",  "Tucker",    "Porter",    "Hunter",   "Hicks",    "Crawford",
    "Henry",    "Boyd",     "Mason",     "Kennedy",   "Warren",   "Dixon",    "Burns",
    "Gordon",   "Shaw",     "Holmes",    "Rice",      "Hunt",     "Black",    "Daniels",
    "Palmer",   "Mills",    "Grant",     "Knight",    "Ferguson", "Stone",    "Hawkins",
    "Dunn",     "Perkins",  "Hudson",    "Spencer",   "Stephens", "Pierce",   "O'Brien",
    "O'Connor", "Ryan",     "Byrne",     "Walsh",     "Doyle",    "McCarthy", "Gallagher",
    "Quinn",    "MacLeod",  "MacKenzie", "Fraser",    "Munro",    "Sinclair", "Cameron",
    "Lamont",   "Drummond", "Pratt",     "Kimball",   "Snow",     "Whitney",  "Woodruff",
    "Richards", "Cannon",   "Benson",
};
constexpr std::string_view kGermanSurnames[] = {
    "Schmidt", "Schneider", "Fischer", "Weber",    "Wagner",  "Becker",     "Hoffmann", "Schulz",
    "Koch",    "Richter",   "Klein",   "Wolf",     "Neumann", "Zimmermann", "Braun",    "Hartmann",
    "Krueger", "Lang",      "Mueller", "Schaefer", "Bauer",   "Keller",
};
constexpr std::string_view kScandinavianSurnames[] = {
    "Hansen",    "Larsen",    "Jensen",   "Nielsen", "Olsen",  "Christensen", "Pedersen",
    "Johansson", "Lindqvist", "Berg",     "Dahl",    "Haugen", "Bakken",      "Andersen",
    "Eriksson",  "Nilsson",   "Petersen", "Lund",    "Strand", "Solberg",
};
constexpr std::string_view kDutchSurnames[] = {
    "de Vries", "van Dijk", "Bakker", "Visser",  "Smit",         "Mulder", "de Groot",
    "Bos",      "Vos",      "Meijer", "de Jong", "van den Berg", "Jansen", "Dekker",
};

struct Customs {
  std::span<const std::string_view> male, female, surnames;
};
// Indexed by Culture, so the rows must stay in the order of that enum.
constexpr std::array<Customs, kCultures> kCustoms = {{
    {kEnglishMale, kEnglishFemale, kEnglishSurnames},
    {kGermanMale, kGermanFemale, kGermanSurnames},
    {kScandinavianMale, kScandinavianFemale, kScandinavianSurnames},
    {kDutchMale, kDutchFemale, kDutchSurnames},
}};

constexpr std::string_view kMaleTitles[] = {"Rev.", "Dr.", "Capt.", "Col.", "Esq.", "Sgt."};

// The order matters: the European regions come first and kUsEast is the first one overseas.
// may_move tests to >= kUsEast, add_founder draws below kUsEast to stay in Europe, and
// kRegionOpens has one entry per region in this order.
enum Region : std::uint8_t {
  kEngland,
  kScotland,
  kIreland,
  kGermany,
  kScandinavia,
  kNetherlands,
  kUsEast,
  kUsMidwest,
  kUsWest,
  kCanada,
  kRegions
};

struct Place {
  std::string_view town, county, state, country;
  Region region;
};

// Each region needs at least one row here, because place_in takes a random number modulo the count
// of its places. Info::home and by_region_ hold indexes into this table.
constexpr Place kPlaces[] = {
    {"Canterbury", "Kent", "England", "United Kingdom", kEngland},
    {"Maidstone", "Kent", "England", "United Kingdom", kEngland},
    {"York", "Yorkshire", "England", "United Kingdom", kEngland},
    {"Leeds", "Yorkshire", "England", "United Kingdom", kEngland},
    {"Norwich", "Norfolk", "England", "United Kingdom", kEngland},
    {"Exeter", "Devon", "England", "United Kingdom", kEngland},
    {"Plymouth", "Devon", "England", "United Kingdom", kEngland},
    {"Preston", "Lancashire", "England", "United Kingdom", kEngland},
    {"Bath", "Somerset", "England", "United Kingdom", kEngland},
    {"Aylesbury", "Buckinghamshire", "England", "United Kingdom", kEngland},
    {"Tewkesbury", "Gloucestershire", "England", "United Kingdom", kEngland},
    {"Northampton", "Northamptonshire", "England", "United Kingdom", kEngland},
    {"Newark", "Nottinghamshire", "England", "United Kingdom", kEngland},
    {"Edinburgh", "Midlothian", "Scotland", "United Kingdom", kScotland},
    {"Perth", "Perthshire", "Scotland", "United Kingdom", kScotland},
    {"Inverness", "Inverness-shire", "Scotland", "United Kingdom", kScotland},
    {"Paisley", "Renfrewshire", "Scotland", "United Kingdom", kScotland},
    {"Cork", "Cork", "Munster", "Ireland", kIreland},
    {"Kilkenny", "Kilkenny", "Leinster", "Ireland", kIreland},
    {"Galway", "Galway", "Connacht", "Ireland", kIreland},
    {"Armagh", "Armagh", "Ulster", "Ireland", kIreland},
    {"Heidelberg", "Rhein-Neckar", "Baden", "Germany", kGermany},
    {"Tuebingen", "Tuebingen", "Wuerttemberg", "Germany", kGermany},
    {"Kassel", "Kassel", "Hessen", "Germany", kGermany},
    {"Bremen", "Bremen", "Bremen", "Germany", kGermany},
    {"Trier", "Trier", "Rheinland", "Germany", kGermany},
    {"Bergen", "Hordaland", "Norway", "Norway", kScandinavia},
    {"Lillehammer", "Oppland", "Norway", "Norway", kScandinavia},
    {"Aalborg", "Nordjylland", "Denmark", "Denmark", kScandinavia},
    {"Odense", "Fyn", "Denmark", "Denmark", kScandinavia},
    {"Uppsala", "Uppsala", "Sweden", "Sweden", kScandinavia},
    {"Vaexjoe", "Kronoberg", "Sweden", "Sweden", kScandinavia},
    {"Leiden", "Zuid-Holland", "Holland", "Netherlands", kNetherlands},
    {"Utrecht", "Utrecht", "Utrecht", "Netherlands", kNetherlands},
    {"Groningen", "Groningen", "Groningen", "Netherlands", kNetherlands},
    {"Boston", "Suffolk", "Massachusetts", "USA", kUsEast},
    {"Salem", "Essex", "Massachusetts", "USA", kUsEast},
    {"Plymouth", "Plymouth", "Massachusetts", "USA", kUsEast},
    {"Hartford", "Hartford", "Connecticut", "USA", kUsEast},
    {"New Haven", "New Haven", "Connecticut", "USA", kUsEast},
    {"Albany", "Albany", "New York", "USA", kUsEast},
    {"Kingston", "Ulster", "New York", "USA", kUsEast},
    {"Lancaster", "Lancaster", "Pennsylvania", "USA", kUsEast},
    {"Germantown", "Philadelphia", "Pennsylvania", "USA", kUsEast},
    {"Williamsburg", "James City", "Virginia", "USA", kUsEast},
    {"Concord", "Merrimack", "New Hampshire", "USA", kUsEast},
    {"Burlington", "Chittenden", "Vermont", "USA", kUsEast},
    {"Columbus", "Franklin", "Ohio", "USA", kUsMidwest},
    {"Kirtland", "Lake", "Ohio", "USA", kUsMidwest},
    {"Nauvoo", "Hancock", "Illinois", "USA", kUsMidwest},
    {"Springfield", "Sangamon", "Illinois", "USA", kUsMidwest},
    {"Terre Haute", "Vigo", "Indiana", "USA", kUsMidwest},
    {"Council Bluffs", "Pottawattamie", "Iowa", "USA", kUsMidwest},
    {"Independence", "Jackson", "Missouri", "USA", kUsMidwest},
    {"Madison", "Dane", "Wisconsin", "USA", kUsMidwest},
    {"Salt Lake City", "Salt Lake", "Utah", "USA", kUsWest},
    {"Provo", "Utah", "Utah", "USA", kUsWest},
    {"Logan", "Cache", "Utah", "USA", kUsWest},
    {"Manti", "Sanpete", "Utah", "USA", kUsWest},
    {"St. George", "Washington", "Utah", "USA", kUsWest},
    {"Ogden", "Weber", "Utah", "USA", kUsWest},
    {"Rexburg", "Madison", "Idaho", "USA", kUsWest},
    {"Mesa", "Maricopa", "Arizona", "USA", kUsWest},
    {"Sacramento", "Sacramento", "California", "USA", kUsWest},
    {"Portland", "Multnomah", "Oregon", "USA", kUsWest},
    {"Halifax", "Halifax", "Nova Scotia", "Canada", kCanada},
    {"Kingston", "Frontenac", "Ontario", "Canada", kCanada},
    {"Toronto", "York", "Ontario", "Canada", kCanada},
    {"Trois-Rivieres", "Saint-Maurice", "Quebec", "Canada", kCanada},
    {"Cardston", "Cardston", "Alberta", "Canada", kCanada},
    {"Victoria", "Vancouver Island", "British Columbia", "Canada", kCanada},
};

// The first nine codes, SLAKE to IDAHO, are the ones temple() prefers for homes in kUsWest, so new
// codes belong after them.
constexpr std::string_view kTempleCodes[] = {
    "SLAKE", "LOGAN", "MANTI", "SGEOR", "ARIZO", "IFALL", "PROVO", "OGDEN", "IDAHO", "ALBER",
    "LANGE", "OAKLA", "SWISS", "LONDO", "NZEAL", "HAWAI", "WASHI", "SEATT", "JRIVE", "DALLA",
};

// When people first settle a region, and where they move on to from it.
constexpr std::array<int, kRegions> kRegionOpens = {0, 0, 0, 0, 0, 0, 1630, 1800, 1847, 1760};

// Nobody returns to Europe once overseas. The founding year of the target region is not looked at
// here; settle() checks it separately.
bool may_move(Region from, Region to) {
  switch (from) {
    case kUsEast:
      return to == kUsEast || to == kUsMidwest || to == kUsWest || to == kCanada;
    case kUsMidwest:
      return to == kUsMidwest || to == kUsWest;
    case kUsWest:
      return to == kUsWest || to == kUsMidwest;
    case kCanada:
      return to == kCanada || to == kUsMidwest || to == kUsWest;
    default:  // Europe: within the country, or overseas
      return to == from || to >= kUsEast;
  }
}

// ---- Dates ----

struct Day {
  int year = 0, month = 0, day = 0;
};

// Entry 0 is a filler so that months 1 to 12 index directly. February always has 28 days, so 29
// February is never produced and no leap year test is needed.
constexpr std::array<int, 13> kMonthDays = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Needs a month from 1 to 12 and days >= 0. For 20 December plus 60, day 80 loses 31 and becomes
// 49 January of the next year, then loses 31 again and becomes 18 February.
Day day_later(Day d, int days) {
  d.day += days;
  while (d.day > kMonthDays[static_cast<std::size_t>(d.month)]) {
    d.day -= kMonthDays[static_cast<std::size_t>(d.month)];
    if (++d.month > 12) {
      d.month = 1;
      ++d.year;
    }
  }
  return d;
}

// ---- The name dictionary in memory ----

// Builds the records name_add would write, in the same order and with the same links, without
// reading the file for every text.
class NameTree {
 public:
  // The root text takes record 1 before anything else, so a search in intern() always has a record
  // to start from. It is entered in the index too, so interning that text finds record 1 instead
  // of adding a second one.
  NameTree() {
    records_.push_back({.text = std::string(kNameRootText)});
    index_[key(kNameRootText)] = 1;
  }

  // Gives the record number of a text, adding it when it is new; an empty text gives kNoRecord.
  // The text is cut to kNameTextMax before the lookup, so long texts with the same beginning share
  // a record. Case is ignored for ASCII letters, and the spelling that came first is the one kept.
  std::uint16_t intern(std::string_view text) {
    text = text.substr(0, kNameTextMax);
    if (text.empty()) return kNoRecord;
    std::string k = key(text);
    if (auto it = index_.find(k); it != index_.end()) return it->second;
    // The number the new record will have once it is appended: with 4 records present it will be
    // record 5, at position 4.
    auto number = static_cast<RecordNumber>(records_.size() + 1);
    std::size_t parent = 0;
    for (;;) {
      // r and link refer into records_, so the link must be set before the push_back below, which
      // may move the whole vector. Texts that compare lower or equal go left and greater ones go
      // right, down to the first free link.
      NameRecord& r = records_[parent];
      RecordNumber& link = name_compare(text, r.text) <= 0 ? r.left : r.right;
      if (link == kNoRecord) {
        link = number;
        break;
      }
      parent = static_cast<std::size_t>(link) - 1;
    }
    records_.push_back({.text = std::string(text)});
    index_.emplace(std::move(k), number);
    return number;
  }

  std::size_t size() const { return records_.size(); }
  const std::vector<NameRecord>& records() const { return records_; }

 private:
  // Folds only a to z; other bytes stay as they are. The key serves the hash lookup alone, while
  // the tree is ordered by name_compare on the stored text.
  static std::string key(std::string_view text) {
    std::string k(text);
    for (char& c : k) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return k;
  }

  std::vector<NameRecord> records_;
  std::unordered_map<std::string, RecordNumber> index_;
};

// ---- The family tree ----

struct Info {
  // A space means the sex is not known, which happens only for stillborn children. live() makes no
  // marriages for them.
  char sex = ' ';
  int birth_year = 0;
  int death_year = 0;  // 0: living
  int home = 0;        // index into kPlaces
  // Index into marriages_ of the marriage this person was born to, or kNone for founders and for
  // spouses who came in from outside the tree.
  std::uint32_t parents = kNone;
  // Index of the newest marriage of this person. It lets add_marriage append to the chain without
  // walking it from the start.
  std::uint32_t last_marriage = kNone;
  Culture culture = kEnglish;
  // Views into the constant tables above, so they stay valid however the vectors grow. A given
  // name may be empty.
  std::string_view surname, given1, given2;
  bool stillborn = false;
  bool processed = false;  // no marriages of its own will be made for this person
  // Set by add_marriage for each known spouse. live() and relative_spouse() pass over such people,
  // so a spouse is not married a second time from their own side.
  bool married = false;
};

// Holds the growing tree. people_[i] is the record to be written and info_[i] holds the facts
// needed while generating about the same person; the two are appended together and nobody is
// removed, so an index stays valid for the whole run.
class Generator {
 public:
  // The options must have passed sample_check_options, because a start_mrin beyond kMaxRin + 1
  // would make the unsigned subtraction wrap. Marriages are limited both by the record count and
  // by the MRINs left above the starting one.
  Generator(const SampleOptions& options)
      : rng_(options.seed),
        max_people_(options.people),
        max_marriages_(std::min<std::uint32_t>(kMaxRecords, kMaxRin + 1 - options.start_mrin)) {
    for (std::uint32_t i = 0; i < std::size(kPlaces); ++i) {
      by_region_[kPlaces[i].region].push_back(static_cast<int>(i));
    }
    // add_person keeps references into these while it appends: they must never reallocate.
    people_.reserve(max_people_);
    info_.reserve(max_people_);
  }

  // Visits people in the order they were added until the limit is reached. Those added last may
  // never be visited and then have no marriages of their own.
  void run() {
    // Several unrelated lines, so that a large tree has old generations too.
    std::uint32_t founders = std::clamp<std::uint32_t>(max_people_ / 400, 1, 24);
    // One founder per 400 people, from 1 to 24: 200 people start with 1, 4000 with 10 and 20000
    // with 24.
    for (std::uint32_t i = 0; i < founders && !full(); ++i) add_founder();
    std::uint32_t next = 0;
    while (people_.size() < max_people_) {
      // Everyone so far has been visited and the tree is still too small, so the lines have died
      // out. A new founder always adds a person here, which keeps the loop from stalling.
      if (next == people_.size()) {
        add_founder();
        continue;
      }
      live(next++);
    }
  }

  const std::vector<IndividualRecord>& people() const { return people_; }
  const std::vector<MarriageRecord>& marriages() const { return marriages_; }
  const NameTree& names() const { return names_; }

 private:
  bool full() const { return people_.size() >= max_people_; }

  // ---- Places and dates ----

  int place_in(Region region) {
    const std::vector<int>& list = by_region_[region];
    return list[rng_.below(static_cast<std::uint32_t>(list.size()))];
  }

  // In 35 of 100 cases the move stays within the region. Otherwise one of the other regions is
  // drawn that may_move allows and that is already open. From kUsEast in 1790 only kCanada (1760)
  // qualifies; from kUsMidwest in 1810 nothing does, as kUsWest opens in 1847, so the family stays
  // in its region.
  int settle(int home, int year) {
    Region from = kPlaces[home].region;
    if (rng_.chance(35)) return place_in(from);
    std::array<Region, kRegions> allowed{};
    std::uint32_t n = 0;
    for (std::uint8_t r = 0; r < kRegions; ++r) {
      auto to = static_cast<Region>(r);
      if (to != from && may_move(from, to) && year >= kRegionOpens[r]) allowed[n++] = to;
    }
    return place_in(n == 0 ? from : allowed[rng_.below(n)]);
  }

  Day random_day(int year) {
    int month = rng_.between(1, 12);
    return {year, month, rng_.between(1, kMonthDays[static_cast<std::size_t>(month)])};
  }

  // A date as a family historian would have found it: the older, the vaguer.
  EventData event_date(Day d) {
    EventData e;
    DateParts parts{.year = static_cast<std::uint16_t>(d.year)};
    struct Shares {
      int full, month, year, about, before;  // the rest: AFT
    };
    // Shares out of 100 for each way of writing a date. From 1920 on they add up to 100 with no
    // share for before, so neither "before" nor "after" occurs for those years.
    Shares s = d.year < 1750   ? Shares{40, 10, 22, 18, 5}
               : d.year < 1850 ? Shares{58, 10, 14, 12, 3}
               : d.year < 1920 ? Shares{76, 8, 8, 6, 1}
                               : Shares{90, 4, 3, 3, 0};
    // One draw is compared with the running sum of the shares. For the year 1700, 0-39 gives a
    // full date, 40-49 month and year, 50-71 the bare year, 72-89 about, 90-94 before and 95-99
    // after. The bare year needs no action, because parts already holds it.
    int r = rng_.between(0, 99);
    bool has_month = false;
    if (r < s.full) {
      parts.month = static_cast<std::uint8_t>(d.month);
      parts.day = static_cast<std::uint8_t>(d.day);
      has_month = true;
    } else if (r < s.full + s.month) {
      parts.month = static_cast<std::uint8_t>(d.month);
      has_month = true;
    } else if (r < s.full + s.month + s.year) {
    } else if (r < s.full + s.month + s.year + s.about) {
      parts.qualifier = kQualifierAbout;
    } else if (r < s.full + s.month + s.year + s.about + s.before) {
      parts.qualifier = kQualifierBefore;
    } else {
      parts.qualifier = kQualifierAfter;
    }
    e.date = date_pack(parts);
    // Before the calendar change the year turned in March: 12 FEB 1718/19.
    if (has_month && d.year < 1752 && d.month <= 3 && rng_.chance(40)) e.alt_year_offset = 1;
    return e;
  }

  // Leaves out parts of the place for some events: 4 of 100 have no place at all, 6 only state and
  // country, 8 lack the county and 4 the country. A level left empty becomes kNoRecord through
  // intern().
  void event_place(EventData& e, int home) {
    const Place& p = kPlaces[home];
    int r = rng_.between(0, 99);
    std::array<std::string_view, 4> levels = {p.town, p.county, p.state, p.country};
    if (r < 4) {
      levels = {};
    } else if (r < 10) {
      levels = {"", "", p.state, p.country};
    } else if (r < 18) {
      levels[1] = "";
    } else if (r < 22) {
      levels[3] = "";
    }
    for (std::size_t i = 0; i < levels.size(); ++i) e.place[i] = names_.intern(levels[i]);
  }

  EventData event(Day d, int home) {
    EventData e = event_date(d);
    event_place(e, home);
    return e;
  }

  // A status word is kept in the date field as a packed date with its code in the month and with
  // year and day 0. mark_divorced() relies on date_status() to tell it from a real date.
  static PackedDateBytes status(std::uint8_t code) {
    return date_pack({.year = 0, .month = code, .day = 0, .qualifier = 0});
  }

  // Homes in kUsWest take one of the first nine codes in 60 of 100 cases. The rest, and all other
  // homes, draw from the whole table.
  std::uint16_t temple(int home) {
    if (kPlaces[home].region == kUsWest && rng_.chance(60)) {
      return names_.intern(kTempleCodes[rng_.below(9)]);
    }
    return names_.intern(rng_.pick(std::span<const std::string_view>(kTempleCodes)));
  }

  // An ordinance performed in the temple: a full date no earlier than `from` and a temple code.
  OrdinanceData temple_work(int from, int home) {
    OrdinanceData o;
    // No date is earlier than 1877, whatever the caller asks for. The upper end is raised along
    // with from, so that between() never receives an empty range.
    from = std::max(from, 1877);
    int to = std::max(from, kLastYear);
    Day d = random_day(rng_.between(from, to));
    o.date = date_pack({.year = static_cast<std::uint16_t>(d.year),
                        .month = static_cast<std::uint8_t>(d.month),
                        .day = static_cast<std::uint8_t>(d.day)});
    if (rng_.chance(95)) o.temple = temple(home);
    return o;
  }

  // temple_percent is the chance of a temple code beside the status word; with 0 the temple is
  // left unset.
  OrdinanceData status_word(std::uint8_t code, int home, int temple_percent) {
    OrdinanceData o;
    o.date = status(code);
    if (rng_.chance(temple_percent)) o.temple = temple(home);
    return o;
  }

  // The three ordinances of a person, each with only the status words its field accepts.
  void ordinances(IndividualRecord& r, const Info& p) {
    // For the living the age is counted up to kLastYear.
    int age = p.death_year != 0 ? p.death_year - p.birth_year : kLastYear - p.birth_year;
    // Earliest year for baptism and for sealing to parents. Someone born in 1900 gets 1908;
    // someone born in 1860 gets 1868, which temple_work then raises to 1877.
    int proxy_from = p.birth_year < 1850 ? 1877 : p.birth_year + 8;
    int roll = rng_.between(0, 99);
    OrdinanceData baptism, endowment, sealed;
    // There are three cases: stillborn, under eight, and everyone else. An ordinance that no
    // branch fills stays an empty OrdinanceData and is stored like that at the end.
    if (p.stillborn) {
      if (roll < 60) baptism.date = status(kStatusStillborn);
      if (rng_.chance(50)) sealed.date = status(kStatusStillborn);
    } else if (age < 8) {
      if (roll < 40) {
        baptism.date = status(kStatusChild);
      } else if (roll < 55 && age == 0) {
        baptism.date = status(kStatusInfant);
      }
      if (rng_.chance(50)) endowment.date = status(kStatusChild);
      if (p.parents != kNone && rng_.chance(40)) sealed = temple_work(proxy_from, p.home);
    } else {
      // Of 100 people, 35 get a dated baptism, 7 submitted, 5 cleared, 3 completed, 1 uncleared
      // and 1 a note reference; 48 get nothing. Each ordinance has a draw of its own, so the three
      // do not depend on one another.
      if (roll < 35) {
        baptism = temple_work(proxy_from, p.home);
      } else if (roll < 42) {
        baptism = status_word(kStatusSubmitted, p.home, 10);
      } else if (roll < 47) {
        baptism = status_word(kStatusCleared, p.home, 10);
      } else if (roll < 50) {
        baptism = status_word(kStatusCompleted, p.home, 50);
      } else if (roll < 51) {
        baptism = status_word(kStatusUncleared, p.home, 0);
      } else if (roll < 52) {
        baptism.date = status(kStatusSeeNotes);
      }
      int e = rng_.between(0, 99);
      if (e < 30) {
        // An endowment waits until the age of 19: someone born in 1900 gets 1919 at the earliest,
        // although baptism may be dated from 1908.
        endowment = temple_work(std::max(proxy_from, p.birth_year + 19), p.home);
      } else if (e < 35) {
        endowment = status_word(kStatusSubmitted, p.home, 10);
      } else if (e < 40) {
        endowment = status_word(kStatusCleared, p.home, 10);
      } else if (e < 43) {
        endowment = status_word(kStatusCompleted, p.home, 50);
      }
      int s = rng_.between(0, 99);
      bool born_in_covenant = kPlaces[p.home].region == kUsWest && p.birth_year >= 1880;
      if (p.parents == kNone) {
        if (s < 5) sealed = status_word(kStatusSubmitted, p.home, 0);
      } else if (born_in_covenant && s < 40) {
        sealed = status_word(kStatusBic, p.home, 0);
      } else if (s < 65) {
        // Both groups end up with a 25 in 100 chance of a dated sealing. Those born in the
        // covenant have already used up 0-39 above, so 40-64 is left and the limit of 65 accepts
        // all of it; for the others the limit is 25 and 25-64 stays empty.
        if (s < 25 + (born_in_covenant ? 40 : 0)) sealed = temple_work(proxy_from, p.home);
      } else if (s < 67) {
        sealed.date = status(kStatusDns);
      } else if (s < 71) {
        sealed = status_word(kStatusSubmitted, p.home, 10);
      } else if (s < 75) {
        sealed = status_word(kStatusCleared, p.home, 10);
      }
    }
    r.set_baptism(baptism);
    r.set_endowment(endowment);
    r.set_sealed_to_parents(sealed);
  }

  // ---- People ----

  // Age at death at least min_age; 0 means the person is still living.
  int death_year_for(int birth_year, int min_age, bool* stillborn) {
    *stillborn = false;
    int age;
    // Out of 1000 births before 1900 with min_age 0, 0-14 are stillborn, 15-94 die at 0 to 4,
    // 95-124 at 5 to 17 and the rest as adults. From 1900 on the second group shrinks to 15-39 and
    // the third becomes 40-69.
    int r = rng_.between(0, 999);
    int infant = birth_year < 1900 ? 80 : 25;
    if (min_age == 0 && r < 15) {
      *stillborn = true;
      age = 0;
    } else if (min_age == 0 && r < 15 + infant) {
      age = rng_.between(0, 4);
    } else if (min_age <= 5 && r < 45 + infant) {
      age = rng_.between(5, 17);
    } else {
      // The mean of two draws gathers ages around 56, between 18 and 95. The maximum then keeps
      // founders and spouses alive for as long as the caller needs them.
      age = 18 + (rng_.between(0, 77) + rng_.between(0, 77)) / 2;
      age = std::max(age, min_age);
    }
    int year = birth_year + age;
    // A death after kLastYear has not happened yet: born in 1960 with an age of 80 gives 2040, so
    // 0 is returned and the person is living.
    return year > kLastYear ? 0 : year;
  }

  // Every sex other than 'F' draws from the male names, including the space used for an unknown
  // sex.
  std::string_view given_name(char sex, Culture culture) {
    const Customs& c = kCustoms[culture];
    return rng_.pick(sex == 'F' ? c.female : c.male);
  }

  std::string_view surname_of(Culture culture) { return rng_.pick(kCustoms[culture].surnames); }

  // The naming custom of someone born in a place: the country's own, and in the New World
  // mostly the English one.
  Culture culture_of(int home, Culture family) {
    switch (kPlaces[home].region) {
      case kGermany:
        return kGerman;
      case kScandinavia:
        return kScandinavian;
      case kNetherlands:
        return kDutch;
      case kUsEast:
      case kUsMidwest:
      case kUsWest:
      case kCanada:
        return rng_.chance(75) ? kEnglish : family;
      default:
        return kEnglish;
    }
  }

  // Makes one of two shapes: four and five digits such as 0042-00917, or K10000 to K999999. The
  // longest takes 10 characters plus the terminator, so 16 are enough.
  std::string id_number() {
    char text[16];
    if (rng_.chance(50)) {
      std::snprintf(text, sizeof text, "%04u-%05u", rng_.below(10000), rng_.below(100000));
    } else {
      std::snprintf(text, sizeof text, "K%u", 10000 + rng_.below(990000));
    }
    return text;
  }

  // A new individual: names, events, ordinances; the links are set by the caller.
  std::uint32_t add_person(char sex, int birth_year, int home, std::uint32_t parents,
                           std::string_view surname, Culture culture, int min_age) {
    // The only way to get kNone back. Callers must either test for it or make sure beforehand that
    // there is room.
    if (full()) return kNone;
    auto index = static_cast<std::uint32_t>(people_.size());
    people_.emplace_back();
    info_.emplace_back();
    IndividualRecord& r = people_.back();
    Info& p = info_.back();
    p.birth_year = birth_year;
    p.home = home;
    p.parents = parents;
    p.surname = surname;
    p.culture = culture;
    // Decided first, because the sex, the names, the title and the events below all depend on how
    // long the person lived.
    p.death_year = death_year_for(birth_year, min_age, &p.stillborn);
    p.sex = (p.stillborn && rng_.chance(30)) ? ' ' : sex;

    // Children are often named after a parent; a son with his father's names is a Jr.
    std::string_view title;
    const Info* father = nullptr;
    if (parents != kNone) {
      // The father is looked up through the marriage, so the marriage must exist with its husband
      // set before its children are added. h counts from 1 and info_ from 0.
      RecordNumber h = marriages_[parents].husband();
      if (h != kNoRecord) father = &info_[h - 1u];
    }
    if (father != nullptr && p.sex == 'M' && rng_.chance(12)) {
      p.given1 = father->given1;
      p.given2 = father->given2;
      if (!p.given2.empty() && rng_.chance(50)) title = "Jr.";
    } else {
      // The custom used for this person's first names may differ from the family's, which
      // p.culture keeps. A German family in America may thus use an English name for one child and
      // still pass the German custom on.
      Culture naming = culture_of(home, culture);
      p.given1 = given_name(p.sex, naming);
      int middle = birth_year < 1750 ? 15 : birth_year < 1850 ? 40 : 70;
      if (rng_.chance(middle)) p.given2 = given_name(p.sex, naming);
    }
    // Done after the names are drawn, so some stillborn children keep a name and others have only
    // the surname.
    if (p.stillborn && rng_.chance(40)) p.given1 = p.given2 = {};
    std::string_view given3;
    if (!p.given2.empty() && rng_.chance(4)) given3 = given_name(p.sex, culture);
    // A living person has death_year 0, which makes the difference negative, so these titles go
    // only to men who died at 25 or older. A "Jr." given above is not replaced.
    if (title.empty() && p.sex == 'M' && p.death_year - birth_year >= 25 && rng_.chance(3)) {
      title = rng_.pick(std::span<const std::string_view>(kMaleTitles));
    }

    r.set_surname(names_.intern(surname));
    r.set_given1(names_.intern(p.given1));
    r.set_given2(names_.intern(p.given2));
    r.set_given3(names_.intern(given3));
    r.set_title(names_.intern(title));
    r.set_sex(p.sex);

    Day born = random_day(birth_year);
    bool christened = birth_year < 1900 && !p.stillborn && rng_.chance(45);
    // The birth may be left out only when there is a christening, so each person has at least one
    // of the two events.
    if (!christened || rng_.chance(80)) r.set_birth(event(born, home));
    if (christened) r.set_christening(event(day_later(born, rng_.between(0, 60)), home));
    if (p.death_year != 0 && rng_.chance(88)) {
      // A stillborn child dies on the day of birth; for the others month and day are drawn freely
      // within the year of death.
      Day died = p.stillborn ? born : random_day(p.death_year);
      bool before_birth =
          died.year == born.year &&
          (died.month < born.month || (died.month == born.month && died.day < born.day));
      // A death in the birth year may have been drawn before the birthday, such as March for a
      // child born in June. It is then moved to the day of birth.
      if (before_birth) died = born;
      r.set_death(event(died, home));
      // A burial is recorded only together with a death, and follows it by one to four days.
      if (rng_.chance(55)) r.set_burial(event(day_later(died, rng_.between(1, 4)), home));
    }
    ordinances(r, p);
    if (rng_.chance(12)) r.set_id_number(id_number());
    return index;
  }

  void add_founder() {
    char sex = rng_.chance(50) ? 'M' : 'F';
    int year = rng_.between(1560, 1700);
    // Founders born before 1640 get one of the six European regions (0-5). From 1640 on the range
    // grows by one, so that kUsEast can be drawn too.
    Region region = static_cast<Region>(rng_.below(year >= 1640 ? kUsEast + 1 : kUsEast));
    int home = place_in(region);
    Culture culture = culture_of(home, kEnglish);
    (void)add_person(sex, year, home, kNone, surname_of(culture), culture, kFounderAge);
  }

  // Someone of the other sex already in the tree, not married, of about the same age and not
  // a brother or sister; kNone when none turns up quickly.
  std::uint32_t relative_spouse(std::uint32_t person, int year) {
    const Info& p = info_[person];
    // pending_ keeps men in slot 0 and women in slot 1, so a man searches slot 1 and a woman slot
    // 0.
    std::vector<std::uint32_t>& pool = pending_[p.sex == 'M' ? 1 : 0];
    for (int tries = 0; tries < 12 && !pool.empty(); ++tries) {
      std::uint32_t slot = rng_.below(static_cast<std::uint32_t>(pool.size()));
      std::uint32_t c = pool[slot];
      const Info& q = info_[c];
      // People who married after they were put in the pool are weeded out only when they are
      // drawn. The last entry takes the free slot, which is cheap, and the order of the pool does
      // not matter because slots are drawn at random. Each removal uses up one of the 12 tries.
      if (q.processed || q.married) {
        pool[slot] = pool.back();
        pool.pop_back();
        continue;
      }
      // A missing parents' marriage is kNone for everybody who lacks one, so two such values must
      // not count as the same parents.
      bool siblings = q.parents != kNone && q.parents == p.parents;
      bool alive = q.death_year == 0 || q.death_year > year + 1;
      // Ages may differ by up to 8 years and the candidate must be at least 16 at the wedding. One
      // who fails stays in the pool, as they may suit somebody else.
      if (c != person && !siblings && alive && std::abs(q.birth_year - p.birth_year) <= 8 &&
          year - q.birth_year >= 16) {
        return c;
      }
    }
    return kNone;
  }

  // Adds the marriage of a and b (either may be kNone) and chains it behind each spouse's
  // earlier marriages.
  std::uint32_t add_marriage(std::uint32_t a, std::uint32_t b, int year, int home) {
    // When the marriage numbers are used up nothing is changed and kNone is returned; live() then
    // makes no further marriage for that person.
    if (marriages_.size() >= max_marriages_) return kNone;
    auto index = static_cast<std::uint32_t>(marriages_.size());
    auto number = static_cast<RecordNumber>(index + 1);
    marriages_.emplace_back();
    MarriageRecord& m = marriages_.back();
    std::uint32_t husband = a, wife = b;
    // Only the sex of a is looked at, so b must be of the other sex. A woman passed with an
    // unknown spouse swaps too, which leaves the husband as kNone and puts her in as the wife.
    if (a != kNone && info_[a].sex == 'F') std::swap(husband, wife);
    if (husband != kNone) m.set_husband(static_cast<RecordNumber>(husband + 1));
    if (wife != kNone) m.set_wife(static_cast<RecordNumber>(wife + 1));
    if (rng_.chance(92)) m.set_marriage(event(random_day(year), home));
    m.set_divorced(rng_.chance(70) ? 'N' : '\0');
    int s = rng_.between(0, 99);
    // A sealing is recorded only when both spouses are known.
    if (husband != kNone && wife != kNone) {
      if (s < 30) {
        m.set_sealing(temple_work(year, home));
      } else if (s < 35) {
        m.set_sealing(status_word(kStatusSubmitted, home, 10));
      } else if (s < 40) {
        m.set_sealing(status_word(kStatusCleared, home, 10));
      } else if (s < 42) {
        m.set_sealing(status_word(kStatusDns, home, 0));
      }
    }
    for (std::uint32_t spouse : {husband, wife}) {
      if (spouse == kNone) continue;
      Info& p = info_[spouse];
      // The first marriage hangs on the person and each later one on the marriage before it. For a
      // man with marriages 5 and 9, his record names 5 and marriage 5 names 9 as the husband's
      // next. The wife's chain uses a link of its own, since her other marriages differ from his.
      // last_marriage may move on only after the old end of the chain has been linked.
      if (p.last_marriage == kNone) {
        people_[spouse].set_own_marriage(number);
      } else if (p.sex == 'M') {
        marriages_[p.last_marriage].set_husband_next_marriage(number);
      } else {
        marriages_[p.last_marriage].set_wife_next_marriage(number);
      }
      p.last_marriage = index;
      p.married = true;
    }
    return index;
  }

  void mark_divorced(std::uint32_t marriage, int home) {
    MarriageRecord& m = marriages_[marriage];
    m.set_divorced('Y');
    OrdinanceData sealing = m.sealing();
    // Only a sealing with a real date can be cancelled, and half of those are; a status word or an
    // empty sealing is left alone.
    if (date_status(sealing.date) == 0 && !date_is_empty(sealing.date) && rng_.chance(50)) {
      m.set_sealing(status_word(rng_.chance(70) ? kStatusCancelled : kStatusDnsCan, home, 0));
    }
  }

  // Position k in the table is the weight of k children. With the table for 1900 and later, a draw
  // of 30 loses 10 and then 12, and the remaining 8 is below 25, which gives 2 children. The total
  // is added up here, so the weights may be changed without keeping them at 100.
  int child_count(int year) {
    static constexpr std::array<int, 13> kOld = {8, 6, 8, 9, 10, 10, 10, 9, 8, 7, 6, 5, 4};
    static constexpr std::array<int, 13> kNew = {10, 12, 25, 22, 14, 8, 4, 2, 1, 1, 1, 0, 0};
    const std::array<int, 13>& w = year < 1900 ? kOld : kNew;
    int total = 0;
    for (int x : w) total += x;
    int r = rng_.between(0, total - 1);
    for (std::size_t k = 0; k < w.size(); ++k) {
      if (r < w[k]) return static_cast<int>(k);
      r -= w[k];
    }
    return 0;
  }

  // Children in birth order, born from the marriage year until `until`.
  void add_children(std::uint32_t marriage, int year, int until, int home) {
    MarriageRecord& m = marriages_[marriage];
    RecordNumber husband = m.husband(), wife = m.wife();
    // until can only shrink in these steps. A wife born in 1850 has no children after 1895, even
    // when the marriage lasts longer.
    if (wife != kNoRecord) until = std::min(until, info_[wife - 1u].birth_year + 45);
    if (husband != kNoRecord) {
      const Info& f = info_[husband - 1u];
      until = std::min(until, f.birth_year + 60);
      if (f.death_year != 0) until = std::min(until, f.death_year + 1);
    }
    until = std::min(until, kLastYear);
    // Children take the father's surname, or the mother's when he is not known.
    const Info* parent = husband != kNoRecord ? &info_[husband - 1u]
                         : wife != kNoRecord  ? &info_[wife - 1u]
                                              : nullptr;
    Culture culture = parent != nullptr ? parent->culture : culture_of(home, kEnglish);
    std::string_view surname = parent != nullptr ? parent->surname : surname_of(culture);
    // The number wished for; the loop below stops earlier when until is passed or the tree is
    // full.
    int count = child_count(year);
    int born = year + rng_.between(0, 2);
    RecordNumber older = kNoRecord;
    for (int k = 0; k < count && born <= until && !full(); ++k) {
      char sex = rng_.chance(51) ? 'M' : 'F';
      // The loop has just checked that the tree is not full, so this cannot return kNone and c + 1
      // is a valid record number.
      std::uint32_t c = add_person(sex, born, home, marriage, surname, culture, 0);
      auto number = static_cast<RecordNumber>(c + 1);
      IndividualRecord& child = people_[c];
      child.set_parents_marriage(static_cast<RecordNumber>(marriage + 1));
      // Each child points to the next older one and the marriage to the youngest. Children 11, 12
      // and 13 are thus reached from the marriage as 13, 12, 11, so they must be added in order of
      // birth.
      child.set_older_sibling(older);
      marriages_[marriage].set_youngest_child(number);
      older = number;
      const Info& ci = info_[c];
      // Offered as a possible spouse for others only with a known sex and, if dead, an age of at
      // least 18. The age at the wedding itself is tested in relative_spouse().
      if ((ci.sex == 'M' || ci.sex == 'F') && (ci.death_year == 0 || ci.death_year - born >= 18)) {
        pending_[ci.sex == 'M' ? 0 : 1].push_back(c);
      }
      born += rng_.between(1, 3);
    }
  }

  // The marriages of one person and the children they bring.
  void live(std::uint32_t person) {
    // This reference stays valid while spouses and children are appended below, because the
    // constructor reserved room for everyone.
    Info& p = info_[person];
    if (p.processed || p.married) return;
    // Set before the early returns, so that a person who stays single is not picked as a spouse
    // later either.
    p.processed = true;
    if (p.sex != 'M' && p.sex != 'F') return;
    int last = p.death_year != 0 ? p.death_year : kLastYear;
    if (last - p.birth_year < 18 || rng_.chance(12)) return;
    int year = p.birth_year + (p.sex == 'M' ? rng_.between(20, 32) : rng_.between(17, 28));
    int home = p.home;
    if (rng_.chance(18)) home = settle(home, year);
    // At most three marriages, each more than a year before the person's last year and at least
    // ten years before kLastYear.
    for (int round = 0; round < 3 && year < last - 1 && year <= kLastYear - 10 && !full();
         ++round) {
      std::uint32_t spouse = kNone;
      if (rng_.chance(2)) {
        // The other spouse is not known.
      } else if (rng_.chance(25) && (spouse = relative_spouse(person, year)) != kNone) {
        info_[spouse].processed = true;
      } else {
        char sex = p.sex == 'M' ? 'F' : 'M';
        Culture culture = culture_of(home, p.culture);
        int age = sex == 'M' ? rng_.between(19, 35) : rng_.between(17, 30);
        // The spouse is born age years before the wedding and must reach age + 1, so they live at
        // least into the year after it. The parents are unknown.
        spouse = add_person(sex, year - age, home, kNone, surname_of(culture), culture, age + 1);
        if (spouse == kNone) return;
        info_[spouse].processed = true;
      }
      std::uint32_t m = add_marriage(person, spouse, year, home);
      if (m == kNone) return;
      int spouse_death = spouse != kNone ? info_[spouse].death_year : 0;
      // Last year of the marriage as far as the spouse goes; a living or unknown spouse counts as
      // there until kLastYear.
      int ends = spouse_death != 0 ? spouse_death : kLastYear;
      bool divorce = year >= 1920 && rng_.chance(8);
      if (divorce) ends = std::min(ends, year + rng_.between(2, 15));
      // Children stop at the death of either spouse or at the divorce, whichever comes first.
      add_children(m, year, std::min(ends, last), home);
      if (divorce) mark_divorced(m, home);
      // Without a divorce, another marriage is possible only if the spouse died at least three
      // years before the person's own last year.
      if (!divorce && (spouse_death == 0 || spouse_death >= last - 2)) return;
      if (ends - p.birth_year > 60 || !rng_.chance(divorce ? 75 : 60)) return;
      // A man born in 1800 who dies in 1870 and whose wife dies in 1840 is 40 then, so he goes on
      // in 60 of 100 cases and marries again between 1841 and 1843.
      year = ends + rng_.between(1, 3);
    }
  }

  Rng rng_;
  std::uint32_t max_people_;
  std::uint32_t max_marriages_;
  NameTree names_;
  std::vector<IndividualRecord> people_;
  std::vector<Info> info_;
  std::vector<MarriageRecord> marriages_;
  std::array<std::vector<std::uint32_t>, 2> pending_;  // marriageable men, women
  // Indexes into kPlaces grouped by region, filled once in the constructor.
  std::array<std::vector<int>, kRegions> by_region_;
};

// ---- Writing ----

bool write_title(const SampleOptions& options) {
  data_files.title = uopen(kTitleFileName, UF_RDWR | UF_HEADER, title_layout::kSize);
  if (data_files.title == kNoSlot) return false;
  std::array<std::uint8_t, title_layout::kSize> title{};
  // The header just created is read first and only the two starting numbers are changed, so its
  // other contents are kept. The file stays open on success and on failure; the caller closes it.
  if (!ubread(data_files.title, title, 1)) return false;
  put_u32le(title, title_layout::kFirstRin, options.start_rin);
  put_u32le(title, title_layout::kFirstMrin, options.start_mrin);
  return ubwrite(data_files.title, title, 1);
}

bool write_names(const NameTree& names) {
  const std::vector<NameRecord>& records = names.records();
  for (std::uint32_t i = 0; i < records.size(); ++i) {
    // name_save gets only the number, so the encoded record must already be in the shared buffer
    // of name_current(). Number i + 1 is the one that intern() handed out and that other records
    // link to.
    name_record_encode(records[i], name_current().bytes);
    if (!name_save(static_cast<RecordNumber>(i + 1))) return false;
  }
  return true;
}

bool write_records(const Generator& g) {
  const std::vector<IndividualRecord>& people = g.people();
  for (std::uint32_t i = 0; i < people.size(); ++i) {
    IndividualBuffer b{.number = static_cast<RecordNumber>(i + 1), .record = people[i]};
    // The links were made on the assumption that the files hand out 1, 2, 3 and so on. Any other
    // number from indiv_alloc would leave them pointing at the wrong people, so writing stops
    // there. The marriages below follow the same rule.
    if (indiv_alloc() != b.number || !indiv_write(b, b.number)) return false;
  }
  const std::vector<MarriageRecord>& marriages = g.marriages();
  for (std::uint32_t i = 0; i < marriages.size(); ++i) {
    MarriageBuffer b{.number = static_cast<RecordNumber>(i + 1), .record = marriages[i]};
    if (marr_alloc() != b.number || !marr_write(b, b.number)) return false;
  }
  return true;
}

}  // namespace

// Gives 0 for a starting RIN out of range. With 99999 as the highest RIN, a start of 1 allows
// 65535 people, where the record count is the limit, and a start of 90000 allows 10000.
std::uint32_t sample_max_people(std::uint32_t first_rin) {
  if (first_rin == 0 || first_rin > kMaxRin) return 0;
  return std::min<std::uint32_t>(kMaxRecords, kMaxRin + 1 - first_rin);
}

// An empty text means the options are good; otherwise it is the reason for the refusal. The
// starting RIN is tested before the number of people, so the limit computed from it is at least 1.
std::string sample_check_options(const SampleOptions& options) {
  if (options.start_rin == 0 || options.start_rin > kMaxRin) {
    return "the starting RIN must be 1 to 99999";
  }
  if (options.start_mrin == 0 || options.start_mrin > kMaxRin) {
    return "the starting MRIN must be 1 to 99999";
  }
  std::uint32_t most = sample_max_people(options.start_rin);
  if (options.people == 0 || options.people > most) {
    return "the number of people must be 1 to " + std::to_string(most) +
           (options.start_rin > 1 ? " with this starting RIN" : "");
  }
  return {};
}

// Returns false for bad options, which are reported, or when a file step fails. summary may be
// null and is filled only on success.
bool sample_data_generate(const SampleOptions& options, SampleSummary* summary) {
  if (std::string why = sample_check_options(options); !why.empty()) {
    ufile_message("Cannot make sample data: " + why);
    return false;
  }
  Generator generator(options);
  generator.run();

  // A new data set made from nothing: there is no earlier state for a journal to keep.
  ScopedJournalOff journal_off;
  data_close_all();
  // The notes of the people being replaced must not be shown for the new ones.
  if (!uunlink("notes2.dat") && !u_missing) return false;
  bool ok = data_files_create() && write_title(options);
  data_close_all();
  // The start numbers are loaded after write_title has stored them and the files are closed, and
  // before any record is written.
  if (ok) start_numbers_load();
  // Each step runs only if the one before succeeded, while the files are closed in either case.
  ok = ok && write_names(generator.names()) && write_records(generator);
  data_close_all();
  if (ok && summary != nullptr) {
    summary->people = static_cast<std::uint32_t>(generator.people().size());
    summary->marriages = static_cast<std::uint32_t>(generator.marriages().size());
    summary->names = static_cast<std::uint32_t>(generator.names().size());
  }
  return ok;
}

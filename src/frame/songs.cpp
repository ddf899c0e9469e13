// The five genealogy songs of the Facts and Fun menu: words and melodies.
#include "frame/music_player.h"

namespace {

constexpr const char* kTreeWords[] = {
    "Every branch and every leaf,",
    "Every joy and every grief,",
    "Written down in ink and pen:",
    "Those who came before us, then.",
    "",
    "Father's father, mother's kin,",
    "Where the story did begin;",
    "Add a name and close the book,",
    "Come again and take a look.",
};
// Only the first string sets tempo, octave, length and style; the second relies on them carrying
// over. Its ">C<" returns to octave 4 after one high note.
constexpr const char* kTreeMelody[] = {
    "T120 O4 L4 MN C E G E F A G2 E G F D E C D2",
    "C E G >C< B A G2 F A G E F D C2",
};

constexpr const char* kTrunkWords[] = {
    "Up in the attic, under the eaves,",
    "Grandmother's trunk with its letters and leaves,",
    "A ribbon, a locket, a photograph worn:",
    "The day that her eldest, my grandpa, was born.",
};
// With T100 and L8 a plain note lasts 0.3 seconds, G4 0.6 and the dotted E4. 0.9. The second
// string changes from legato to normal notes.
constexpr const char* kTrunkMelody[] = {
    "T100 O4 L8 ML G4 E F G4 A G E4 C D E4. P8 F4 D E F4 G F D4 <B> C D4.",
    "P8 MN E4 C D E4 F E C4 <A> B >C4 D E F G2 A4 G4 C2",
};

constexpr const char* kCensusWords[] = {
    "Ten years apart the census came,",
    "And every time they spelled the name",
    "A little different, line by line:",
    "But still I know the folks are mine.",
};
// The staccato set by MS would carry into the next song played, so every melody here opens with
// its own T, O, L and M settings.
constexpr const char* kCensusMelody[] = {
    "T140 O4 L4 MS D D A A B B A2 G G F# F# E E D2",
    "A A G G F# F# E2 A A G G F# F# E2",
};

constexpr const char* kRootsWords[] = {
    "The roots run deep beneath the ground,",
    "Where all the quiet names are found;",
    "We dig with patience, year by year,",
    "And one by one the names appear.",
};
// The first string starts in octave 3 and ends in 4, hence the "<" that opens the second. That one
// ends in octave 4 too, so the leading O3 is what keeps a repeat from starting an octave high.
constexpr const char* kRootsMelody[] = {
    "T90 O3 L4 MN G >C C. D8 E2 D C D E C2. P4",
    "<G >C C. D8 E2 F E D C D2. P4 E F G2 F E D E C2.",
};

constexpr const char* kLamentWords[] = {
    "I found my great-great-grandfather, and I was filled with pride,",
    "Until I read the parish book and saw on the other side",
    "A second wife, a second son, a farm across the sea:",
    "Now every branch has branches, and none of them is me.",
};
constexpr const char* kLamentMelody[] = {
    "T110 O4 L8 MN E E E4 D C D4 E4 G4 G2 P4 A A A4 G E G4 A4 >C4< B2 P4",
    "G G G4 E C D4 E4 D4 C2",
};

// Taking the arrays by reference keeps their sizes, from which the spans get their lengths; a line
// added above needs no count changed.
template <std::size_t W, std::size_t M>
constexpr Song song(const char* title, const char* const (&words)[W],
                    const char* const (&melody)[M]) {
  return {.title = title, .words = words, .melody = melody};
}

// The order gives the song numbers used in the header: 1, 3 and 4, the ones played twice, are The
// Family Tree, The Census Taker and Roots Run Deep.
constexpr Song kSongs[] = {
    song("The Family Tree", kTreeWords, kTreeMelody),
    song("Grandmother's Trunk", kTrunkWords, kTrunkMelody),
    song("The Census Taker", kCensusWords, kCensusMelody),
    song("Roots Run Deep", kRootsWords, kRootsMelody),
    song("The Genealogist's Lament", kLamentWords, kLamentMelody),
};

}  // namespace

std::span<const Song> genealogy_songs() { return kSongs; }

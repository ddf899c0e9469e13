/*
 * Plays melodies written as strings of note letters and commands on the speaker, and runs the menu
 * that shows and plays the songs. music_play() reads character by character and holds each note
 * back as pending, because its sharp, length and dots come after the letter; the next note, an
 * octave step or the end of the melody makes it sound. Octave, tempo, default length and
 * articulation live in one shared player and carry over from one call to the next until
 * music_reset().
 */
#include "frame/music_player.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/product.h"
#include "console/menu.h"
#include "console/screen.h"

namespace {

// The twelve semitones of octave 3, C to B, in Hz.
constexpr std::array<int, 12> kSemitones = {523, 554, 587, 622, 659, 698,
                                            740, 784, 830, 880, 932, 988};
// A rest sounds at a pitch nobody hears.
constexpr int kSilent = 32767;
constexpr int kLowestOctave = 0;
constexpr int kHighestOctave = 7;

// The semitone of each letter A-G within its octave.
constexpr std::array<int, 7> kLetterSemitone = {9, 11, 0, 2, 4, 5, 7};

struct Player {
  int octave = 4;
  int tempo = 120;
  int length = 4;  // the default length
  char articulation = 'N';
  // The pending note.
  char note = 0;     // 0 none, 'A'-'G' or 'P'
  int modifier = 0;  // +1 sharp, -1 flat
  // Belongs to the pending note alone; once that has sounded, it falls back to the default length.
  int note_length = 4;
  int dots = 0;
};

Player g_player;

// Takes letters A to G only; the caller handles 'P' itself, which would index beyond the table. In
// octave 4, C flat gives -1, so semitone 11 of octave 3, 988 Hz; B sharp gives 12, so semitone 0
// of octave 5, 523 doubled twice, 2092 Hz.
int frequency_of(const Player& p) {
  int semitone = kLetterSemitone[static_cast<std::size_t>(p.note - 'A')] + p.modifier;
  int octave = p.octave;
  // C flat and B sharp are the neighbouring semitones of the next octave.
  if (semitone < 0) {
    semitone += 12;
    --octave;
  } else if (semitone > 11) {
    semitone -= 12;
    ++octave;
  }
  int hz = kSemitones[static_cast<std::size_t>(semitone)];
  for (int o = 3; o < octave; ++o) hz *= 2;
  for (int o = 3; o > octave; --o) hz /= 2;
  return hz;
}

void play_pending(Player& p) {
  if (p.note == 0) return;
  int sounding = 7;
  int parts = 8;
  if (p.articulation == 'L') {
    sounding = 1;
    parts = 1;
  } else if (p.articulation == 'S') {
    sounding = 3;
    parts = 4;
  }
  // Hundredths of a second: a whole note lasts 24000 / tempo, a note of length n an n-th of
  // it, and each dot multiplies by 3/2.
  long long three = 1;
  long long two = 1;
  for (int i = 0; i < p.dots; ++i) {
    three *= 3;
    two *= 2;
  }
  // A quarter note at tempo 120 gives 24000 / 480 = 50; with articulation 'N' it sounds for 7 * 50
  // / 8 = 43 and rests for 6, fractions dropped. Neither divisor can be 0, since settle() ignores
  // numbers below 1.
  const long long whole = 24000 / (static_cast<long long>(p.tempo) * p.note_length);
  const auto sound = static_cast<int>(sounding * whole * three / (two * parts));
  const auto rest = static_cast<int>((parts - sounding) * whole * three / (two * parts));
  const int hz = p.note == 'P' ? kSilent : frequency_of(p);
  if (hz > 0) spk_tone(hz, sound);
  if (rest > 0) spk_tone(kSilent, rest);
  // Clears the pending note so that it cannot sound twice or pass its sharp and dots to the next
  // one.
  p.note = 0;
  p.modifier = 0;
  p.dots = 0;
  p.note_length = p.length;
}

// What the number being read belongs to.
enum class Pending { kNone, kLength, kOctave, kTempo, kArticulation };

// The number read after a command, or after a note, takes effect when the next character
// comes (or the string ends). A 0 keeps the value it would replace.
void settle(Player& p, Pending command, long number) {
  if (number <= 0) return;
  const int n = static_cast<int>(number);
  switch (command) {
    case Pending::kLength:
      p.length = n;
      p.note_length = n;
      break;
    case Pending::kOctave:
      p.octave = std::clamp(n, kLowestOctave, kHighestOctave);
      break;
    case Pending::kTempo:
      p.tempo = n;
      break;
    default:
      if (p.note != 0) p.note_length = n;
      break;
  }
}

}  // namespace

void music_reset() { g_player = Player{}; }

bool music_play(std::span<const char* const> melody) {
  Player& p = g_player;
  for (const char* text : melody) {
    Pending command = Pending::kNone;
    // -1 means that no digit has been read; settle() then changes nothing.
    long number = -1;
    for (const char* c = text; *c != '\0'; ++c) {
      if (kbd_break_pressed()) {
        play_pending(p);
        return false;
      }
      if (*c >= '0' && *c <= '9') {
        // The cap keeps a long run of digits from overflowing. "12" goes from -1 to 1 and then to
        // 12.
        number = std::min(99999L, std::max(number, 0L) * 10 + (*c - '0'));
        continue;
      }
      const char ch = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
      // After 'M' the letters N, L and S choose the articulation, so the L of "ML" must be caught
      // before the switch takes it for the length command. Another letter is handled as if it
      // stood alone.
      if (command == Pending::kArticulation) {
        command = Pending::kNone;
        if (ch == 'N' || ch == 'L' || ch == 'S') {
          p.articulation = ch;
          continue;
        }
      }
      settle(p, command, number);
      command = Pending::kNone;
      number = -1;
      switch (ch) {
        case '#':
        case '+':
          p.modifier = 1;
          break;
        case '-':
          p.modifier = -1;
          break;
        case '.':
          ++p.dots;
          break;
        case '<':
        case '>':
          // The pending note goes first, because its pitch is worked out from the octave at the
          // moment it sounds.
          play_pending(p);
          p.octave = std::clamp(p.octave + (ch == '<' ? -1 : 1), kLowestOctave, kHighestOctave);
          break;
        case 'A':
        case 'B':
        case 'C':
        case 'D':
        case 'E':
        case 'F':
        case 'G':
        case 'P':
          play_pending(p);
          p.note = ch;
          break;
        case 'L':
          command = Pending::kLength;
          break;
        case 'O':
          command = Pending::kOctave;
          break;
        case 'T':
          command = Pending::kTempo;
          break;
        case 'M':
          command = Pending::kArticulation;
          break;
        default:
          break;
      }
    }
    // A number at the end of a string is settled here, but the note stays pending, so its dots or
    // length may open the next string.
    settle(p, command, number);
  }
  play_pending(p);
  return true;
}

void song_show(const Song& song) {
  attr_normal();
  scr_clear();
  const int n = static_cast<int>(song.words.size()) + 3;
  // Centres the text within 20 rows; from 17 lines of words on it starts at row 0.
  int row = std::max(0, (20 - n) / 2);
  const int title_length = static_cast<int>(std::strlen(song.title));
  const int title_col = std::max(0, (79 - title_length) / 2);
  scr_goto(row++, title_col);
  scr_repeat('-', title_length);
  scr_goto(row++, title_col);
  scr_puts(song.title);
  scr_goto(row++, title_col);
  scr_repeat('-', title_length);
  ++row;
  std::size_t longest = 0;
  for (const char* line : song.words) longest = std::max(longest, std::strlen(line));
  const int col = std::max(0, (79 - static_cast<int>(longest)) / 2);
  for (const char* line : song.words) {
    // Further lines are left out, so the words do not run below row 21.
    if (row > 21) break;
    scr_goto(row++, col);
    scr_puts(line);
  }
}

void songs_menu() {
  const std::span<const Song> songs = genealogy_songs();
  std::vector<MenuEntry> table;
  for (const Song& s : songs) table.push_back({.title = s.title});
  table.push_back({.title = "Return to Facts and Fun Menu"});
  table.push_back({.title = nullptr});
  for (;;) {
    const int choice =
        menu_run(table.data(), "PLAY GENEALOGY SONGS", "Which song do you wish to hear?", 36);
    // Choices count from 1. The entry after the last song is the way back, and any number outside
    // the songs also leaves.
    if (choice < 1 || choice > static_cast<int>(songs.size())) return;
    const Song& song = songs[static_cast<std::size_t>(choice - 1)];
    song_show(song);
    // Tied to the order of genealogy_songs(): the first, third and fourth songs play twice, unless
    // a break ends the first pass.
    const bool twice = choice == 1 || choice == 3 || choice == 4;
    if (music_play(song.melody) && twice) (void)music_play(song.melody);
    msg_wait("");
  }
}

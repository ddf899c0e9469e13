// The music player and the genealogy songs: a song is a title with its words and a melody
// written as music strings in a small note language, played on the speaker.
//
// The note language (letters in either case):
//   A-G      a note; "#" or "+" after it makes it sharp, "-" flat; a number after it is its
//            length (4 a quarter note, 8 an eighth); each "." makes it half as long again
//   P        a rest, with the same length and dots
//   Ln       the default length of the notes that follow
//   On       the octave (0-7; 4 at the start), "<" and ">" one lower or higher
//   Tn       the tempo in quarter notes a minute (120 at the start)
//   MN ML MS normal (7/8 sounding), legato (all) or staccato (3/4) notes
// Anything else is passed over. The settings carry over from one string, and one song, to
// the next.
#pragma once

#include <span>

// A song: its title, its lines of words, its music strings.
struct Song {
  const char* title;
  std::span<const char* const> words;
  std::span<const char* const> melody;
};

// The five songs.
std::span<const Song> genealogy_songs();

// "Genealogy Songs": the PLAY GENEALOGY SONGS menu; a chosen song is shown and played (songs 1,
// 3 and 4 twice through) until its end or Ctrl-C.
void songs_menu();

// Clears the screen and draws the title and words of a song, centred.
void song_show(const Song& song);

// Plays the music strings; true when played to the end, false when stopped with Ctrl-C.
bool music_play(std::span<const char* const> melody);

// Back to the player's settings at start-up (octave 4, tempo 120, length 4, normal notes).
void music_reset();

/*
 * Checks the music player by its effects: melodies go through music_play on a scripted console,
 * and the tones the host logs are compared with expected lines. The player's settings outlive a
 * call, so tests start from music_reset and reset again where a case must not inherit from the
 * last. The genealogy songs are also played through and shown.
 */
#include "frame/music_player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/scripted_console.h"

namespace {

class MusicPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override { music_reset(); }

  // The tones a melody plays, as the host logs them ("TONE hz ticks").
  std::vector<std::string> tones(std::vector<const char*> melody, bool* finished = nullptr) {
    // The log keeps growing during a test, so its length before playing marks where this melody's
    // tones begin.
    const std::size_t before = console_.log().size();
    const bool done = music_play(melody);
    if (finished != nullptr) *finished = done;
    return {console_.log().begin() + static_cast<std::ptrdiff_t>(before), console_.log().end()};
  }

  ScriptedConsole console_;
};

// Frequency 32767 is the logged form of silence, as the P2 case shows. Legato leaves no gap: a
// quarter C is one tone of 9 ticks, and T60 doubles it to 18.
TEST_F(MusicPlayerTest, NotesSoundAsWritten) {
  struct Case {
    const char* what;
    const char* melody;
    std::vector<std::string> tones;
  };
  // A quarter note at tempo 120 takes 50 hundredths: 43 sounding and 6 silent when normal,
  // 9 and 1 timer ticks.
  const Case kCases[] = {
      {"a quarter C", "C", {"TONE 1046 7", "TONE 32767 1"}},
      {"dotted", "C.", {"TONE 1046 11", "TONE 32767 1"}},
      {"legato eighth", "ML C8", {"TONE 1046 4"}},
      {"staccato", "MS C", {"TONE 1046 6", "TONE 32767 2"}},
      {"sharp and flat", "ML C# D-", {"TONE 1108 9", "TONE 1108 9"}},
      {"octaves", "ML O2 A >A", {"TONE 440 9", "TONE 880 9"}},
      {"rest", "ML P2", {"TONE 32767 18"}},
      {"default length", "ML L2 C D4", {"TONE 1046 18", "TONE 1174 9"}},
      {"tempo", "ML T60 C", {"TONE 1046 18"}},
      {"a zero keeps the value", "ML T0 L0 O0 C", {"TONE 1046 9"}},
      {"octaves stop at 0 and 7", "ML O9 C O7 > C", {"TONE 8368 9", "TONE 8368 9"}},
      {"C flat is the B below", "ML C-", {"TONE 988 9"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    music_reset();
    EXPECT_EQ(tones({c.melody}), c.tones);
  }
}

TEST_F(MusicPlayerTest, SettingsCarryOverAndCtrlCStops) {
  EXPECT_EQ(tones({"MS O5", "C"}), (std::vector<std::string>{"TONE 2092 6", "TONE 32767 2"}));
  music_reset();
  // The key waits before playing starts, so the stop must come ahead of the first tone.
  console_.keys("^C");
  // Starts as true so that only music_play can make the check below pass.
  bool finished = true;
  EXPECT_TRUE(tones({"C D E F G"}, &finished).empty());
  EXPECT_FALSE(finished);
}

TEST_F(MusicPlayerTest, EverySongHasWordsAndPlaysToItsEnd) {
  ASSERT_EQ(genealogy_songs().size(), 5u);
  for (const Song& song : genealogy_songs()) {
    SCOPED_TRACE(song.title);
    EXPECT_FALSE(song.words.empty());
    bool finished = false;
    EXPECT_GT(
        tones(std::vector<const char*>(song.melody.begin(), song.melody.end()), &finished).size(),
        8u);
    EXPECT_TRUE(finished);
    song_show(song);
    EXPECT_NE(console_.screen().find(song.title), std::string::npos);
  }
}

}  // namespace

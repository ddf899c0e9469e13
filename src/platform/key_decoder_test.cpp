/*
 * Feeds byte strings to a decoder, drains the events it queued and compares them with literal
 * expectations. One table of single keys serves two tests: the first decodes each entry and passes
 * the result through the configuration's key map, the second checks that no sequence of the
 * decoder's own table is absent from it. Another table holds streams in which sequences run
 * together, are cut off or are dropped. A seeded random run then checks value ranges and recovery.
 * Table cases and seeds each get a new decoder, because held buttons and partial sequences persist
 * between feeds.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/config_block.h"
#include "base/keys.h"

namespace {

InputEvent ext(std::uint8_t scan_code) { return InputEvent::extended(scan_code); }
InputEvent key(std::uint8_t ascii) { return InputEvent::key(ascii); }
InputEvent rejected() { return {InputKind::kRejected, 0, {}}; }
// Takes the row first, counted from 0, while a report gives the column first, counted from 1:
// `<0;11;6M` is click(5, 10, 1).
InputEvent click(int row, int col, std::uint8_t buttons, bool motion = false) {
  InputEvent e{InputKind::kMouse, 0, {}};
  e.mouse = {row, col, buttons, motion};
  return e;
}

// Gives failure messages readable text; gtest would print an InputEvent as raw bytes.
std::string describe(const InputEvent& e) {
  switch (e.kind) {
    case InputKind::kKey:
      return "key " + std::to_string(e.code);
    case InputKind::kExtended:
      return "extended " + std::to_string(e.code);
    case InputKind::kRejected:
      return "rejected";
    case InputKind::kMouse:
      return "mouse " + std::to_string(e.mouse.row) + "," + std::to_string(e.mouse.col) +
             " buttons " + std::to_string(e.mouse.buttons) + (e.mouse.motion ? " motion" : "");
  }
  return "?";
}

// Calls next() until it returns nullopt, so the queue is empty afterwards. A partial sequence
// stays pending: call timeout() first if it should be resolved too.
std::vector<InputEvent> drain(KeyDecoder& d) {
  std::vector<InputEvent> out;
  while (auto e = d.next()) out.push_back(*e);
  return out;
}

std::string hex(std::string_view bytes) {
  std::string out;
  // Read as unsigned char so that 0xc3 prints as c3 and not as a sign-extended int.
  for (unsigned char c : bytes) {
    // Two digits, a space and the terminating NUL.
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02x ", c);
    out += buf;
  }
  return out;
}

// The KeyCode a raw key becomes through the configuration's key map.
int key_code(const InputEvent& e) {
  if (e.kind == InputKind::kKey) return config().key_map(e.code);
  // Extended keys sit above the 128 ASCII keys in the map: F1, scan code 59, is looked up at 187.
  // The sum is an int, so F12 gives 262 without wrapping.
  return config().key_map(128 + e.code);
}

struct KeyCase {
  // A string that knows its length, since the NUL key's single byte would read as empty in a plain
  // C string.
  std::string bytes;
  InputEvent event;
  int key_code;  // after the default key map
  // True for ESC and ESC O, which are keys themselves but also begin longer sequences, so only
  // timeout() can settle them.
  bool needs_timeout = false;
};

// One line per terminal key: the raw PC key it must become and the KeyCode the default key map
// makes of it.
const std::vector<KeyCase>& key_cases() {
  // Built on the first call and then shared by the tests that walk it.
  static const std::vector<KeyCase> cases = {
      {"\x1bOP", ext(59), KEY_SAVE},
      {"\x1bOQ", ext(60), KEY_QUIT},
      {"\x1bOR", ext(61), KEY_F3},
      {"\x1bOS", ext(62), KEY_F4},
      {"\x1b[11~", ext(59), KEY_SAVE},
      {"\x1b[12~", ext(60), KEY_QUIT},
      {"\x1b[13~", ext(61), KEY_F3},
      {"\x1b[14~", ext(62), KEY_F4},
      {"\x1b[[A", ext(59), KEY_SAVE},
      {"\x1b[[B", ext(60), KEY_QUIT},
      {"\x1b[[C", ext(61), KEY_F3},
      {"\x1b[[D", ext(62), KEY_F4},
      {"\x1b[15~", ext(63), 0},
      {"\x1b[[E", ext(63), 0},
      {"\x1b[17~", ext(64), 0},
      {"\x1b[18~", ext(65), KEY_F7},
      {"\x1b[19~", ext(66), KEY_F8},
      {"\x1b[20~", ext(67), 0},
      {"\x1b[21~", ext(68), KEY_F10},
      {"\x1b[23~", ext(133), 0},
      {"\x1b[24~", ext(134), 0},
      {"\x1b[A", ext(72), KEY_UP},
      {"\x1b[B", ext(80), KEY_DOWN},
      {"\x1b[C", ext(77), KEY_RIGHT},
      {"\x1b[D", ext(75), KEY_LEFT},
      {"\x1bOA", ext(72), KEY_UP},
      {"\x1bOB", ext(80), KEY_DOWN},
      {"\x1bOC", ext(77), KEY_RIGHT},
      {"\x1bOD", ext(75), KEY_LEFT},
      {"\x1b[H", ext(71), KEY_HOME},
      {"\x1bOH", ext(71), KEY_HOME},
      {"\x1b[1~", ext(71), KEY_HOME},
      {"\x1b[7~", ext(71), KEY_HOME},
      {"\x1b[F", ext(79), KEY_END},
      {"\x1bOF", ext(79), KEY_END},
      {"\x1b[4~", ext(79), KEY_END},
      {"\x1b[8~", ext(79), KEY_END},
      {"\x1b[5~", ext(73), KEY_PGUP},
      {"\x1b[6~", ext(81), KEY_PGDN},
      {"\x1b[2~", ext(82), KEY_INS},
      {"\x1b[3~", ext(83), KEY_DEL},
      {"\x1b[1;5D", ext(115), KEY_WORD_LEFT},
      {"\x1b[1;5C", ext(116), KEY_WORD_RIGHT},
      {"\x1bOd", ext(115), KEY_WORD_LEFT},
      {"\x1bOc", ext(116), KEY_WORD_RIGHT},
      {"\x1b[1;5H", ext(119), KEY_FIRST},
      {"\x1b[1;5F", ext(117), KEY_LAST},
      {"\x1b[1;5~", ext(119), KEY_FIRST},
      {"\x1b[4;5~", ext(117), KEY_LAST},
      {"\x1b[7^", ext(119), KEY_FIRST},
      {"\x1b[8^", ext(117), KEY_LAST},
      {"\x1b[Z", ext(15), KEY_WORD_LEFT},
      {"\x1bOM", key(13), KEY_ENTER},
      // Plain bytes (the terminal's erase byte is 127 here).
      {"\x7f", key(8), KEY_BACKSPACE},
      {"\x08", key(127), KEY_RUBOUT},
      {std::string(1, '\0'), ext(3), 0},
      {"\r", key(13), KEY_ENTER},
      {"\x03", key(3), KEY_BREAK},
      {"\x13", key(19), KEY_SAVE},
      {"\x11", key(17), KEY_QUIT},
      {"\x0a", key(10), KEY_LEFT},
      {"\x09", key(9), KEY_UP},
      {"\x0b", key(11), KEY_DOWN},
      {"\x0c", key(12), KEY_RIGHT},
      {"\x10", key(16), KEY_PREV},
      {"\x17", key(23), KEY_WORD_RIGHT},
      {"\x04", key(4), KEY_F8},
      {"\x0e", key(14), KEY_LOOKUP},
      {"\x01", key(1), 0},
      {"a", key('a'), 'a'},
      {"~", key('~'), '~'},
      {" ", key(' '), ' '},
      {"\x1b", key(27), KEY_ESC, true},
      // ESC O is also Alt-O when nothing follows.
      {"\x1bO", ext(24), 0, true},
  };
  return cases;
}

TEST(KeyDecoderTest, EveryKeyDecodesAndMapsToItsKeyCode) {
  for (const KeyCase& c : key_cases()) {
    SCOPED_TRACE(hex(c.bytes));
    KeyDecoder d(127);
    d.feed(c.bytes);
    // A complete key must leave nothing pending, or the host would arm the timeout for it
    // needlessly.
    EXPECT_EQ(d.pending(), c.needs_timeout);
    if (c.needs_timeout) {
      // An Esc queued this early would come out ahead of the sequence it may be starting.
      EXPECT_FALSE(d.has_event());
      d.timeout();
    }
    std::vector<InputEvent> got = drain(d);
    // Stops the test before got[0] is read from an empty vector, and also catches a sequence that
    // leaks extra keys.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], c.event) << describe(got[0]);
    // Reads the current configuration, so the expected codes hold only while its key map is the
    // default one.
    EXPECT_EQ(key_code(got[0]), c.key_code);
    EXPECT_FALSE(d.pending());
  }
}

TEST(KeyDecoderTest, EveryTableLineIsCovered) {
  // A sequence added to the table without a case here would go untested.
  for (const KeySequence& s : key_decoder_sequences()) {
    bool found = false;
    // Matches on the bytes and not on the key, because several sequences give the same key: F1
    // alone has three.
    for (const KeyCase& c : key_cases()) found = found || c.bytes == s.bytes;
    EXPECT_TRUE(found) << hex(s.bytes);
  }
}

TEST(KeyDecoderTest, AltLettersInEitherCase) {
  // PC Alt scan codes, and the Alt keys the default map gives a meaning.
  const std::string letters = "QWERTYUIOPASDFGHJKLZXCVBNM";
  // Pairs with `letters` by index, in keyboard row order: the top row is 16-25, the middle 30-38,
  // the bottom 44-50. 'O' at index 8 is therefore 24.
  const std::uint8_t scans[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                                33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};
  for (std::size_t i = 0; i < letters.size(); ++i) {
    for (char letter : {letters[i], static_cast<char>(letters[i] - 'A' + 'a')}) {
      SCOPED_TRACE(std::string("Alt-") + letter);
      KeyDecoder d;
      d.feed(std::string("\x1b") + letter);
      // Only the capital needs this: ESC o starts no longer sequence and is decoded as Alt-O at
      // once.
      if (letter == 'O') d.timeout();  // ESC O may still become an SS3 key
      std::vector<InputEvent> got = drain(d);
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0], ext(scans[i])) << describe(got[0]);
      // Stays 0 for letters to which the default map gives no meaning.
      int expected = 0;
      // Switches on the capital, so both cases of a letter share one expectation.
      switch (letters[i]) {
        case 'H':
          expected = KEY_HELP;
          break;
        case 'L':
          expected = KEY_ALT_L;
          break;
        case 'R':
          expected = KEY_ALT_R;
          break;
        case 'M':
          expected = KEY_ALT_M;
          break;
        case 'C':
          expected = KEY_ALT_C;
          break;
        case 'D':
          expected = KEY_ALT_D;
          break;
      }
      EXPECT_EQ(key_code(got[0]), expected);
    }
  }
}

// The erase byte is tested first in ground() and becomes 8; whichever of 8 and 127 is left becomes
// 127. With 8 as the erase byte both values therefore pass through unchanged, while with 127 they
// trade places.
TEST(KeyDecoderTest, EraseByteEightSwapsBackspaceAndRubout) {
  KeyDecoder d(8);
  d.feed("\x08\x7f");
  std::vector<InputEvent> got = drain(d);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], key(8));
  EXPECT_EQ(got[1], key(127));
}

// `bytes` may hold several keys, and `events` lists all that must come out, in order. An empty
// list means that everything is dropped.
struct StreamCase {
  const char* name;
  std::string bytes;
  std::vector<InputEvent> events;  // after a final timeout
};

TEST(KeyDecoderTest, StreamsOfBytes) {
  // 43 bytes against a limit of 32: ESC, [ and 30 digits fill the buffer, the 31st digit switches
  // to skipping, and the '~' ends it. Without that state the remaining digits would come out as
  // typed keys.
  const std::string overlong = "\x1b[" + std::string(40, '1') + "~";
  // A literal is split after a hex escape when the next character is itself a hex digit, as in
  // "\x1b" "1", because the escape would otherwise absorb it.
  const std::vector<StreamCase> cases = {
      {"ESC ESC is Esc and then a fresh sequence", "\x1b\x1b[A", {key(27), ext(72)}},
      {"ESC ESC alone", "\x1b\x1b", {key(27), key(27)}},
      {"Esc typed before a digit",
       "\x1b"
       "1",
       {key(27), key('1')}},
      {"Esc typed before Return", "\x1b\r", {key(27), key(13)}},
      {"keys run together", "ab\x1bOP\x1b[Bc", {key('a'), key('b'), ext(59), ext(80), key('c')}},
      {"ESC O then ESC is Alt-O", "\x1bO\x1b", {ext(24), key(27)}},
      {"two-byte UTF-8 is one rejection", "\xc3\xa9", {rejected()}},
      {"three-byte UTF-8",
       "\xe2\x82\xac"
       "x",
       {rejected(), key('x')}},
      {"four-byte UTF-8", "\xf0\x9f\x98\x80", {rejected()}},
      {"stray continuation bytes", "\x80\xbf", {rejected(), rejected()}},
      {"invalid lead bytes", "\xc0\xff", {rejected(), rejected()}},
      {"cut-off UTF-8",
       "\xc3"
       "a",
       {rejected(), key('a')}},
      {"UTF-8 cut off by the timeout", "\xe2\x82", {rejected()}},
      {"UTF-8 cut off by ESC", "\xe2\x1b[C", {rejected(), ext(77)}},
      {"Alt with a non-ASCII key", "\x1b\xc3\xa9", {key(27), rejected()}},
      {"unknown CSI dropped whole", "\x1b[99~x", {key('x')}},
      {"shifted arrow dropped", "\x1b[1;2Ay", {key('y')}},
      {"terminal report dropped", "\x1b[?1;2cz", {key('z')}},
      {"unknown SS3 dropped", "\x1bOxq", {key('q')}},
      {"SS3 with parameters dropped", "\x1bO2Pq", {key('q')}},
      {"rxvt shifted Ins dropped, next key kept", "\x1b[2$a", {key('a')}},
      {"focus report dropped", "\x1b[I\x1b[Ok", {key('k')}},
      {"overlong sequence dropped", overlong + "a", {key('a')}},
      {"overlong sequence cut by a control", "\x1b[" + std::string(40, ';') + "\x03", {key(3)}},
      {"sequence cut by Ctrl-C", "\x1b[1\x03", {key(3)}},
      {"sequence cut by ESC", "\x1b[1\x1b[D", {ext(75)}},
      {"partial CSI dropped at the timeout", "\x1b[1;5", {}},
      {"partial Linux function key dropped", "\x1b[[", {}},
      {"Linux prefix with a bad byte", "\x1b[[\x01", {key(1)}},
      {"NUL never a prefix", std::string("\0P", 2), {ext(3), key('P')}},
      // Mouse, SGR form: row and column count from 0, buttons held after the event.
      {"left press and release", "\x1b[<0;11;6M\x1b[<0;11;6m", {click(5, 10, 1), click(5, 10, 0)}},
      {"right press", "\x1b[<2;1;1M", {click(0, 0, 2)}},
      {"both buttons",
       "\x1b[<0;3;4M\x1b[<2;3;4M\x1b[<0;3;4m",
       {click(3, 2, 1), click(3, 2, 3), click(3, 2, 2)}},
      {"modifier bits ignored", "\x1b[<4;3;3M", {click(2, 2, 1)}},
      {"drag with left", "\x1b[<0;1;1M\x1b[<32;5;5M", {click(0, 0, 1), click(4, 4, 1, true)}},
      {"motion without buttons", "\x1b[<35;80;25M", {click(24, 79, 0, true)}},
      {"wheel dropped", "\x1b[<64;5;5M\x1b[<65;5;5Ma", {key('a')}},
      {"middle button dropped", "\x1b[<1;5;5Ma", {key('a')}},
      {"malformed report dropped", "\x1b[<0;5Ma", {key('a')}},
      {"zero coordinate dropped", "\x1b[<0;0;5Ma", {key('a')}},
      {"huge coordinates capped", "\x1b[<0;99999999999;2M", {click(1, 9999, 1)}},
      // Mouse, X10 form.
      {"X10 press and release",
       "\x1b[M"
       "\x20\x2b\x26"
       "\x1b[M"
       "\x23\x2b\x26",
       {click(5, 10, 1), click(5, 10, 0)}},
      {"X10 report cut by the timeout", "\x1b[M\x20", {}},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder d;
    d.feed(c.bytes);
    // Settles whatever the stream left open, such as the second ESC of "ESC ESC alone"; it does
    // nothing when the decoder is already at ground.
    d.timeout();
    std::vector<InputEvent> got = drain(d);
    // The sizes must agree before the loop below indexes both vectors. A failure here ends the
    // whole test, so later cases do not run.
    ASSERT_EQ(got.size(), c.events.size()) << (got.empty() ? "" : describe(got[0]));
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i], c.events[i]) << i << ": " << describe(got[i]);
    }
    EXPECT_FALSE(d.pending());
  }
}

// Also splits one mouse report over three feeds, which works because the state and the collected
// bytes survive between calls.
TEST(KeyDecoderTest, CompleteSequencesNeedNoTimeout) {
  KeyDecoder d;
  d.feed("\x1b[A");
  EXPECT_FALSE(d.pending());
  d.feed("\x1b[");
  EXPECT_TRUE(d.pending());
  d.feed("<0;1;1");
  EXPECT_TRUE(d.pending());
  // Ends the report here, since 'M' starts an X10 report only directly after ESC [.
  d.feed("M");
  EXPECT_FALSE(d.pending());
  // The arrow and the mouse press: the arrow stayed queued while the later report was still
  // partial.
  EXPECT_EQ(drain(d).size(), 2u);
}

TEST(KeyDecoderTest, RandomBytesNeverBreakTheDecoder) {
  auto table = key_decoder_sequences();
  // Fixed seeds make a failure repeatable, and the trace names the one that failed.
  for (unsigned seed = 0; seed < 300; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    KeyDecoder d(seed % 2 ? 8 : 127);
    // An ASSERT needs a function returning void and leaves only this lambda, so the random run
    // continues after a failure.
    auto check = [&d] {
      while (auto e = d.next()) {
        switch (e->kind) {
          case InputKind::kKey:
            ASSERT_LE(e->code, 127);
            break;
          case InputKind::kExtended:
            // 0 is what key_decoder_alt_scan returns for a byte that is no letter, so it must not
            // reach the queue as a key.
            ASSERT_NE(e->code, 0);
            break;
          case InputKind::kMouse:
            ASSERT_GE(e->mouse.row, 0);
            ASSERT_GE(e->mouse.col, 0);
            // Only bits 0 and 1 are in use, so both buttons together make 3.
            ASSERT_LE(e->mouse.buttons, 3);
            break;
          case InputKind::kRejected:
            break;
        }
      }
    };
    for (int step = 0; step < 3000; ++step) {
      // Just over half the steps feed one arbitrary byte. The others favour table sequences and
      // sequence beginnings, which pure noise would seldom form, and the last 5 in 100 are
      // timeouts.
      unsigned pick = rng() % 100;
      if (pick < 55) {
        d.feed(static_cast<std::uint8_t>(rng() % 256));
      } else if (pick < 70) {
        d.feed(table[rng() % table.size()].bytes);
      } else if (pick < 80) {
        d.feed(std::uint8_t{0x1b});
      } else if (pick < 85) {
        d.feed(std::uint8_t{'['});
      } else if (pick < 90) {
        d.feed(static_cast<std::uint8_t>('0' + rng() % 12));  // digits, ':' and ';'
      } else if (pick < 95) {
        // Left without its second coordinate and final byte, so that the following steps complete
        // or break it.
        d.feed("\x1b[<" + std::to_string(rng() % 100) + ";" + std::to_string(rng() % 100));
      } else {
        d.timeout();
      }
      check();
    }
    // Whatever the garbage left behind, a timeout and a valid sequence decode cleanly.
    d.timeout();
    // Empties the queue as well, so that the drain below sees the probe's event alone.
    check();
    const KeySequence& probe = table[rng() % table.size()];
    d.feed(probe.bytes);
    std::vector<InputEvent> got = drain(d);
    ASSERT_EQ(got.size(), 1u) << hex(probe.bytes);
    EXPECT_EQ(got[0], (InputEvent{probe.kind, probe.code, {}})) << hex(probe.bytes);
    d.feed("\x1b[<0;2;3M");
    got = drain(d);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].mouse.row, 2);
    EXPECT_EQ(got[0].mouse.col, 1);
    // Tests the left bit alone: the random steps may have left the right button held, and
    // timeout() does not clear the buttons.
    EXPECT_TRUE(got[0].mouse.buttons & 1);
  }
}

TEST(KeyDecoderTest, ResetForgetsPartialInput) {
  KeyDecoder d;
  // Leaves one key queued and one sequence partial, so that reset() has both to forget.
  d.feed("a\x1b[1;");
  d.reset();
  EXPECT_FALSE(d.pending());
  EXPECT_FALSE(d.has_event());
  // These bytes would have completed ESC [ 1 ; 5 D, Ctrl-Left. After the reset they are two plain
  // keys.
  d.feed("5D");
  std::vector<InputEvent> got = drain(d);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], key('5'));
  EXPECT_EQ(got[1], key('D'));
}

}  // namespace

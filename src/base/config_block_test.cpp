/*
 * Checks the configuration block through its public functions: delivered values, key map, loading
 * an image file, bounded texts, and the chart line characters with their print mask. The block,
 * line_chars and print_mask are global to the process, so a test that reads or changes them starts
 * with config_reset, and one that changes them calls it again when done. Otherwise one test's
 * changes would reach the next.
 */
#include "base/config_block.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "base/keys.h"
#include "testing/test_support.h"

TEST(ConfigBlock, DeliveredDefaultsAtTheirOffsets) {
  config_reset();
  const ConfigBlock& c = config();
  EXPECT_EQ(c.image().size(), 1141u);
  EXPECT_EQ(c.text(cfg::kMarker), "<<cFg>>");
  EXPECT_EQ(c.byte(cfg::kMarker, 7), 0);
  EXPECT_EQ(c.text(cfg::kComputerName), "IBM PC, XT, AT, PS/2 or fully compatible");
  EXPECT_EQ(c.text(cfg::kKeyNameReturn), "Return");
  EXPECT_EQ(c.text(cfg::kGotoFormat), "\033[%d;%dH");
  // The ANSI attribute sequences are silent until an escape is put in front.
  EXPECT_EQ(c.text(cfg::kAnsiBoldSeq), "");
  // The bytes behind the leading zero are already in place, so only the first one has to become
  // ESC.
  EXPECT_EQ(c.byte(cfg::kAnsiBoldSeq, 1), '[');
  EXPECT_EQ(c.printer_string(PrinterSlot::kCompressedOn),
            "\xff"
            "HP1");
  EXPECT_EQ(c.printer_string(PrinterSlot::kBoldOn), "\033(s3B");
  EXPECT_EQ(c.printer_string(PrinterSlot::kInit),
            "\xff"
            "HP2");
  EXPECT_EQ(c.bind_width(0), 11);
  EXPECT_EQ(c.bind_width(2), 11);
  // The name is padded with spaces to all 44 bytes, so there is no terminator and text() stops at
  // the field's width.
  EXPECT_EQ(c.text(cfg::kPrinterName).size(), 44u);
  EXPECT_EQ(c.byte(cfg::kFormsType), '?');
  EXPECT_TRUE(c.menu_no_return());
  EXPECT_EQ(c.u32(cfg::kPedigreeStartRin), 1u);
  EXPECT_EQ(c.byte(cfg::kPrivateNoteChar), '!');
  EXPECT_EQ(c.text(cfg::kDataPath), "");
}

TEST(ConfigBlock, DefaultKeyMap) {
  config_reset();
  const ConfigBlock& c = config();
  struct Case {
    int raw;
    int code;
  };
  // Scan codes are written as plain numbers, so a wrong scan constant in the default map would
  // show here. Pairs with code 0 are keys that must stay without meaning.
  const Case cases[] = {
      {13, KEY_ENTER},
      {16, KEY_PREV},
      {27, KEY_ESC},
      {128 + 71, KEY_HOME},
      {128 + 79, KEY_END},
      {128 + 119, KEY_FIRST},
      {128 + 117, KEY_LAST},
      {128 + 72, KEY_UP},
      {9, KEY_UP},
      {128 + 80, KEY_DOWN},
      {11, KEY_DOWN},
      {128 + 73, KEY_PGUP},
      {128 + 81, KEY_PGDN},
      {128 + 82, KEY_INS},
      {128 + 83, KEY_DEL},
      {8, KEY_BACKSPACE},
      {128 + 75, KEY_LEFT},
      {10, KEY_LEFT},
      {128 + 77, KEY_RIGHT},
      {12, KEY_RIGHT},
      {128 + 65, KEY_F7},
      {128 + 68, KEY_F10},
      {128 + 116, KEY_WORD_RIGHT},
      {23, KEY_WORD_RIGHT},
      {128 + 115, KEY_WORD_LEFT},
      {128 + 15, KEY_WORD_LEFT},
      {128 + 62, KEY_F4},
      {128 + 61, KEY_F3},
      {128 + 38, KEY_ALT_L},
      {128 + 19, KEY_ALT_R},
      {128 + 50, KEY_ALT_M},
      {128 + 46, KEY_ALT_C},
      {128 + 32, KEY_ALT_D},
      {128 + 60, KEY_QUIT},
      {17, KEY_QUIT},
      {128 + 59, KEY_SAVE},
      {19, KEY_SAVE},
      {128 + 35, KEY_HELP},
      {127, KEY_RUBOUT},
      {128 + 66, KEY_F8},
      {4, KEY_F8},
      {14, KEY_LOOKUP},
      {3, KEY_BREAK},
      {'a', 'a'},
      {'~', '~'},
      {' ', ' '},
      {1, 0},
      {128 + 63, 0},
      {128 + 64, 0},
      {128 + 67, 0},
      {128 + 30, 0},
      {128 + 134, 0},
  };
  for (const Case& k : cases) {
    // All cases share one expectation; the trace tells which raw key failed.
    SCOPED_TRACE(k.raw);
    EXPECT_EQ(c.key_map(k.raw), k.code);
  }
}

TEST(ConfigBlock, MarkerCanBeFoundInTheProgramFile) {
  std::ifstream self("/proc/self/exe", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(self)), std::istreambuf_iterator<char>());
  // The length is explicit because the text contains a NUL: 7 marker characters, the NUL and 6
  // characters of the name make 14.
  std::string marker("<<cFg>>\0IBM PC", 14);
  EXPECT_NE(bytes.find(marker), std::string::npos);
}

TEST(ConfigBlock, ImageFileReplacesTheBlock) {
  config_reset();
  std::string dir = test_make_temp_dir();
  ConfigBlock::Image im = config_defaults();
  // Mode 2 differs from the delivered 0, so the checks below can tell whether a load took effect.
  im[cfg::kScreenMode.offset] = 2;
  {
    // The stream closes at the end of this scope, which flushes the file before it is loaded.
    std::ofstream out(dir + "/good.cfg", std::ios::binary);
    out.write(reinterpret_cast<const char*>(im.data()), static_cast<std::streamsize>(im.size()));
  }
  // Only the first marker byte is spoiled and the size stays full, so the refusal must come from
  // the marker comparison.
  im[0] = 'X';
  {
    std::ofstream out(dir + "/unmarked.cfg", std::ios::binary);
    out.write(reinterpret_cast<const char*>(im.data()), static_cast<std::streamsize>(im.size()));
    std::ofstream short_file(dir + "/short.cfg", std::ios::binary);
    short_file << "<<cFg>>";
  }
  EXPECT_FALSE(config_load_file(dir + "/unmarked.cfg"));
  EXPECT_FALSE(config_load_file(dir + "/short.cfg"));
  EXPECT_FALSE(config_load_file(dir + "/missing.cfg"));
  EXPECT_EQ(config().screen_mode(), 0);
  EXPECT_TRUE(config_load_file(dir + "/good.cfg"));
  EXPECT_EQ(config().screen_mode(), 2);
  config_reset();
}

TEST(LineChars, LoadPlainRestore) {
  config_reset();
  line_chars_load();
  EXPECT_EQ(line_chars.double_line, 252);
  EXPECT_EQ(line_chars.single_line, 246);
  EXPECT_EQ(line_chars.vertical, '|');
  // 252 has bit 7 set, which raises the mask from the 127 that config_reset left.
  EXPECT_EQ(print_mask, 255);
  line_chars_plain();
  EXPECT_EQ(line_chars.double_line, '=');
  EXPECT_EQ(print_mask, 127);
  line_chars_restore();
  EXPECT_EQ(line_chars.double_line, 252);
  EXPECT_EQ(print_mask, 255);
  // Characters below 128 never lower the mask.
  config().set_byte(cfg::kLineChars, '=', 0);
  config().set_byte(cfg::kLineChars, '-', 1);
  line_chars_load();
  EXPECT_EQ(print_mask, 255);
  config_reset();
  EXPECT_EQ(print_mask, 127);
}

TEST(ConfigBlock, TextsAreBoundedAndTerminated) {
  config_reset();
  config().set_text(cfg::kKeyNameF1, "ABCDEFGHIJ");
  // The field has 7 bytes: six characters are kept and the last byte is zero.
  EXPECT_EQ(config().text(cfg::kKeyNameF1), "ABCDEF");
  EXPECT_EQ(config().byte(cfg::kKeyNameF1, 6), 0);
  config_reset();
}

#include "base/config_block.h"

#include <fcntl.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "base/bytes.h"
#include "base/keys.h"
#include "platform/input_event.h"

#ifndef QLN_SHARE_DIR
#define QLN_SHARE_DIR "share/"
#endif

namespace {

using Image = ConfigBlock::Image;

constexpr void put_text(Image& im, ConfigField f, std::string_view text) {
  for (std::size_t i = 0; i < text.size() && i < f.size; ++i) {
    im[f.offset + i] = static_cast<std::uint8_t>(text[i]);
  }
}

constexpr void put_raw(Image& im, std::size_t offset, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) im[offset + i] = static_cast<std::uint8_t>(text[i]);
}

// The default key map: raw keys 0-127 are ASCII codes, 128 + n the extended key with PC scan
// code n. Everything not named maps to 0 (a key without meaning).
constexpr void put_key_map(Image& im) {
  auto set = [&im](int raw, int code) {
    im[cfg::kKeyMap.offset + raw] = static_cast<std::uint8_t>(code);
  };
  for (int c = 32; c <= 126; ++c) set(c, c);
  set(13, KEY_ENTER);
  set(16, KEY_PREV);
  set(27, KEY_ESC);
  set(9, KEY_UP);
  set(11, KEY_DOWN);
  set(8, KEY_BACKSPACE);
  set(10, KEY_LEFT);
  set(12, KEY_RIGHT);
  set(23, KEY_WORD_RIGHT);
  set(17, KEY_QUIT);
  set(19, KEY_SAVE);
  set(127, KEY_RUBOUT);
  set(4, KEY_F8);
  set(14, KEY_LOOKUP);
  set(3, KEY_BREAK);
  auto ext = [&set](int scan_code, int code) { set(128 + scan_code, code); };
  ext(scan::kHome, KEY_HOME);
  ext(scan::kEnd, KEY_END);
  ext(scan::kCtrlHome, KEY_FIRST);
  ext(scan::kCtrlEnd, KEY_LAST);
  ext(scan::kUp, KEY_UP);
  ext(scan::kDown, KEY_DOWN);
  ext(scan::kPgUp, KEY_PGUP);
  ext(scan::kPgDn, KEY_PGDN);
  ext(scan::kIns, KEY_INS);
  ext(scan::kDel, KEY_DEL);
  ext(scan::kLeft, KEY_LEFT);
  ext(scan::kRight, KEY_RIGHT);
  ext(scan::kF1 + 6, KEY_F7);
  ext(scan::kF10, KEY_F10);
  ext(scan::kCtrlRight, KEY_WORD_RIGHT);
  ext(scan::kCtrlLeft, KEY_WORD_LEFT);
  ext(scan::kShiftTab, KEY_WORD_LEFT);
  ext(scan::kF1 + 3, KEY_F4);
  ext(scan::kF1 + 2, KEY_F3);
  ext(38, KEY_ALT_L);  // Alt-L
  ext(19, KEY_ALT_R);  // Alt-R
  ext(50, KEY_ALT_M);  // Alt-M
  ext(46, KEY_ALT_C);  // Alt-C
  ext(32, KEY_ALT_D);  // Alt-D
  ext(scan::kF1 + 1, KEY_QUIT);
  ext(scan::kF1, KEY_SAVE);
  ext(35, KEY_HELP);  // Alt-H
  ext(scan::kF1 + 7, KEY_F8);
}

// The delivered settings; with_marker puts the marker in front. Only the live block is made
// with it, so the marker occurs once in the program file and an installer that patches the
// first match patches the block the program uses.
constexpr Image make_defaults(bool with_marker) {
  Image im{};
  if (with_marker) put_text(im, cfg::kMarker, "<<cFg>>");
  put_text(im, cfg::kComputerName, "IBM PC, XT, AT, PS/2 or fully compatible");
  put_key_map(im);
  put_text(im, cfg::kKeyNameF1, "F1");
  put_text(im, cfg::kKeyNameF2, "F2");
  put_text(im, cfg::kKeyNameF3, "F3");
  put_text(im, cfg::kKeyNameBreak, "Ctrl-C");
  put_text(im, cfg::kKeyNameReturn, "Return");
  put_text(im, cfg::kGotoFormat, "\033[%d;%dH");
  im[cfg::kGotoRowFirst.offset] = 1;
  im[cfg::kGotoRowBase.offset] = 1;
  im[cfg::kGotoColBase.offset] = 1;
  // A leading zero byte keeps these silent until the configuration puts ESC in front.
  put_raw(im, cfg::kAnsiNormalSeq.offset + 1, "[0m");
  put_raw(im, cfg::kAnsiReverseSeq.offset + 1, "[0;7m");
  put_raw(im, cfg::kAnsiBoldSeq.offset + 1, "[0;1m");
  put_text(im, cfg::kAnsiClearSeq, "\033[2J");
  put_text(im, cfg::kAnsiClearEolSeq, "\033[K");
  constexpr std::uint8_t colours[8] = {7, 0, 15, 0, 0, 7, 2, 0};
  for (int i = 0; i < 8; ++i) im[cfg::kScreenColours.offset + i] = colours[i];
  put_text(im, cfg::kPrinterName, "HP LaserJet                                 ");
  constexpr std::string_view printer[cfg::kPrinterSlots] = {
      "\xff"
      "HP1",
      "\xff"
      "HP2",
      "\xff"
      "HP3",
      "\xff"
      "HP2",
      "\033(s3B",
      "\033(s0B",
      "\033&dD",
      "\033&d@",
      "\xff"
      "HP2"};
  for (int i = 0; i < cfg::kPrinterSlots; ++i) {
    put_raw(im, cfg::kPrinterStrings.offset + i * cfg::kPrinterSlotSize, printer[i]);
  }
  for (int i = 0; i < 3; ++i) im[cfg::kBindWidths.offset + 2 * i] = 11;
  im[cfg::kLineChars.offset + 0] = 252;
  im[cfg::kLineChars.offset + 1] = 246;
  im[cfg::kLineChars.offset + 2] = '|';
  im[cfg::kFormsType.offset] = '?';
  im[cfg::kFormsSize.offset] = '?';
  im[cfg::kMenuNoReturn.offset] = 1;
  im[cfg::kLetterPedigreeGenerations.offset] = 4;
  im[cfg::kShowOrdinanceFields.offset] = 1;
  im[cfg::kPrintRins.offset] = 1;
  im[cfg::kNotesAfterSaving.offset] = 1;
  im[cfg::kShowBepsc.offset] = 1;
  im[cfg::kPedigreeStartRin.offset] = 1;
  im[cfg::kRebuildAlphaIndex.offset] = 1;
  im[cfg::kPrivateNoteChar.offset] = '!';
  im[cfg::kUppercaseSurnames.offset] = 1;
  // Data and scratch paths are empty: the current directory. An empty program path means the
  // built-in share directory (see program_directory).
  return im;
}

// The delivered settings without the marker.
constexpr Image kUnmarkedDefaults = make_defaults(false);

}  // namespace

// The delivered block, in its own section so that it can be found and patched in the binary.
__attribute__((section(".qln_config"), used)) constinit Image g_config_image = make_defaults(true);

namespace {

// The marker as the live block carries it, taken from the block at run time (before anything
// can replace the block), so that no other copy of it is compiled into the program.
const std::array<std::uint8_t, cfg::kMarker.size>& marker() {
  static const std::array<std::uint8_t, cfg::kMarker.size> bytes = [] {
    std::array<std::uint8_t, cfg::kMarker.size> m{};
    const volatile std::uint8_t* live = g_config_image.data();
    for (std::size_t i = 0; i < m.size(); ++i) m[i] = live[cfg::kMarker.offset + i];
    return m;
  }();
  return bytes;
}

const Image& defaults() {
  static const Image image = [] {
    Image im = kUnmarkedDefaults;
    std::copy(marker().begin(), marker().end(), im.begin() + cfg::kMarker.offset);
    return im;
  }();
  return image;
}

// Taken at start-up, while the live block is as delivered.
[[maybe_unused]] const bool kMarkerTaken = !marker().empty();

}  // namespace

ConfigBlock& config() {
  static ConfigBlock block(&g_config_image);
  return block;
}

const ConfigBlock::Image& config_defaults() { return defaults(); }

void config_reset() {
  g_config_image = defaults();
  line_chars = LineChars{252, 246, '|'};
  print_mask = 127;
}

bool config_load_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  Image im{};
  in.read(reinterpret_cast<char*>(im.data()), static_cast<std::streamsize>(im.size()));
  if (in.gcount() != static_cast<std::streamsize>(im.size())) return false;
  for (int i = 0; i < 8; ++i) {
    if (im[static_cast<std::size_t>(i)] != marker()[static_cast<std::size_t>(i)]) return false;
  }
  g_config_image = im;
  return true;
}

std::string ConfigBlock::text(ConfigField f) const {
  std::string out;
  for (std::size_t i = 0; i < f.size; ++i) {
    char c = static_cast<char>((*image_)[f.offset + i]);
    if (c == '\0') break;
    out += c;
  }
  return out;
}

void ConfigBlock::set_text(ConfigField f, std::string_view text) {
  for (std::size_t i = 0; i < f.size; ++i) {
    (*image_)[f.offset + i] =
        i + 1 < f.size && i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0;
  }
}

std::uint16_t ConfigBlock::u16(ConfigField f, int index) const {
  return get_u16le(*image_, f.offset + 2u * static_cast<std::size_t>(index));
}

std::uint32_t ConfigBlock::u32(ConfigField f) const { return get_u32le(*image_, f.offset); }

void ConfigBlock::set_u32(ConfigField f, std::uint32_t v) { put_u32le(*image_, f.offset, v); }

std::string ConfigBlock::printer_string(PrinterSlot slot) const {
  std::size_t at = cfg::kPrinterStrings.offset +
                   static_cast<std::size_t>(slot) * static_cast<std::size_t>(cfg::kPrinterSlotSize);
  std::string out;
  for (std::size_t i = 0; i + 1 < static_cast<std::size_t>(cfg::kPrinterSlotSize); ++i) {
    char c = static_cast<char>((*image_)[at + i]);
    if (c == '\0') break;
    out += c;
  }
  return out;
}

std::string program_directory() {
  std::string dir = config().text(cfg::kProgramPath);
  if (dir.empty()) dir = QLN_SHARE_DIR;
  for (char& c : dir) {
    if (c == '\\') c = '/';
  }
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

LineChars line_chars{252, 246, '|'};
int print_mask = 127;

namespace {
int g_kept_mask = 127;
}

void line_chars_load() {
  const ConfigBlock& c = config();
  line_chars.double_line = c.byte(cfg::kLineChars, 0);
  line_chars.single_line = c.byte(cfg::kLineChars, 1);
  line_chars.vertical = c.byte(cfg::kLineChars, 2);
  if ((line_chars.double_line | line_chars.single_line | line_chars.vertical) & 0x80) {
    print_mask = 255;
  }
}

void line_chars_plain() {
  g_kept_mask = print_mask;
  line_chars = LineChars{'=', '-', '|'};
  print_mask = 127;
}

void line_chars_restore() {
  const ConfigBlock& c = config();
  line_chars.double_line = c.byte(cfg::kLineChars, 0);
  line_chars.single_line = c.byte(cfg::kLineChars, 1);
  line_chars.vertical = c.byte(cfg::kLineChars, 2);
  print_mask = g_kept_mask;
}

// The configuration block: every installation choice (keyboard and key map, screen method and
// colours, printer strings, data/program/scratch paths, report and data-entry options) in one
// fixed 1141-byte layout that lives inside the program image. It begins with the marker
// "<<cFg>>" so an installer can find and patch it in the binary. The program never writes it
// back; "Temporarily Change Configuration" edits the in-memory copy only.
//
// Layout (offset, size): one table of ConfigField constants below; texts are zero-terminated
// inside their field ("empty" is a first byte of 0); flags are bytes, 0 no, 1 yes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct ConfigField {
  std::uint16_t offset;
  std::uint16_t size;
};

namespace cfg {
inline constexpr ConfigField kMarker{0, 8};
inline constexpr ConfigField kComputerName{8, 44};
inline constexpr ConfigField kKeyPrefix{52, 1};
inline constexpr ConfigField kKeyMap{53, 256};
inline constexpr ConfigField kKeyNameF1{309, 7};
inline constexpr ConfigField kKeyNameF2{316, 7};
inline constexpr ConfigField kKeyNameF3{323, 7};
inline constexpr ConfigField kKeyNameBreak{330, 10};
inline constexpr ConfigField kKeyNameReturn{340, 10};
inline constexpr ConfigField kScreenMode{350, 1};
inline constexpr ConfigField kCursorSeqNormal{351, 5};
inline constexpr ConfigField kCursorSeqInsert{356, 5};
inline constexpr ConfigField kCursorSeqHide{361, 5};
inline constexpr ConfigField kGotoFormat{366, 16};
inline constexpr ConfigField kGotoRowFirst{382, 1};
inline constexpr ConfigField kGotoRowBase{383, 1};
inline constexpr ConfigField kGotoColBase{384, 1};
inline constexpr ConfigField kAnsiStartSeq{385, 16};
inline constexpr ConfigField kAnsiEndSeq{401, 16};
inline constexpr ConfigField kAnsiNormalSeq{417, 10};
inline constexpr ConfigField kAnsiReverseSeq{427, 10};
inline constexpr ConfigField kAnsiBoldSeq{437, 10};
inline constexpr ConfigField kAnsiClearSeq{447, 6};
inline constexpr ConfigField kAnsiClearEolSeq{453, 4};
inline constexpr ConfigField kScreenColours{457, 8};
inline constexpr ConfigField kReserved1{465, 25};
inline constexpr ConfigField kPrinterName{490, 44};
inline constexpr ConfigField kPrinterStrings{534, 162};  // nine 18-byte slots
inline constexpr ConfigField kReserved2{696, 88};
inline constexpr ConfigField kBindWidths{784, 6};  // three 16-bit: normal, elite, compressed
inline constexpr ConfigField kLineChars{790, 3};   // double line, single line, vertical line
inline constexpr ConfigField kFormsType{793, 1};
inline constexpr ConfigField kFormsSize{794, 1};
inline constexpr ConfigField kMenuNoReturn{795, 1};
inline constexpr ConfigField kNoNameVerify{796, 1};
inline constexpr ConfigField kExactNameMatch{797, 1};
inline constexpr ConfigField kLetterPedigreeGenerations{798, 1};
inline constexpr ConfigField kShowOrdinanceFields{799, 1};
inline constexpr ConfigField kPrintRins{800, 1};
inline constexpr ConfigField kPrintIdNumbers{801, 1};
inline constexpr ConfigField kNotesAfterSaving{802, 1};
inline constexpr ConfigField kPrintAllNotes{803, 1};
inline constexpr ConfigField kShowBepsc{804, 1};
inline constexpr ConfigField kPedigreeStartRin{805, 4};
inline constexpr ConfigField kSeparateNoteFiles{809, 1};
inline constexpr ConfigField kRebuildAlphaIndex{810, 1};
inline constexpr ConfigField kPrivateNoteChar{811, 1};
inline constexpr ConfigField kUppercaseSurnames{812, 1};
inline constexpr ConfigField kDataPath{813, 50};
inline constexpr ConfigField kScratchPath{863, 50};
inline constexpr ConfigField kProgramPath{913, 50};
inline constexpr ConfigField kCommPackage{963, 64};
inline constexpr ConfigField kNotesEditor{1027, 38};
inline constexpr ConfigField kReserved3{1065, 76};

inline constexpr std::size_t kBlockSize = 1141;
static_assert(kReserved3.offset + kReserved3.size == kBlockSize);

inline constexpr int kPrinterSlotSize = 18;
inline constexpr int kPrinterSlots = 9;
static_assert(kPrinterSlotSize * kPrinterSlots == kPrinterStrings.size);
}  // namespace cfg

// Printer control string slots.
enum class PrinterSlot : int {
  kCompressedOn = 0,
  kCompressedOff = 1,
  kEliteOn = 2,
  kEliteOff = 3,
  kBoldOn = 4,
  kBoldOff = 5,
  kUnderlineOn = 6,
  kUnderlineOff = 7,
  kInit = 8,
};

class ConfigBlock {
 public:
  using Image = std::array<std::uint8_t, cfg::kBlockSize>;

  explicit ConfigBlock(Image* image) : image_(image) {}

  std::uint8_t byte(ConfigField f, int index = 0) const { return (*image_)[f.offset + index]; }
  void set_byte(ConfigField f, std::uint8_t v, int index = 0) { (*image_)[f.offset + index] = v; }
  bool flag(ConfigField f) const { return byte(f) != 0; }
  void set_flag(ConfigField f, bool on) { set_byte(f, on ? 1 : 0); }
  // The field's text up to its first NUL or its width.
  std::string text(ConfigField f) const;
  // Stores text cut to width - 1 characters and zero-padded (always terminated).
  void set_text(ConfigField f, std::string_view text);
  std::span<std::uint8_t> bytes(ConfigField f) { return {image_->data() + f.offset, f.size}; }
  std::span<const std::uint8_t> bytes(ConfigField f) const {
    return {image_->data() + f.offset, f.size};
  }
  std::uint16_t u16(ConfigField f, int index = 0) const;
  std::uint32_t u32(ConfigField f) const;
  void set_u32(ConfigField f, std::uint32_t v);

  // Typed views of the fields most readers need.
  std::uint8_t key_map(int raw) const { return byte(cfg::kKeyMap, raw & 0xFF); }
  std::uint8_t key_prefix() const { return byte(cfg::kKeyPrefix); }
  int screen_mode() const { return byte(cfg::kScreenMode); }
  bool menu_no_return() const { return flag(cfg::kMenuNoReturn); }
  // Printer control string of a slot: up to its terminator, at most 17 bytes.
  std::string printer_string(PrinterSlot slot) const;
  // Binding margin: 0 normal, 1 elite, 2 compressed.
  int bind_width(int which) const { return u16(cfg::kBindWidths, which); }

  Image& image() { return *image_; }
  const Image& image() const { return *image_; }

 private:
  Image* image_;
};

// The program's block.
ConfigBlock& config();
// The delivered defaults, untouched by any change.
const ConfigBlock::Image& config_defaults();
// Puts the delivered defaults back (tests).
void config_reset();
// Replaces the block with a 1141-byte image from a file that starts with the marker; false (and
// the block unchanged) when the file is missing, short or unmarked.
bool config_load_file(const std::string& path);

// The directory the help, printer control and form files are read from: program_path, or the
// built-in share directory when it is empty. Ends with '/'.
std::string program_directory();

// Chart line characters in use and the print mask applied to every page cell sent to the
// printer (127 or 255).
struct LineChars {
  std::uint8_t double_line = '=';
  std::uint8_t single_line = '-';
  std::uint8_t vertical = '|';
};
extern LineChars line_chars;
extern int print_mask;
// Takes the block's three characters; the mask becomes 255 when any has bit 7 set (it is never
// lowered here).
void line_chars_load();
// "=", "-", "|" with mask 127, keeping the mask for line_chars_restore.
void line_chars_plain();
void line_chars_restore();

#include "print/print_destination.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/product.h"
#include "console/form.h"
#include "console/menu.h"
#include "console/screen.h"
#include "platform/cp437.h"
#include "platform/device_error.h"
#include "platform/file.h"
#include "platform/printer_port.h"
#include "print/page_image.h"
#include "print/screen_sink.h"
#include "store/data_set.h"
#include "store/record_file.h"
#include "store/records.h"

namespace {

constexpr int kPathWidth = 50;
// The name field takes the rest of its row: a whole host file name.
constexpr int kNameWidth = 54;
constexpr std::uint8_t kControlFileMark = 0xFF;
// Bytes read from a control file; the buffer keeps one zero byte after them.
constexpr std::size_t kControlFileLimit = 299;
constexpr int kPrinterQuestionTopic = 104;
constexpr int kDestinationMenuTopic = 40;
// How long the shut-down waits for a spooler still running.
constexpr int kSpoolerShutdownWaitMs = 5000;

// A report goes to its print file in writes of this many bytes: smaller writes cost the file
// system more per byte.
constexpr std::size_t kFileChunk = 256 * 1024;

// Bytes waiting to be written, in one block that grows as needed and is not cleared first: rows
// are copied into room taken at the end.
class PendingBytes {
 public:
  // Room for n more bytes at the end, for the caller to fill whole.
  std::uint8_t* extend(std::size_t n) {
    if (size_ + n > capacity_) grow(size_ + n);
    std::uint8_t* room = data_.get() + size_;
    size_ += n;
    return room;
  }
  void append(const std::uint8_t* bytes, std::size_t n) {
    if (n != 0) std::memcpy(extend(n), bytes, n);
  }
  void append(std::string_view bytes) {
    append(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  void push_back(std::uint8_t b) { *extend(1) = b; }
  std::span<const std::uint8_t> bytes() const { return {data_.get(), size_}; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }

 private:
  void grow(std::size_t wanted) {
    // A write's worth and room for the row that passes it, at once; more only for a longer text.
    constexpr std::size_t kFirst = kFileChunk + 16 * 1024;
    const std::size_t capacity = std::max({wanted, capacity_ * 2, kFirst});
    auto data = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
    if (size_ != 0) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
  }

  std::unique_ptr<std::uint8_t[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

struct Destination {
  PrintDestinationKind kind = PrintDestinationKind::kPrinter;
  int file_slot = kNoSlot;  // the open print file; kNoSlot for the printer
  // The edit buffers of the dialogue's fields: the directory the print file is made in and
  // the name field. What the user typed last stays for the next time.
  std::array<char, kPathWidth> path{};
  std::array<char, kNameWidth + 1> name{'p', 'r', 'i', 'n', 't', '.', 'd', 'a', 't'};
  std::string file_name;  // the accepted name
  int margin = 0;
  int saved_margin = 0;
  bool init_sent = false;
  bool sending_init = false;
  // The open print file is written as UTF-8 text rather than the printer's bytes.
  bool utf8 = false;
  // Where a text file is in a printer escape sequence that a report (a form file) sends as
  // bytes: 0 outside, 1 after the escape byte, 2 in the parameters of a parameterised one.
  int escape = 0;
  // Bytes for the print file not yet written: a report goes out in writes of kFileChunk bytes,
  // the rest when the job ends, the report stops or the file is closed. A failed write is shown at
  // once and ends the report.
  PendingBytes file_pending;
};

Destination g;

// Writes what is pending for the print file; false when the write came up short.
bool flush_print_file() {
  if (g.file_pending.empty() || g.file_slot == kNoSlot) {
    g.file_pending.clear();
    return true;
  }
  std::int64_t want = static_cast<std::int64_t>(g.file_pending.size());
  bool ok = uwrite(g.file_slot, g.file_pending.bytes()) == want;
  g.file_pending.clear();
  if (!ok) ushow_short_write(g.file_slot);
  return ok;
}

// Adds bytes for the print file; false when a full chunk could not be written.
bool file_put(std::string_view bytes) {
  g.file_pending.append(bytes);
  return g.file_pending.size() < kFileChunk || flush_print_file();
}

// QLN_PRINT_CHARSET=cp437 keeps the printer's bytes in disk files; anything else gives text.
bool disk_files_utf8() {
  const char* setting = std::getenv("QLN_PRINT_CHARSET");
  if (setting == nullptr) return true;
  std::string_view value(setting);
  constexpr std::string_view kBytes = "cp437";
  if (value.size() != kBytes.size()) return true;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c =
        value[i] >= 'A' && value[i] <= 'Z' ? static_cast<char>(value[i] - 'A' + 'a') : value[i];
    if (c != kBytes[i]) return true;
  }
  return false;
}

// How a page cell reads in a text file: a configured line character above 127 as the rule it
// stands for, every other character as its PC glyph.
std::string_view text_glyph(std::uint8_t cell) {
  if (cell >= 0x80 && cell == line_chars.double_line) return "\xE2\x95\x90";  // U+2550
  if (cell >= 0x80 && cell == line_chars.single_line) return "\xE2\x94\x80";  // U+2500
  return cp437_utf8(cell);
}

// A byte sent on its own to a text file: the line feed ends a line (the carriage return is
// dropped), tab and form feed stay, other control bytes are printer commands and are dropped,
// and so is a whole escape sequence: the escape byte and the character after it, and for the
// parameterised ones ("\x1b(s16.67H", "\x1b&l1O") everything up to the capital letter or '@'
// that ends them.
bool text_put_byte(std::uint8_t b) {
  constexpr std::uint8_t kEscape = 0x1B;
  if (g.escape == 1) {
    g.escape = b == '&' || b == '(' || b == ')' || b == '*' || b == '%' ? 2 : 0;
    return true;
  }
  if (g.escape == 2) {
    if (b >= '@' && b <= '^') g.escape = 0;
    return true;
  }
  if (b == kEscape) {
    g.escape = 1;
    return true;
  }
  if (b == '\n' || b == '\t' || b == '\f')
    return file_put(std::string_view(reinterpret_cast<const char*>(&b), 1));
  if (b < 0x20 || b == 0x7F) return true;
  return file_put(text_glyph(b));
}

// The text of an edit buffer: up to its first zero byte.
template <std::size_t N>
std::string_view field_text(const std::array<char, N>& field) {
  std::size_t n = 0;
  while (n < N && field[n] != '\0') ++n;
  return std::string_view(field.data(), n);
}

template <std::size_t N>
void set_field(std::array<char, N>& field, std::string_view text) {
  field.fill('\0');
  text.copy(field.data(), std::min(text.size(), N - 1));
}

std::string trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return std::string(s);
}

// The bytes of a control string slot. False when its control file could not be opened (the
// record layer has said so); the bytes are then empty.
bool control_bytes(PrinterSlot slot, std::string* out) {
  out->clear();
  std::string s = config().printer_string(slot);
  if (s.empty() || static_cast<std::uint8_t>(s[0]) != kControlFileMark) {
    *out = s;
    return true;
  }
  std::string name = s.substr(1) + ".PRN";
  upushdir(program_directory());
  int slot_no = uopen(name, UF_READ);
  upopdir();
  if (slot_no == kNoSlot) return false;
  std::array<std::uint8_t, kControlFileLimit + 1> buffer{};
  std::int64_t got = uread(slot_no, std::span<std::uint8_t>(buffer.data(), kControlFileLimit));
  uclose(slot_no);
  for (std::int64_t i = 0; i < got && buffer[static_cast<std::size_t>(i)] != 0; ++i) {
    *out += static_cast<char>(buffer[static_cast<std::size_t>(i)]);
  }
  return true;
}

// ---- The printer ----

// One byte to the printer port without asking; true when it was taken.
bool port_put(std::uint8_t b) { return (printer_write(b) & kPrinterNotReady) == 0; }

// The user answered Fail: the job ends with what the printer has taken; returns false.
bool give_up_job() {
  printer_end_job();
  return false;
}

// "Printer not responding.  Retry or Fail? (R/F) "; true for Retry.
bool ask_printer_retry() {
  ScopedScreenOutput on_screen;
  help_topic = kPrinterQuestionTopic;
  scr_beep();
  msg_show("Printer not responding.  Retry or Fail? (R/F) ");
  char answer = 'R';
  while (pick_char(&answer, "RF") != KEY_ENTER) {
  }
  msg_clear();
  return answer == 'R';
}

// One byte to the printer, asking the user while the printer is not ready. Through the
// generic console the printer's failure is a device error, as the system's printer service
// reports it.
bool printer_send(std::uint8_t b) {
  if (config().screen_mode() >= 2) {
    for (;;) {
      if (port_put(b)) return true;
      DeviceError error{.err = printer_error(), .write = true, .disk = false, .where = "PRN"};
      if (device_error_report(error) != DeviceAnswer::kRetry) return give_up_job();
      printer_recover();
    }
  }
  while ((printer_status() & kPrinterNotReady) != 0) {
    if (!ask_printer_retry()) return give_up_job();
    printer_recover();
  }
  return port_put(b);
}

// A run of bytes to the printer as printer_send sends each of them: the status is asked before
// the first; the rest go while the port takes them, and a byte it does not take goes through
// printer_send, which asks the user.
bool printer_send_run(std::span<const std::uint8_t> run) {
  while (!run.empty()) {
    if (!printer_send(run.front())) return false;
    std::size_t taken = 0;
    (void)printer_write_run(run.subspan(1), &taken);
    run = run.subspan(1 + taken);
  }
  return true;
}

// Writes out what the printer port holds, asking the user while it fails; false when the user
// answered Fail.
bool printer_flush_asking() {
  for (;;) {
    const int status = printer_flush();
    if ((status & kPrinterNotReady) == 0) return true;
    if (config().screen_mode() >= 2) {
      DeviceError error{.err = printer_error(), .write = true, .disk = false, .where = "PRN"};
      if (device_error_report(error) != DeviceAnswer::kRetry) return give_up_job();
    } else if (!ask_printer_retry()) {
      return give_up_job();
    }
    printer_recover();
  }
}

// "\aThe print spooler failed (exit %d)." for every spooler that has ended badly, each waiting
// for Return; the message line is put back as it was.
// Keeps the message row, the cursor and the attribute of the screen over `show`, which may
// show messages that wait for Return.
template <typename Show>
void keeping_the_message_row(Show show) {
  ScopedScreenOutput on_screen;
  const int row = msg_row();
  std::array<Cell, kScreenCols> saved{};
  for (int c = 0; c < kScreenCols; ++c)
    saved[static_cast<std::size_t>(c)] = scr_buffer().at(row, c);
  const int cursor_row = scr_row();
  const int cursor_col = scr_col();
  const std::uint8_t attr = attr_current();
  show();
  for (int c = 0; c < kScreenCols; ++c) {
    attr_set_current(saved[static_cast<std::size_t>(c)].attr);
    scr_goto(row, c);
    scr_putc(saved[static_cast<std::size_t>(c)].ch);
  }
  attr_set_current(attr);
  scr_goto(cursor_row, cursor_col);
}

void report_spooler_failures() {
  std::optional<int> status = printer_take_failure();
  if (!status) return;
  keeping_the_message_row([&] {
    for (; status; status = printer_take_failure()) {
      msg_wait(str_printf("\aThe print spooler failed (exit %d).", *status));
    }
  });
}

// Before the program waits for a key: what a report left for the print file is written, so the
// file is whole whenever the user can look at it, and a spooler that failed is reported.
void before_key_wait() {
  if (!g.file_pending.empty()) keeping_the_message_row([] { (void)flush_print_file(); });
  report_spooler_failures();
}

// Sends the printer initialisation once, before the first byte of the first printer job, with
// `put`. A missing control file counts as sent (it has been reported); a byte the printer did
// not take leaves it to be sent before the next one.
bool printer_initialised(bool (*put)(std::uint8_t)) {
  if (g.init_sent || g.sending_init) return true;
  g.sending_init = true;
  std::string bytes;
  (void)control_bytes(PrinterSlot::kInit, &bytes);
  bool ok = true;
  for (char c : bytes) {
    if (!put(static_cast<std::uint8_t>(c))) {
      ok = false;
      break;
    }
  }
  g.sending_init = false;
  if (ok) g.init_sent = true;
  return ok;
}

// Bytes the record layer writes to a device print file: "con" shows them on the screen, "prn"
// and "lpt1"-"lpt3" send them to the printer. A printer failure goes back to the record layer as
// an errno, which offers the device-error prompt.
std::int64_t device_write(FileDevice device, int, std::span<const std::uint8_t> data, int* err) {
  if (device == FileDevice::kConsole) {
    screen_sink_write(data);
    return static_cast<std::int64_t>(data.size());
  }
  printer_recover();
  if (!printer_initialised(&port_put)) {
    *err = printer_error();
    return -1;
  }
  std::size_t sent = 0;
  while (sent < data.size() && port_put(data[sent])) ++sent;
  if (sent == data.size() && (printer_flush() & kPrinterNotReady) == 0) {
    return static_cast<std::int64_t>(sent);
  }
  *err = printer_error();
  return -1;
}

// The byte a page cell is sent as under the print mask.
std::uint8_t page_byte(std::uint8_t cell) {
  if ((print_mask & 0x80) != 0) return static_cast<std::uint8_t>(cell & print_mask);
  if (cell < 0x80) return static_cast<std::uint8_t>(cell & print_mask);
  return static_cast<std::uint8_t>(cp437_ascii(cell));
}

bool open_print_file(std::string_view dir, std::string_view name) {
  file_set_device_writer(&device_write);
  upushdir(dir);
  g.file_slot = ucreat(name, UF_RDWR);
  upopdir();
  g.kind =
      g.file_slot == kNoSlot ? PrintDestinationKind::kPrinter : PrintDestinationKind::kDiskFile;
  // A device name (CON, PRN) gets the printer's bytes: the console shows them as the screen
  // destination does, the printer prints them.
  const RecordFile* file = g.file_slot != kNoSlot ? ufile_slot(g.file_slot) : nullptr;
  g.utf8 = file != nullptr && file->file.device == FileDevice::kDisk && disk_files_utf8();
  g.escape = 0;
  return g.file_slot != kNoSlot;
}

// The last cell of row r to send: the last one that is not blank as `shown`, or the first.
template <typename Shown>
int last_cell(const PageImage& page, int r, Shown shown) {
  int last = page.width - 1;
  while (last > 0 && shown(page.at(r, last)) == ' ') --last;
  return last;
}

std::uint8_t text_cell(std::uint8_t cell) { return cell == 0 ? ' ' : cell; }

// True when the n bytes at p are all printable ASCII (0x20-0x7E), tested eight at a time and
// judged once at the end (a row has no early way out worth a branch per word).
bool all_printable_ascii(const std::uint8_t* p, std::size_t n) {
  if (n < 8) {
    for (; n > 0; --n, ++p) {
      if (*p < 0x20 || *p >= 0x7F) return false;
    }
    return true;
  }
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHigh = 0x8080808080808080;
  std::uint64_t outside = 0;  // the high bit of a byte below 0x20 or above 0x7E, in some word
  auto test = [&outside](const std::uint8_t* q) {
    std::uint64_t w = 0;
    std::memcpy(&w, q, sizeof w);
    outside |= bytes_below(w, 0x20) | (w + kOnes) | w;
  };
  for (std::size_t i = 0; i + 8 <= n; i += 8) test(p + i);
  test(p + n - 8);  // the last word overlaps the one before
  return (outside & kHigh) == 0;
}

// The last cell of a row of a text file that is not blank (a zero cell reads as a blank), or 0.
// The row is read from its end eight cells at a time; the last shown cell of the first word
// holding one is found from the word's bits.
std::size_t last_text_cell(const std::uint8_t* cells, std::size_t width) {
  constexpr std::uint64_t kBlanks = 0x2020202020202020;
  constexpr std::uint64_t kLow = 0x7F7F7F7F7F7F7F7F;
  constexpr std::uint64_t kHigh = 0x8080808080808080;
  // The high bit of each byte of v that is not zero, and of no other.
  auto nonzero = [](std::uint64_t v) { return (((v & kLow) + kLow) | v) & kHigh; };
  std::size_t end = width;
  while (end >= 8) {
    std::uint64_t w = 0;
    std::memcpy(&w, cells + end - 8, sizeof w);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    // The bytes that are neither blanks nor zero: the highest one is the last shown cell.
    const std::uint64_t shown = nonzero(w ^ kBlanks) & nonzero(w);
    if (shown != 0) return end - 8 + static_cast<std::size_t>(63 - std::countl_zero(shown)) / 8;
    end -= 8;
  }
  while (end > 1 && text_cell(cells[end - 1]) == ' ') --end;
  return end == 0 ? 0 : end - 1;
}

// A page into a text file: each row after the margin, its characters as text, a line feed;
// a blank row is an empty line. Rows go straight into the pending bytes of the print file.
bool text_page(const PageImage& page) {
  const auto width = static_cast<std::size_t>(page.width);
  const auto margin = static_cast<std::size_t>(g.margin);
  PendingBytes& out = g.file_pending;
  for (int r = 0; r < page.length; ++r) {
    const std::uint8_t* cells = page.cells.data() + static_cast<std::size_t>(r) * width;
    const std::size_t last = last_text_cell(cells, width);
    if (last == 0 && text_cell(cells[0]) == ' ') {
      out.push_back('\n');
    } else if (const std::size_t end = last + 1; all_printable_ascii(cells, end)) {
      // Printable ASCII is its own glyph: the margin, the row and its line end in one piece.
      std::uint8_t* row = out.extend(margin + end + 1);
      if (margin != 0) std::memset(row, ' ', margin);
      copy_short(row + margin, cells, end);
      row[margin + end] = '\n';
    } else {
      if (margin != 0) std::memset(out.extend(margin), ' ', margin);
      for (std::size_t c = 0; c < end;) {
        // Runs of printable ASCII go over whole; a run of one other character (a rule is a row
        // of one) has its glyph looked up once.
        std::size_t run = c;
        while (run < end && cells[run] >= 0x20 && cells[run] < 0x7F) ++run;
        out.append(cells + c, run - c);
        if (run == end) break;
        const std::uint8_t cell = cells[run];
        std::size_t same = run + 1;
        while (same < end && cells[same] == cell) ++same;
        const std::string_view glyph = text_glyph(cell);
        const std::size_t total = glyph.size() * (same - run);
        std::uint8_t* to = out.extend(total);
        // The glyph once, then what is written so far again until the run is whole.
        std::memcpy(to, glyph.data(), glyph.size());
        for (std::size_t done = glyph.size(); done < total;) {
          const std::size_t n = std::min(done, total - done);
          std::memcpy(to + done, to, n);
          done += n;
        }
        c = same;
      }
      out.push_back('\n');
    }
    if (out.size() >= kFileChunk && !flush_print_file()) return false;
    if (kbd_break_pressed()) {
      (void)flush_print_file();
      return false;
    }
  }
  return true;
}

// A page on the screen: its rows without the binding margin, for the page viewer. False when
// the user ended the report there.
bool screen_page(const PageImage& page) {
  for (int r = 0; r < page.length; ++r) {
    const int last = last_cell(page, r, &page_byte);
    std::vector<std::uint8_t> row;
    for (int c = 0; c <= last; ++c) row.push_back(page_byte(page.at(r, c)));
    row.push_back('\r');
    row.push_back('\n');
    screen_sink_write(row);
    if (kbd_break_pressed()) return false;
  }
  return screen_sink_page_end();
}

}  // namespace

// ---- Destination ----

PrintDestinationKind pr_destination() { return g.kind; }

void pr_close_file() {
  (void)flush_print_file();
  if (g.file_slot != kNoSlot) uclose(g.file_slot);
  g.file_slot = kNoSlot;
  g.utf8 = false;
  if (g.kind == PrintDestinationKind::kScreen) screen_sink_end();
  g.kind = PrintDestinationKind::kPrinter;
}

std::string_view pr_print_path() { return field_text(g.path); }
std::string_view pr_print_name() { return field_text(g.name); }

void pr_set_print_file(std::string_view path, std::string_view name) {
  set_field(g.path, path);
  set_field(g.name, name);
}

namespace {

int disk_check_validator(void*) { return pr_disk_check() ? 1 : 0; }

// The PRINT TO DISK form.
constexpr FormField kDiskForm[] = {
    form_label(5, 33, "-------------"),
    form_label(6, 33, "PRINT TO DISK"),
    form_label(7, 33, "-------------"),
    form_label(9, 5, "Disk for print file:"),
    form_edit_field(9, 26, kFieldPath, kPathWidth, g.path),
    form_label(11, 6, "Name of print file:"),
    form_edit_field(11, 26, kFieldText, kNameWidth, g.name),
    form_end(),
};
constexpr FormValidator kDiskValidators[] = {
    {.table = kDiskForm, .check = &disk_check_validator},
    {.table = nullptr},
};

}  // namespace

bool pr_disk_dialog() {
  scr_clear();
  if (g.path[0] == '\0') set_field(g.path, config().text(cfg::kScratchPath));
  form_draw(0, 0, kDiskForm, nullptr);
  fkey_line(23, "CONTINUE", "QUIT");
  const FormValidator* saved = form_validators();
  form_set_validators(kDiskValidators);
  const KeyCode key = form_edit(0, 0, kDiskForm, nullptr, nullptr);
  form_set_validators(saved);
  if (key != KEY_SAVE || g.file_name.empty()) return false;
  scr_clear_line(23);
  return true;
}

bool pr_disk_check() {
  pr_close_file();
  g.file_name = trimmed(field_text(g.name));
  if (g.file_name.empty()) {
    msg_show("Must enter a file name");
    scr_beep();
    return false;
  }
  const std::string dir(field_text(g.path));
  // The data set's own files, and devices, are never a print file.
  const FileName host = file_path(g.file_name, dir);
  if (host.device != FileDevice::kDisk || data_set_owns_path(host.path, u_data_dir())) {
    msg_show("\aThat file belongs to the data set.");
    return false;
  }
  upushdir(dir);
  int slot = uopen(g.file_name, UF_READ | UF_QUIET);
  upopdir();
  if (slot != kNoSlot) {
    uclose(slot);
    bool yes = ask_yes_no("File name already in use.  Use it anyway?");
    msg_clear();
    return yes;
  }
  if (!u_missing) return false;
  // A test that the file can be made there.
  upushdir(dir);
  slot = ucreat(g.file_name, UF_RDWR);
  bool made = slot != kNoSlot;
  if (made) {
    uclose(slot);
    (void)uunlink(g.file_name);
  }
  upopdir();
  if (made) msg_clear();
  return made;
}

void set_print_destination() {
  static constexpr MenuEntry kMenu[] = {
      {.title = "Printer"}, {.title = "Disk file"},
      {.title = "Screen"},  {.title = "Return to Printed Reports Menu"},
      {.title = nullptr},
  };
  data_close_all();
  pr_end_job();
  switch (menu_run(kMenu, kProductTitle, "SET PRINT DESTINATION", kDestinationMenuTopic)) {
    case 1:
      pr_close_file();
      break;
    case 2:
      if (pr_disk_dialog()) (void)open_print_file(field_text(g.path), g.file_name);
      break;
    case 3:
      pr_close_file();
      g.kind = PrintDestinationKind::kScreen;
      break;
    default:
      break;
  }
}

// ---- Jobs ----

void pr_end_job() {
  (void)flush_print_file();
  if (printer_job_running()) (void)printer_flush_asking();
  printer_end_job();
  screen_sink_end();
}

void pr_startup() {
  file_set_device_writer(&device_write);
  kbd_set_wait_hook(&before_key_wait);
  pr_normal_margin();
}

void pr_report_spoolers() { report_spooler_failures(); }

namespace {

void end_everything() {
  pr_compose_off();
  printer_end_job();
  screen_sink_reset();
  pr_close_file();
}

}  // namespace

void pr_shutdown() {
  end_everything();
  // A spooler still printing the last job gets a moment to say how it ended.
  printer_wait_spoolers(kSpoolerShutdownWaitMs);
  report_spooler_failures();
}

void pr_reset() {
  end_everything();
  g = Destination{};
}

// ---- Sending ----

bool pr_char(int c) {
  const auto b = static_cast<std::uint8_t>(c);
  if (g.kind == PrintDestinationKind::kScreen) {
    screen_sink_write(std::span<const std::uint8_t>(&b, 1));
    return !screen_sink_stopped();
  }
  if (g.file_slot != kNoSlot) {
    if (g.utf8) return text_put_byte(b);
    return file_put(std::string_view(reinterpret_cast<const char*>(&b), 1));
  }
  if (!printer_initialised(&printer_send)) return false;
  return printer_send(b);
}

bool pr_string(std::string_view s) {
  for (char c : s) {
    if (c == '\0') break;
    if (!pr_char(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

void pr_control(PrinterSlot slot) {
  // A text file holds the report's characters only.
  if (g.utf8) return;
  std::string bytes;
  if (control_bytes(slot, &bytes)) (void)pr_string(bytes);
}

bool pr_page() {
  const bool composing = pr_composing();
  pr_compose_off();
  msg_show("Printing...");
  const PageImage& page = page_image();
  if (page.empty()) {
    msg_wait("Not enough memory for print buffer.");
    return false;
  }
  if (composing) pr_compose_on();
  // Underline marks hold for this sending only; the screen and text files show none.
  struct ClearUnderline {
    ~ClearUnderline() {
      PageImage& image = page_image();
      if (!image.any_underline) return;
      std::fill(image.underline.begin(), image.underline.end(), 0);
      image.any_underline = false;
    }
  } clear_underline;
  if (g.kind == PrintDestinationKind::kScreen) return screen_page(page);
  if (g.utf8) return text_page(page);
  const bool with_bold = (print_mask & 0x80) == 0;
  // A row without bold or underline changes goes to a print file's pending bytes or to the
  // printer in one piece.
  const bool to_file = g.file_slot != kNoSlot;
  std::vector<std::uint8_t> row_bytes;
  std::array<std::uint8_t, 256> bytes{};
  for (std::size_t b = 0; b < bytes.size(); ++b) bytes[b] = page_byte(static_cast<std::uint8_t>(b));
  const auto width = static_cast<std::size_t>(page.width);
  bool bold = false;
  for (int r = 0; r < page.length; ++r) {
    bool row_ok = true;
    bool underline = false;
    // The first cell always goes out, so a blank row is the margin and one space.
    const std::size_t at = static_cast<std::size_t>(r) * width;
    const std::uint8_t* cells = page.cells.data() + at;
    std::size_t last = width - 1;
    while (last > 0 && bytes[cells[last]] == ' ') --last;
    const std::uint8_t* bold_cells = page.bold.data() + at;
    const std::uint8_t* underlined = page.underline.data() + at;
    const bool plain_row =
        !bold &&
        (!page.any_underline ||
         std::all_of(underlined, underlined + last + 1, [](std::uint8_t u) { return u == 0; })) &&
        (!with_bold ||
         std::all_of(bold_cells, bold_cells + last + 1, [](std::uint8_t b) { return b == 0; }));
    if (plain_row) {
      // The margin, the cells and the line end in one piece.
      const auto margin = static_cast<std::size_t>(g.margin);
      const std::size_t n = margin + last + 3;
      std::uint8_t* row = nullptr;
      if (to_file) {
        row = g.file_pending.extend(n);
      } else {
        row_bytes.resize(n);
        row = row_bytes.data();
      }
      std::memset(row, ' ', margin);
      for (std::size_t c = 0; c <= last; ++c) row[margin + c] = bytes[cells[c]];
      row[n - 2] = '\r';
      row[n - 1] = '\n';
      if (to_file) {
        row_ok = g.file_pending.size() < kFileChunk || flush_print_file();
      } else {
        row_ok = printer_initialised(&printer_send) && printer_send_run(row_bytes);
      }
    } else {
      for (int m = 0; m < g.margin && row_ok; ++m) row_ok = pr_char(' ');
      for (std::size_t c = 0; c <= last && row_ok; ++c) {
        if (with_bold && (bold_cells[c] != 0) != bold) {
          bold = !bold;
          pr_control(bold ? PrinterSlot::kBoldOn : PrinterSlot::kBoldOff);
        }
        if ((underlined[c] != 0) != underline) {
          underline = !underline;
          pr_control(underline ? PrinterSlot::kUnderlineOn : PrinterSlot::kUnderlineOff);
        }
        row_ok = pr_char(bytes[cells[c]]);
      }
      if (underline) pr_control(PrinterSlot::kUnderlineOff);
      row_ok = row_ok && pr_char('\r') && pr_char('\n');
    }
    // A byte that failed ends the page and the report: the user's Fail, or a print file that
    // could not be written (the record layer has said why).
    if (!row_ok || kbd_break_pressed()) {
      if (to_file) (void)flush_print_file();
      return false;
    }
  }
  if (to_file) return g.file_pending.size() < kFileChunk || flush_print_file();
  return printer_flush_asking();
}

// ---- Pitch and margin ----

void pr_compressed_on() {
  g.saved_margin = g.margin;
  g.margin = config().bind_width(2);
  pr_control(PrinterSlot::kCompressedOn);
}

void pr_compressed_off() {
  g.margin = g.saved_margin;
  pr_control(PrinterSlot::kCompressedOff);
}

void pr_elite_on() {
  g.saved_margin = g.margin;
  g.margin = config().bind_width(1);
  pr_control(PrinterSlot::kEliteOn);
}

void pr_elite_off() {
  g.margin = g.saved_margin;
  pr_control(PrinterSlot::kEliteOff);
}

void pr_normal_margin() { g.margin = config().bind_width(0); }

int pr_left_margin() { return g.margin; }

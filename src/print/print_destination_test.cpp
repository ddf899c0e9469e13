#include "print/print_destination.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "platform/cp437.h"
#include "platform/file.h"

#include "console/screen.h"
#include "platform/printer_port.h"
#include "print/page_image.h"
#include "print/screen_sink.h"
#include "store/record_file.h"
#include "testing/print_test_fixture.h"

namespace {

void set_slot(PrinterSlot slot, std::string_view text) {
  auto bytes = config().bytes(cfg::kPrinterStrings);
  const std::size_t at = static_cast<std::size_t>(slot) * cfg::kPrinterSlotSize;
  for (std::size_t i = 0; i < cfg::kPrinterSlotSize; ++i) {
    bytes[at + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0;
  }
}

void set_bind_widths(int normal, int elite, int compressed) {
  const int widths[] = {normal, elite, compressed};
  for (int i = 0; i < 3; ++i) {
    config().set_byte(cfg::kBindWidths, static_cast<std::uint8_t>(widths[i]), 2 * i);
    config().set_byte(cfg::kBindWidths, 0, 2 * i + 1);
  }
}

}  // namespace

using PrintDestinationTest = PrintTest;

// ---- Pages ----

// Each row goes out after the left margin up to its last non-blank cell, then CR LF; a blank
// row is the margin and one space. With mask 127 the bold plane selects the bold strings, and
// bold stays on across the row end until the next non-bold cell.
TEST_F(PrintDestinationTest, PageRowsMarginAndBoldUnderMask127) {
  print_to_disk("page.prn");
  set_bind_widths(3, 0, 0);
  pr_normal_margin();
  print_mask = 127;
  compose(4, 20, {"Name: John SMITH   ", "", "  end BOLD", ""},
          {"      **** *****", "", "      ****", ""});
  ASSERT_TRUE(pr_page());
  pr_close_file();
  EXPECT_EQ(read_file(dir_ + "page.prn"),
            "   Name: \033(s3BJohn\033(s0B \033(s3BSMITH\r\n"
            "   \033(s0B \r\n"
            "     end \033(s3BBOLD\r\n"
            "   \033(s0B \r\n");
}

// With a line character at or above 128 the mask is 255: the characters go out as they are and
// no bold strings are sent, though the bold cells still hold their plain characters.
TEST_F(PrintDestinationTest, Mask255SendsLineCharactersAsConfiguredAndNoBold) {
  print_to_disk("page.prn");
  line_chars_load();
  ASSERT_EQ(print_mask, 255);
  compose(2, 8, {"\xFC\xFC\xFC\xF6", "ab|cd"}, {"****", "  ***"});
  ASSERT_TRUE(pr_page());
  pr_close_file();
  EXPECT_EQ(read_file(dir_ + "page.prn"), "\xFC\xFC\xFC\xF6\r\nab|cd\r\n");
}

// With mask 127 a character above 127 would lose bit 7 and become a control byte: it is sent as
// its ASCII stand-in instead.
TEST_F(PrintDestinationTest, Mask127TransliteratesCharactersAbove127) {
  print_to_disk("page.prn");
  print_mask = 127;
  compose(1, 30, {"M\x81ller \xDA\xC4\xBF\xB3 Se\xA4or \x9B\xE1"});
  ASSERT_TRUE(pr_page());
  pr_close_file();
  EXPECT_EQ(read_file(dir_ + "page.prn"), "Muller +-+| Senor ??\r\n");
}

// A text disk file (the default outside the tests): the line characters above 127 as rules,
// other characters as their glyphs, LF line ends, no trailing blanks and no printer control
// of any kind; the margin keeps the printer's columns. QLN_PRINT_CHARSET=cp437 (in any case) keeps
// the bytes.
TEST_F(PrintDestinationTest, TextDiskFileHoldsGlyphsAndNoPrinterControl) {
  set_bind_widths(2, 2, 2);
  pr_normal_margin();
  for (const char* charset : {"utf-8", "CP437"}) {
    SCOPED_TRACE(charset);
    ::setenv("QLN_PRINT_CHARSET", charset, 1);
    const std::string name = std::string(charset) + ".prn";
    print_to_disk(name);
    line_chars_load();
    print_mask = 127;  // bold strings would be sent to a printer
    pr_compressed_on();
    compose(2, 20, {"\xFC\xFC\xF6| M\x81ller \xAB \xC4"}, {"     ******"});
    ASSERT_TRUE(pr_page());
    pr_compressed_off();
    pr_close_file();
    const std::string got = read_file(dir_ + name);
    if (std::string_view(charset) == "utf-8") {
      EXPECT_EQ(got, "  \u2550\u2550\u2500| M\u00FCller \u00BD \u2500\n\n");
    } else {
      EXPECT_EQ(got.substr(0, share_file("HP1.PRN").size()), share_file("HP1.PRN"));
      EXPECT_NE(got.find("\033(s3B"), std::string::npos);
      EXPECT_NE(got.find("\r\n"), std::string::npos);
    }
  }
}

// A text file row is the glyph of every cell up to the last non-blank one, a cell nothing was
// put into a blank: rows of printable ASCII and empty cells go over whole, and one cell of any
// other kind anywhere in the row (at the edges of the 8-cell words, after an empty cell) turns
// the row to cell-by-cell glyphs. Each row (after the margin) is checked against the glyph
// table cell by cell.
TEST_F(PrintDestinationTest, TextFileRowsOfEmptyAndOtherCells) {
  ::setenv("QLN_PRINT_CHARSET", "utf-8", 1);
  print_to_disk("cells.prn");
  pr_normal_margin();
  constexpr int kWidth = 19;
  struct SetCell {
    int col;
    std::uint8_t byte;
  };
  const std::vector<std::vector<SetCell>> rows = {
      {{0, 'a'}, {1, 'b'}, {9, 'c'}, {18, 'd'}},  // empty cells inside words and between them
      {{2, 'x'}, {7, 0x1F}},                      // a control cell at a word's last byte
      {{8, 0x7F}, {15, '~'}},                     // 0x7F at a word's first byte
      {{3, 'y'}, {16, 0x80}},                     // above 127 in the tail
      {{5, 0x01}, {6, 0x02}},                     // low controls right after empty cells
      {{0, ' '}, {17, 0x7E}},
      {{10, 'q'}, {11, 0}, {12, 0}, {18, 0}},  // empty cells written after the last one
      {{1, 'z'}},                              // the last one before the first whole word
      {{0, 'r'}, {1, 0xC4}, {2, 0xC4}, {3, 0xC4}, {4, 0xC4}, {5, 0xC4}, {6, 0xC4}, {7, 'e'}},
      {},
  };
  // Rules: a row of one line character (every length a run of glyphs may be written in), and
  // one ending in another character.
  std::vector<std::vector<SetCell>> all = rows;
  for (int n : {1, 2, 3, 5, 8, kWidth}) {
    std::vector<SetCell> rule;
    for (int c = 0; c < n; ++c) rule.push_back({c, 0xCD});
    all.push_back(rule);
    rule.push_back({n % kWidth, 0xB3});
    all.push_back(rule);
  }
  ASSERT_TRUE(pr_size(static_cast<int>(all.size()), kWidth));
  PageImage& page = page_image();
  std::string expected;
  for (std::size_t r = 0; r < all.size(); ++r) {
    std::string cells(kWidth, '\0');
    for (const SetCell& c : all[r]) {
      page.cells[r * kWidth + static_cast<std::size_t>(c.col)] = c.byte;
      cells[static_cast<std::size_t>(c.col)] = static_cast<char>(c.byte);
    }
    const std::size_t end = cells.find_last_not_of(std::string_view(" \0", 2));
    if (end != std::string::npos)
      expected += std::string(static_cast<std::size_t>(pr_left_margin()), ' ');
    for (std::size_t c = 0; end != std::string::npos && c <= end; ++c) {
      expected +=
          cells[c] == '\0' ? " " : std::string(cp437_utf8(static_cast<std::uint8_t>(cells[c])));
    }
    expected += '\n';
  }
  ASSERT_TRUE(pr_page());
  pr_close_file();
  EXPECT_EQ(read_file(dir_ + "cells.prn"), expected);
  ::setenv("QLN_PRINT_CHARSET", "cp437", 1);
}

// Bytes a report sends as they are (a form file's own printer escapes) leave no part of an
// escape sequence in a text file.
TEST_F(PrintDestinationTest, TextDiskFileDropsWholeEscapeSequences) {
  ::setenv("QLN_PRINT_CHARSET", "utf-8", 1);
  print_to_disk("escapes.txt");
  ASSERT_TRUE(
      pr_string("\x1b(s16.67HAB\x1b&l1o2OC\x1b"
                "EZ\x1b%-12345X\r\n"));
  pr_close_file();
  EXPECT_EQ(read_file(dir_ + "escapes.txt"), "ABCZ\n");
}

TEST_F(PrintDestinationTest, TwoReportsAppendToTheSamePrintFile) {
  print_to_disk("both.prn");
  compose(2, 10, {"first"});
  ASSERT_TRUE(pr_page());
  pr_end_job();
  compose(2, 10, {"second"});
  ASSERT_TRUE(pr_page());
  pr_end_job();
  pr_close_file();
  EXPECT_EQ(read_file(dir_ + "both.prn"), "first\r\n \r\nsecond\r\n \r\n");
}

TEST_F(PrintDestinationTest, PageFailures) {
  print_to_disk("fail.prn");
  // No page image: the message, nothing sent.
  ASSERT_FALSE(pr_size(0, 0));
  user_->answer({"ENTER"});
  EXPECT_FALSE(pr_page());
  EXPECT_EQ(user_->waits.back(), "Not enough memory for print buffer. Press <Return>");
  EXPECT_FALSE(pr_composing());
  // The break key stops the page after the line being sent.
  compose(5, 10, {"one", "two", "three"});
  user_->press("^C");
  EXPECT_FALSE(pr_page());
  // Pages wait for the print file in large pieces: a write that fails loses what waited and is
  // shown; the next pages go on.
  compose(2, 10, {"abc", "de"});
  EXPECT_TRUE(pr_page());
  file_fault_inject("fail.prn", FileOp::kWrite, 1, ENOSPC);
  store_messages().clear();
  pr_end_job();
  ASSERT_EQ(store_messages().size(), 1u);
  EXPECT_NE(store_messages()[0].find("No space left on device"), std::string::npos);
  compose(1, 10, {"fgh"});
  EXPECT_TRUE(pr_page());
  pr_close_file();
  EXPECT_EQ(read_file(dir_ + "fail.prn"), "one\r\nfgh\r\n");
}

// ---- Control strings and pitch ----

TEST_F(PrintDestinationTest, ControlStringsFromTheSlotOrFromControlFiles) {
  print_to_disk("ctl.prn");
  set_slot(PrinterSlot::kUnderlineOn, "\033&dD");
  pr_control(PrinterSlot::kUnderlineOn);   // sent as it stands
  pr_control(PrinterSlot::kCompressedOn);  // 0xFF "HP1": the contents of HP1.PRN
  set_slot(PrinterSlot::kUnderlineOff, "");
  pr_control(PrinterSlot::kUnderlineOff);  // empty: nothing
  // A control file is sent up to its first zero byte.
  std::ofstream(dir_ + "ZERO.PRN", std::ios::binary) << std::string("AB\0CD", 5);
  config().set_text(cfg::kProgramPath, dir_);
  set_slot(PrinterSlot::kEliteOn, "\xFFZERO");
  pr_control(PrinterSlot::kEliteOn);
  // A missing one is reported by the record layer and nothing is sent.
  set_slot(PrinterSlot::kEliteOff, "\xFFNONE");
  pr_control(PrinterSlot::kEliteOff);
  pr_close_file();
  EXPECT_EQ(read_file(dir_ + "ctl.prn"), "\033&dD" + share_file("HP1.PRN") + "AB");
  ASSERT_EQ(store_messages().size(), 1u);
  EXPECT_EQ(store_messages()[0],
            "Error: No such file or directory, file: " + dir_ + "NONE.PRN (uopen)");
}

TEST_F(PrintDestinationTest, ShippedControlFilesHoldPclWithoutZeroBytes) {
  for (const char* name : {"HP1.PRN", "HP2.PRN", "HP3.PRN"}) {
    SCOPED_TRACE(name);
    std::string bytes = share_file(name);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes[0], '\033');
    EXPECT_EQ(bytes.find('\0'), std::string::npos);
    EXPECT_LT(bytes.size(), 299u);
  }
  EXPECT_NE(share_file("HP1.PRN").find("16.66h"), std::string::npos);
  EXPECT_NE(share_file("HP2.PRN").find("10h"), std::string::npos);
  EXPECT_NE(share_file("HP3.PRN").find("12h"), std::string::npos);
}

TEST_F(PrintDestinationTest, PitchSwitchesSetTheBindWidthAndRestoreTheMargin) {
  print_to_disk("pitch.prn");
  set_bind_widths(5, 7, 9);
  set_slot(PrinterSlot::kCompressedOn, "<C>");
  set_slot(PrinterSlot::kCompressedOff, "</C>");
  set_slot(PrinterSlot::kEliteOn, "<E>");
  set_slot(PrinterSlot::kEliteOff, "</E>");
  EXPECT_EQ(pr_left_margin(), 0);
  pr_normal_margin();
  EXPECT_EQ(pr_left_margin(), 5);
  pr_compressed_on();
  EXPECT_EQ(pr_left_margin(), 9);
  compose(1, 5, {"x"});
  ASSERT_TRUE(pr_page());
  pr_compressed_off();
  EXPECT_EQ(pr_left_margin(), 5);
  pr_elite_on();
  EXPECT_EQ(pr_left_margin(), 7);
  pr_elite_off();
  EXPECT_EQ(pr_left_margin(), 5);
  pr_close_file();
  EXPECT_EQ(read_file(dir_ + "pitch.prn"), "<C>         x\r\n</C><E></E>");
}

// ---- The printer ----

// The initialisation goes to the printer before the first byte of the first printer job, once
// a run, and never into a print file.
TEST_F(PrintDestinationTest, PrinterInitialisationBeforeTheFirstPrinterJob) {
  print_to_disk("disk.prn");
  ASSERT_TRUE(pr_string("disk"));
  pr_close_file();
  EXPECT_EQ(read_file(dir_ + "disk.prn"), "disk");
  EXPECT_EQ(read_file(printer_), "");
  ASSERT_TRUE(pr_string("AB"));
  pr_end_job();
  ASSERT_TRUE(pr_string("CD"));
  pr_end_job();
  EXPECT_EQ(read_file(printer_), share_file("HP2.PRN") + "AB" + "CD");
}

TEST_F(PrintDestinationTest, PrinterNotRespondingAsksRetryOrFail) {
  ::setenv("QLN_PRINTER", (dir_ + "later").c_str(), 1);  // not there yet
  user_->answer({"\"F\""});
  EXPECT_FALSE(pr_char('x'));
  ASSERT_EQ(user_->waits.size(), 1u);
  EXPECT_EQ(user_->waits[0], "Printer not responding.  Retry or Fail? (R/F)");
  EXPECT_EQ(help_topic, 104);
  EXPECT_GE(user_->beeps(), 1);
  // Retry after the printer has come on line goes on with the same byte.
  user_->answer({"\"R\""});
  user_->on_answer = [this](std::size_t) { std::ofstream(dir_ + "later").flush(); };
  EXPECT_TRUE(pr_char('y'));
  pr_end_job();
  EXPECT_EQ(read_file(dir_ + "later"), share_file("HP2.PRN") + "y");
  EXPECT_EQ(console_->row(22), "");
}

// Through the generic console the printer is the system's printer device: a failure is a
// device error (failed at once without the device-error prompt installed), not the question.
TEST_F(PrintDestinationTest, GenericConsoleReportsPrinterFailureAsDeviceError) {
  config().set_byte(cfg::kScreenMode, 2);
  ::setenv("QLN_PRINTER", (dir_ + "absent").c_str(), 1);
  EXPECT_FALSE(pr_char('x'));
  EXPECT_TRUE(user_->waits.empty());
  ::setenv("QLN_PRINTER", printer_.c_str(), 1);
  EXPECT_TRUE(pr_char('x'));
}

// A spooler command is split on blanks and started without a shell: the ';' below is part of
// a file name, not a command separator. Each job is one run of the command.
TEST_F(PrintDestinationTest, SpoolerCommandGetsOneJobPerReport) {
  ::setenv("QLN_PRINTER", ("|tee -a " + dir_ + "spool;x").c_str(), 1);
  PrinterTarget t = printer_target(("|tee  -a\t" + dir_ + "x y").c_str());
  EXPECT_EQ(t.kind, PrinterTarget::Kind::kSpooler);
  EXPECT_EQ(t.argv, (std::vector<std::string>{"tee", "-a", dir_ + "x", "y"}));
  compose(1, 10, {"page"});
  ASSERT_TRUE(pr_page());
  EXPECT_TRUE(printer_job_running());
  pr_end_job();
  EXPECT_FALSE(printer_job_running());
  printer_wait_spoolers(5000);  // jobs are handed over without waiting: keep their order here
  ASSERT_TRUE(pr_string("two"));
  pr_end_job();
  printer_wait_spoolers(5000);  // the job is handed over; the spoolers finish in their time
  EXPECT_EQ(read_file(dir_ + "spool;x"), share_file("HP2.PRN") + "page\r\ntwo");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "spool"));
}

// A spooler that stops reading makes the byte being written fail (the program is not killed by
// the broken pipe); the next byte finds the printer not ready and asks.
TEST_F(PrintDestinationTest, SpoolerThatGoesAwayIsAPrinterFailure) {
  ::setenv("QLN_PRINTER", "|true", 1);
  EXPECT_FALSE(pr_string(std::string(256 * 1024, 'x')));
  EXPECT_TRUE(user_->waits.empty());
  user_->answer({"\"F\""});
  EXPECT_FALSE(pr_char('\r'));
  EXPECT_EQ(user_->waits,
            std::vector<std::string>{"Printer not responding.  Retry or Fail? (R/F)"});
  pr_end_job();
  EXPECT_FALSE(printer_job_running());
}

// After Retry on a spooler that has gone, a new spooler is started for the rest of the job and
// receives every byte the first one did not take; the first one's failure is reported.
TEST_F(PrintDestinationTest, RetryStartsANewSpoolerForTheRestOfTheJob) {
  const std::string script = dir_ + "spool.sh";
  std::ofstream(script) << "#!/bin/sh\nif [ -e " << dir_ << "once ]; then cat >> " << dir_
                        << "spooled; exit 0; fi\ntouch " << dir_ << "once\necho $$ > " << dir_
                        << "pid\nexit 5\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  ::setenv("QLN_PRINTER", ("|" + script).c_str(), 1);
  EXPECT_EQ(printer_status() & kPrinterNotReady, 0);  // the first spooler starts and fails
  // Until it has ended (a zombie), so that the page finds the pipe broken.
  for (int i = 0; i < 1000; ++i) {
    const std::string pid = read_file(dir_ + "pid");
    const std::string stat =
        pid.empty() ? "" : read_file("/proc/" + pid.substr(0, pid.size() - 1) + "/stat");
    if (stat.find(") Z ") != std::string::npos) break;
    ::usleep(5000);
  }
  compose(2, 10, {"page", "two"});
  user_->answer({"\"R\""});
  ASSERT_TRUE(pr_page());
  EXPECT_EQ(user_->waits,
            std::vector<std::string>{"Printer not responding.  Retry or Fail? (R/F)"});
  pr_end_job();
  printer_wait_spoolers(5000);
  EXPECT_EQ(read_file(dir_ + "spooled"), share_file("HP2.PRN") + "page\r\ntwo\r\n");
  user_->answer({"ENTER"});
  pr_report_spoolers();
  EXPECT_EQ(user_->waits.back(), "The print spooler failed (exit 5). Press <Return>");
  EXPECT_EQ(user_->answers_left(), 0u);
}

TEST_F(PrintDestinationTest, PrinterSettingMeaning) {
  EXPECT_EQ(printer_target("/dev/usb/lp1").kind, PrinterTarget::Kind::kDevice);
  EXPECT_EQ(printer_target("/dev/usb/lp1").device, "/dev/usb/lp1");
  EXPECT_EQ(printer_target("|").kind, PrinterTarget::Kind::kNone);
  // Not set: lp from the PATH when there is one.
  const std::string bin = dir_ + "bin";
  std::filesystem::create_directory(bin);
  std::ofstream(bin + "/lp").flush();
  std::filesystem::permissions(bin + "/lp", std::filesystem::perms::owner_all);
  ::setenv("PATH", bin.c_str(), 1);
  PrinterTarget lp = printer_target(nullptr);
  EXPECT_EQ(lp.kind, PrinterTarget::Kind::kSpooler);
  EXPECT_EQ(lp.argv, std::vector<std::string>{"lp"});
  ::setenv("PATH", dir_.c_str(), 1);
  if (!std::filesystem::exists("/dev/usb/lp0")) {
    EXPECT_EQ(printer_target(nullptr).kind, PrinterTarget::Kind::kNone);
  }
}

// ---- The screen ----

// Pages shown on the screen carry no printer control and no binding margin: escape sequences
// and control bytes are dropped, so nothing reaches the terminal but text; the last screenful
// waits for Return when the job ends.
TEST_F(PrintDestinationTest, ScreenDestinationShowsTextOnly) {
  user_->answer({"\"3\""});
  set_print_destination();
  ASSERT_EQ(pr_destination(), PrintDestinationKind::kScreen);
  set_slot(PrinterSlot::kBoldOn, "\033(s3B");
  set_slot(PrinterSlot::kBoldOff, "\033(s0B");
  print_mask = 127;
  pr_compressed_on();  // the control file's PCL
  compose(3, 20, {"Plain bold", "", "\x1b[2J\x07\x0f\x12tail"}, {"      ****"});
  ASSERT_TRUE(pr_page());
  EXPECT_EQ(console_->row(0), "Plain bold");
  EXPECT_EQ(console_->row(1), "");
  // The page's ESC [ 2 J is dropped whole, as are BEL, SI and DC2.
  EXPECT_EQ(console_->row(2), "tail");
  EXPECT_EQ(console_->row(3), "");
  user_->answer({"ENTER"});
  pr_end_job();
  EXPECT_EQ(user_->waits.size(), 2u);
  EXPECT_EQ(user_->waits.back(), " Press <Return>");
  // The next job starts afresh; a job that showed nothing does not wait.
  pr_end_job();
  EXPECT_EQ(user_->waits.size(), 2u);
}

// A page is shown a screenful at a time from its top, without its trailing blank rows; PgUp
// goes back, Left and Right move a wide page sideways by 40 columns, and the last screenful
// of each page waits when the next page comes or the job ends.
TEST_F(PrintDestinationTest, ScreenPagerStepsThroughScreenfulsAndSideways) {
  user_->answer({"\"3\""});
  set_print_destination();
  set_bind_widths(11, 11, 11);
  pr_normal_margin();
  std::vector<std::string> rows;
  for (int r = 0; r < 50; ++r) {
    std::string row = "row " + std::to_string(r);
    row.resize(120, '.');
    rows.push_back(row + "end" + std::to_string(r));
  }
  compose(60, 130, rows);
  std::vector<std::string> tops;  // row 0 of the screen at each wait
  user_->on_answer = [&](std::size_t) { tops.push_back(console_->row(0)); };
  user_->answer({"RIGHT", "RIGHT", "RIGHT", "LEFT", "ENTER", "PGUP", "PGDN", "ENTER"});
  ASSERT_TRUE(pr_page());
  EXPECT_EQ(console_->row(0), "row 44" + std::string(74, '.'));
  EXPECT_EQ(console_->row(5), "row 49" + std::string(74, '.'));
  EXPECT_EQ(console_->row(6), "");  // rows 50-59 of the page are blank and not shown
  ASSERT_EQ(tops.size(), 8u);
  EXPECT_EQ(tops[0], "row 0" + std::string(75, '.'));
  EXPECT_EQ(tops[1], std::string(80, '.'));           // columns 40-119
  EXPECT_EQ(tops[2], std::string(40, '.') + "end0");  // columns 80-129, the right edge
  EXPECT_EQ(tops[3], tops[2]);                        // no further right
  EXPECT_EQ(tops[4], tops[1]);
  EXPECT_EQ(tops[5], "row 22" + std::string(74, '.'));  // the next screenful from its left
  EXPECT_EQ(tops[6], tops[0]);
  EXPECT_EQ(tops[7], tops[5]);
  // The next page first waits on the last screenful of this one; Esc there ends the report.
  user_->answer({"ESC"});
  compose(3, 80, {"second page"});
  EXPECT_FALSE(pr_page());
  EXPECT_EQ(tops.back(), "row 44" + std::string(74, '.'));
  EXPECT_FALSE(pr_char('x'));
  pr_end_job();
  EXPECT_EQ(user_->answers_left(), 0u);
  EXPECT_EQ(tops.size(), 9u);
}

// ---- The menu and the print-to-disk dialogue ----

TEST_F(PrintDestinationTest, DiskDialogueMakesTheFileInThePrintPath) {
  config().set_text(cfg::kScratchPath, dir_);
  user_->answer({"\"2\"", "F1"});
  set_print_destination();
  EXPECT_EQ(console_->row(6), std::string(33, ' ') + "PRINT TO DISK");
  EXPECT_EQ(console_->row(9).substr(0, 26), "     Disk for print file: ");
  EXPECT_EQ(console_->row(11), "      Name of print file: print.dat");
  EXPECT_EQ(pr_print_path(), dir_);  // taken from the scratch path the first time
  ASSERT_EQ(pr_destination(), PrintDestinationKind::kDiskFile);
  ASSERT_TRUE(pr_string("report"));
  pr_close_file();
  EXPECT_EQ(read_file(dir_ + "print.dat"), "report");
  EXPECT_EQ(console_->row(23), "");
}

TEST_F(PrintDestinationTest, ExistingFileQuestionAndQuitting) {
  print_to_disk("kept.prn");
  ASSERT_TRUE(pr_string("old"));
  // Quitting the dialogue at once leaves the open print file as it was.
  user_->answer({"\"2\"", "F2"});
  set_print_destination();
  EXPECT_EQ(pr_destination(), PrintDestinationKind::kDiskFile);
  ASSERT_TRUE(pr_string("+more"));
  // The name in use, answered no: the dialogue stays; quitting then leaves the printer, the old
  // print file closed.
  user_->answer({"\"2\"", "F1", "\"N\" ENTER", "F2"});
  set_print_destination();
  EXPECT_NE(std::find(user_->waits.begin(), user_->waits.end(),
                      "File name already in use.  Use it anyway? (Y/N)"),
            user_->waits.end());
  EXPECT_EQ(pr_destination(), PrintDestinationKind::kPrinter);
  EXPECT_EQ(read_file(dir_ + "kept.prn"), "old+more");
  // Answered yes: the file is made afresh.
  user_->answer({"\"2\"", "F1", "\"Y\""});
  set_print_destination();
  EXPECT_EQ(pr_destination(), PrintDestinationKind::kDiskFile);
  pr_close_file();
  EXPECT_EQ(read_file(dir_ + "kept.prn"), "");
}

TEST_F(PrintDestinationTest, EmptyNameIsRefused) {
  pr_set_print_file(dir_, "");
  user_->answer({"\"2\"", "F1", "F2"});
  set_print_destination();
  EXPECT_EQ(user_->waits[2], "Must enter a file name");
  EXPECT_GE(user_->beeps(), 1);
  EXPECT_EQ(pr_destination(), PrintDestinationKind::kPrinter);
}

// The path and name fields keep their widths (50 and 54), but the host path they make, here
// through a drive letter that stands for a deep directory, is never cut.
TEST_F(PrintDestinationTest, LongPrintPathIsNeverCut) {
  std::string drive = dir_;
  while (drive.size() < 70) drive += "deep/";
  std::filesystem::create_directories(drive + "REPORTS/FAMILY");
  ::setenv("QLN_DRIVE_P", drive.c_str(), 1);
  const std::string path = "P:\\REPORTS\\FAMILY\\";
  pr_set_print_file(path, "LONGNAME.PRN");
  user_->answer({"\"2\"", "F1"});
  set_print_destination();
  ASSERT_EQ(pr_destination(), PrintDestinationKind::kDiskFile);
  ASSERT_TRUE(pr_string("deep"));
  pr_close_file();
  const std::string host = drive + "REPORTS/FAMILY/LONGNAME.PRN";
  ASSERT_GT(host.size(), 90u);
  EXPECT_EQ(read_file(host), "deep");
  EXPECT_EQ(pr_print_path(), path);
}

TEST_F(PrintDestinationTest, PrinterEntryClosesThePrintFile) {
  print_to_disk("p.prn");
  user_->answer({"\"1\""});
  set_print_destination();
  EXPECT_EQ(pr_destination(), PrintDestinationKind::kPrinter);
  ASSERT_TRUE(pr_string("to printer"));
  pr_end_job();
  EXPECT_EQ(read_file(printer_), share_file("HP2.PRN") + "to printer");
  EXPECT_EQ(read_file(dir_ + "p.prn"), "");
  // The way back changes nothing.
  user_->answer({"\"0\""});
  set_print_destination();
  EXPECT_EQ(pr_destination(), PrintDestinationKind::kPrinter);
}

// The data set's own files are never a print file, whatever the name, letter case, path or link
// that reaches them, and neither is a device: refused before any question, the dialogue stays
// open, the file keeps its bytes.
TEST_F(PrintDestinationTest, DataSetFilesAreNeverAPrintFile) {
  namespace fs = std::filesystem;
  const std::string data = dir_ + "data/";
  fs::create_directories(data);
  usetdir(data);
  for (const char* f : {"indiv2.dat", "MARR2.DAT", "qln.jnl"}) {
    std::ofstream(data + f) << "family";
  }
  fs::create_symlink(data + "indiv2.dat", dir_ + "link.prn");
  fs::create_hard_link(data + "indiv2.dat", dir_ + "hard.prn");
  fs::create_symlink(data, dir_ + "datalink");
  struct Case {
    std::string path;
    std::string name;
  };
  const Case cases[] = {
      {data, "indiv2.dat"},
      {data, "INDIV2.DAT"},
      {data, "marr2.dat"},
      {data, "Qln.Jnl"},
      {data, "qln.lck"},
      {data, "alpha.dat"},
      {dir_ + "data/../data/", "name2.dat"},
      {dir_ + "datalink/", "notes2.dat"},
      {dir_, "link.prn"},
      {dir_, "hard.prn"},
      {dir_, "PRN"},
      {"/dev/", "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + c.name);
    pr_set_print_file(c.path, c.name);
    user_->answer({"\"2\"", "F1", "F2"});
    set_print_destination();
    EXPECT_NE(
        std::find(user_->waits.begin(), user_->waits.end(), "That file belongs to the data set."),
        user_->waits.end());
    EXPECT_EQ(std::find(user_->waits.begin(), user_->waits.end(),
                        "File name already in use.  Use it anyway? (Y/N)"),
              user_->waits.end());
    EXPECT_EQ(pr_destination(), PrintDestinationKind::kPrinter);
  }
  EXPECT_EQ(read_file(data + "indiv2.dat"), "family");
  EXPECT_EQ(read_file(data + "MARR2.DAT"), "family");
  usetdir("");
}

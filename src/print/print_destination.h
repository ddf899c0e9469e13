// The print destination and the sending of pages: where printed output goes (the printer, a
// disk file or the screen), the SET PRINT DESTINATION menu and its print-to-disk dialogue, the
// sending of bytes, control strings and whole page images, the pitch switches with their left
// margins (the bind widths), and the printer initialisation.
//
// A disk or screen destination is an open print file of the record layer: a disk file in the
// chosen directory, or the console device "con", whose bytes this module shows teletype-style on
// the screen. No print file means the printer port (platform/printer_port.h). The destination
// survives from one report to the next; every report appends its pages to an open print file.
//
// Printer control strings are the nine slots of the configuration (PrinterSlot). A slot whose
// first byte is 0xFF names a control file: the rest is a base name, and the bytes sent are the
// contents of that name with ".PRN" in the program directory (up to the first zero byte, at most
// 299 bytes). Any other slot is sent as it stands; an empty one sends nothing. The printer
// initialisation (slot 8) goes to the printer once, before the first byte of the first printer
// job of the run.
//
// Page cells are sent through the print mask. With mask 127 the characters are plain ASCII: the
// bold plane selects the bold-on and bold-off strings, and a character at or above 128 is sent
// as its nearest ASCII letter or line character, never as a control byte. With mask 255 (line
// characters at or above 128 configured) every character goes out as it is and bold is not
// shown, since the printer's extended characters leave no room for it.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/config_block.h"

// Destination

enum class PrintDestinationKind : std::uint8_t { kPrinter, kDiskFile, kScreen };
PrintDestinationKind pr_destination();

// The SET PRINT DESTINATION menu handler ("Printer", "Disk file", "Screen", "Return to Printed
// Reports Menu"); returns to the calling menu after any entry.
void set_print_destination();
// The print-to-disk dialogue: true when the user accepted a file name (the file is not made
// here).
[[nodiscard]] bool pr_disk_dialog();
// The acceptance check of the dialogue: true to accept the name, false to keep the user in the
// form (a message says why). Closes an open print file first.
[[nodiscard]] bool pr_disk_check();
// Makes the destination the printer again, closing an open print file.
void pr_close_file();

// The directory and name the dialogue offers (what the user typed last).
std::string_view pr_print_path();
std::string_view pr_print_name();
// Sets both, as if the user had typed them (tests and scripted set-ups).
void pr_set_print_file(std::string_view path, std::string_view name);

// Jobs

// The end of a print job (a report, chart or form): the printer's job is handed over (a spooler
// prints it), and when the job showed pages on the screen the user is asked to press Return.
// Every report ends its job through pr_finish; a report that ends otherwise has its job ended
// when control returns to a menu.
void pr_end_job();
// Program start: takes console and printer device bytes from the record layer and sets the
// normal left margin.
void pr_startup();
// Program end: ends the job, closes the print file, and waits a moment for a spooler still
// running so that its failure can be shown.
void pr_shutdown();
// Shows "\aThe print spooler failed (exit %d)." for each spooler that has ended badly since the
// last look (also done before every wait for a key and at the start of every job).
void pr_report_spoolers();

// Sending

// Sends one byte to the destination; false when it could not be sent (the user answered Fail
// to the printer question, or the print file could not be written).
[[nodiscard]] bool pr_char(int c);
// Sends the bytes of s up to its first zero byte, stopping at the first failure; true when all
// were sent.
[[nodiscard]] bool pr_string(std::string_view s);
// Sends a printer control string. A missing control file is reported by the record layer and
// nothing is sent.
void pr_control(PrinterSlot slot);
// Sends the whole page image, each row after the left margin and up to its last non-blank cell,
// ended by carriage return and line feed. False on a send failure, when the break key was
// pressed, or when there is no page image ("Not enough memory for print buffer.").
[[nodiscard]] bool pr_page();

// Pitch and margin

// Compressed type on: keeps the left margin, takes the compressed bind width, sends slot 0.
void pr_compressed_on();
// Back to the kept margin, sends slot 1.
void pr_compressed_off();
// The same with the elite bind width and slots 2 and 3.
void pr_elite_on();
void pr_elite_off();
// The normal bind width as the left margin.
void pr_normal_margin();
// Spaces sent at the start of every line.
int pr_left_margin();

// Back to the state at load (tests): printer, margin 0, nothing sent yet.
void pr_reset();

// The printer port: where the bytes for the printer go on this machine, and the printer's
// status in the bits the PC printer service reports.
//
// QLN_PRINTER names the printer: a device path (a parallel or USB printer such as /dev/usb/lp0,
// whose status comes from the device), or "|command args", a spooler command that receives one
// print job on its standard input. The command is split on blanks into its arguments and
// started directly, never through a shell, so no character of the setting can run anything
// else. When QLN_PRINTER is not set, "|lp" is used if lp is on the PATH, else /dev/usb/lp0 if
// it exists; with neither the printer does not respond.
//
// A job starts with the first status request or byte after the previous job ended and lasts
// until printer_end_job: a device is opened and closed, a spooler is started and, at the end,
// given end of input, which makes it print the job.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// PC printer status bits.
inline constexpr int kPrinterTimeOut = 0x01;
inline constexpr int kPrinterIoError = 0x08;
inline constexpr int kPrinterSelected = 0x10;
inline constexpr int kPrinterOutOfPaper = 0x20;
inline constexpr int kPrinterAck = 0x40;
inline constexpr int kPrinterNotBusy = 0x80;
// Any of these: the printer cannot take a byte.
inline constexpr int kPrinterNotReady = kPrinterTimeOut | kPrinterIoError | kPrinterOutOfPaper;

// The printer's status, starting a job when none is running.
int printer_status();
// Takes one byte for the current job (starting one when needed). Bytes are written out in
// chunks: the status returned is that of the last write, with kPrinterNotReady bits set when
// it failed, and then the byte was not taken.
int printer_write(std::uint8_t byte);
// Takes bytes for the current job as printer_write takes each of them, stopping at the first
// one not taken; *taken says how many were.
int printer_write_run(std::span<const std::uint8_t> bytes, std::size_t* taken);
// Writes out the bytes taken; returns the status of the write (kPrinterNotReady bits set on a
// failure; the bytes not written then stay for the next attempt).
int printer_flush();
// Ends the current job, if any: writes what is left and gives a spooler the end of its input.
// A spooler is not waited for; its end is seen later (printer_take_failure).
void printer_end_job();
bool printer_job_running();
// After a failed write the job is broken and every status request reports the failure, so the
// user can be asked. Before trying again, printer_recover ends a broken job: the next status
// request or byte starts a fresh device or spooler for the rest of the job, and the bytes the
// broken one did not take go there first.
void printer_recover();
// Spoolers that ended with a non-zero exit status (128 + the signal for one that was killed),
// oldest first, one per call; collecting never blocks.
std::optional<int> printer_take_failure();
// Waits up to wait_ms for the spoolers still running (shut-down).
void printer_wait_spoolers(int wait_ms);
// The errno that describes the printer's failure: that of the failed write, or ENXIO when no
// job could be started.
int printer_error();

// What a QLN_PRINTER setting means.
struct PrinterTarget {
  enum class Kind : std::uint8_t { kNone, kDevice, kSpooler } kind = Kind::kNone;
  std::string device;             // kDevice: the path
  std::vector<std::string> argv;  // kSpooler: the command and its arguments
};
// Interprets `setting` (nullptr: not set, take the default).
PrinterTarget printer_target(const char* setting);

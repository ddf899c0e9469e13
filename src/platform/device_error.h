// Device errors: a disk or printer that cannot do what it was asked (not ready, write
// protected, out of paper, failing). The file and printer wrappers hand such an error to the
// installed handler, which asks the user; Retry makes the wrapper reissue the same call, Abort
// ends the program through AbortProgram.
#pragma once

#include <string>

// Thrown by the device-error prompt when the user chooses Abort (and when the input has ended
// for good); caught by main at its armed return points. Never thrown while the program is
// already unwinding or shutting down.
struct AbortProgram {
  bool end_of_input = false;
};

struct DeviceError {
  int err = 0;         // the errno of the failed call
  bool write = false;  // the failing operation was a write
  bool disk = true;    // a disk (file) error; false for a character device (the printer)
  std::string where;   // disk: the drive letter ("A") or the directory; device: its name ("PRN")
};

// The prompt's text for errno `err` when it is a device error ("Write-protected diskette",
// "Drive not ready", "Write fault", ...), or nullptr when `err` is an ordinary failure that
// the caller reports itself (ENOSPC stays a short write).
const char* device_error_text(int err, bool write);

enum class DeviceAnswer { kRetry, kFail };
using DeviceErrorHandler = DeviceAnswer (*)(const DeviceError&);

// Installs the handler (nullptr: every device error fails at once, as before start-up).
void device_error_set_handler(DeviceErrorHandler handler);
// Called by the wrappers. kRetry: reissue the call. kFail: give up with the error. May throw
// AbortProgram.
DeviceAnswer device_error_report(const DeviceError& error);

// The program is shutting down: from now on Abort is never thrown, failing calls just fail.
void program_set_shutting_down(bool on);
bool program_shutting_down();
// True when throwing AbortProgram now is allowed (not shutting down, not already unwinding).
bool abort_allowed();

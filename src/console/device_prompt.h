// The device-error prompt: a disk or printer that cannot do what it was asked is answered on the
// message line with "Abort or Retry?". Retry makes the failed call run again; Abort leaves the
// current operation and ends the program through its orderly shut-down.
#pragma once

#include <string>

#include "platform/device_error.h"

// The question shown for an error, ".  Abort or Retry? " included.
std::string crit_question(const DeviceError& error);
// Asks the question; returns kRetry, or throws AbortProgram for Abort (kFail when Abort is not
// allowed any more because the program is shutting down).
DeviceAnswer crit_prompt(const DeviceError& error);

// Installs the prompt as the device-error handler (and takes Ctrl-C as a key); crit_remove
// undoes both.
void crit_install();
void crit_remove();

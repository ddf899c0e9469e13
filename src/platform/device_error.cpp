/*
 * Sorts errno values into device errors and ordinary failures, and passes the former to one
 * installed handler, whose answer goes back to the caller.
 */
#include "platform/device_error.h"

#include <cerrno>
#include <exception>

namespace {
DeviceErrorHandler g_handler = nullptr;
bool g_shutting_down = false;
}  // namespace

const char* device_error_text(int err, bool write) {
  switch (err) {
    case EROFS:
      return "Write-protected diskette";
    case ENXIO:
    case ENODEV:
      return "Unknown unit";
    case ENOMEDIUM:
      return "Drive not ready";
    case EIO:
      return write ? "Write fault" : "Read fault";
    case ESTALE:
    case ENOTCONN:
      return "General failure";
    default:
      return nullptr;
  }
}

void device_error_set_handler(DeviceErrorHandler handler) { g_handler = handler; }

DeviceAnswer device_error_report(const DeviceError& error) {
  if (g_handler == nullptr) return DeviceAnswer::kFail;
  return g_handler(error);
}

void program_set_shutting_down(bool on) { g_shutting_down = on; }
bool program_shutting_down() { return g_shutting_down; }
// An exception that escapes a destructor during unwinding ends the process through std::terminate,
// so a pending exception rules out an abort.
bool abort_allowed() { return !g_shutting_down && std::uncaught_exceptions() == 0; }

// SPDX-License-Identifier: MIT
#include "standard_streams.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lumaro_cli.h"
#include "reports.h"

namespace lumaro {

namespace {

// Why writing standard output failed, as the program recorded it.
int write_error = 0;

// Closes a stream whose buffer is empty: why that lost something, as an
// errno value, or 0. A descriptor that was never open (EBADF) lost nothing.
int close_reason(FILE* stream) {
  errno = 0;
  if (std::fclose(stream) == 0 || errno == EBADF) return 0;
  return errno != 0 ? errno : EIO;
}

void check_standard_streams_at_exit() {
  const int error = close_standard_output();
  // A lost output is the run's failure, and its one message: the warnings
  // held go only with a run that succeeded.
  if (error == 0) write_held_warnings();
  if (error != 0) (Report() << "error writing standard output: " << std::strerror(error)).warn();
  // A report that could not be written still changes the status; it is the
  // last thing written, so there is nowhere left to say so.
  const bool error_lost = std::fflush(stderr) != 0 || std::ferror(stderr) != 0;
  // Already exiting: end now, with the failure's status.
  if (error != 0 || error_lost) std::_Exit(EXIT_FAILURE);
}

}  // namespace

int close_standard_output() {
  // Nothing more is written into a stream that failed: the process ends
  // without flushing it.
  if (std::ferror(stdout)) return write_error != 0 ? write_error : EIO;
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) return errno != 0 ? errno : EIO;
  // Network and FUSE file systems may report a full disk or a lost server
  // only when the file is closed.
  return close_reason(stdout);
}

void watch_standard_output() {
  static bool watching = false;
  if (!watching) watching = std::atexit(check_standard_streams_at_exit) == 0;
}

}  // namespace lumaro

void pm_writeerror(int error) {
  if (lumaro::write_error == 0) lumaro::write_error = error;
}

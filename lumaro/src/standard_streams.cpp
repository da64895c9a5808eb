// SPDX-License-Identifier: MIT
#include "standard_streams.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "program.h"

// The sanitizers write their reports after the exit handlers have run.
#if defined(__SANITIZE_ADDRESS__)
#define LUMARO_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define LUMARO_SANITIZED 1
#endif
#endif
#ifndef LUMARO_SANITIZED
#define LUMARO_SANITIZED 0
#endif

namespace lumaro {

namespace {
// Closes a stream whose buffer is empty: why that lost something, as an
// errno value, or 0. A descriptor that was never open (EBADF) lost nothing.
int close_reason(FILE* stream) {
  errno = 0;
  if (std::fclose(stream) == 0 || errno == EBADF) return 0;
  return errno != 0 ? errno : EIO;
}
}  // namespace

int close_standard_output() {
  // A write that failed left its reason in errno, and nothing that succeeds
  // changes errno; the conversion stops at its first failed write, so errno
  // still holds that write's reason. Nothing more is written into a stream
  // that failed: the process ends without flushing it.
  const int earlier = errno;
  if (std::ferror(stdout)) return earlier != 0 ? earlier : EIO;
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) return errno != 0 ? errno : EIO;
  // Network and FUSE file systems may report a full disk or a lost server
  // only when the file is closed.
  return close_reason(stdout);
}

namespace {
void check_standard_streams_at_exit() {
  const int error = close_standard_output();
  if (error != 0) {
    std::fprintf(stderr, "%s: error writing standard output: %s\n", program_name(),
                 std::strerror(error));
  }
  // A report that could not be written still changes the status; it is the
  // last thing written, so there is nowhere left to say so.
  const bool error_failed = std::ferror(stderr) != 0;
  bool error_lost = error_failed;
  if (LUMARO_SANITIZED) {
    error_lost = std::fflush(stderr) != 0 || error_lost;
  } else {
    error_lost = close_reason(stderr) != 0 || error_lost;
  }
  // Already exiting: end now, with the failure's status.
  if (error != 0 || error_lost) std::_Exit(EXIT_FAILURE);
}
}  // namespace

void watch_standard_output() {
  static bool watching = false;
  if (!watching) watching = std::atexit(check_standard_streams_at_exit) == 0;
}

}  // namespace lumaro

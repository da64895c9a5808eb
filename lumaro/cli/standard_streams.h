// SPDX-License-Identifier: MIT
// The exit's check that the standard streams took everything written to them.
#ifndef LUMARO_STANDARD_STREAMS_H
#define LUMARO_STANDARD_STREAMS_H

namespace lumaro {

// Checks standard output and standard error at exit (pgm_init arranges it):
// a loss is reported and makes the status 1. Standard output is closed, as
// a failure may show only then; standard error is flushed and checked but
// left open, for what is written after the exit handlers (a sanitizer's
// report).
void watch_standard_output();
// The reason output to standard output was lost, as an errno value; 0 when
// nothing was, and then standard output is flushed and closed. A stream that
// failed already is left as it is, so nothing more is written into it; its
// reason is the one pm_writeerror recorded.
int close_standard_output();

}  // namespace lumaro

#endif

// SPDX-License-Identifier: MIT
// The exit's check that the standard streams took everything written to them.
#ifndef LUMARO_STANDARD_STREAMS_H
#define LUMARO_STANDARD_STREAMS_H

namespace lumaro {

// Checks standard output and standard error at exit (pgm_init arranges it):
// a loss is reported and makes the status 1. Both are closed, as a failure
// may show only then; standard error stays open in a sanitizer build, whose
// reports come after the exit handlers.
void watch_standard_output();
// The reason output to standard output was lost, as an errno value; 0 when
// nothing was, and then standard output is flushed and closed. A stream that
// failed already is left as it is, so nothing more is written into it.
int close_standard_output();

}  // namespace lumaro

#endif

// SPDX-License-Identifier: MIT
// What the C runtime must have done before the program reads or writes.
#ifndef GRAYFACE_RUNTIME_STARTUP_H
#define GRAYFACE_RUNTIME_STARTUP_H

// Puts standard input, output and error into binary mode and makes binary
// the default for files opened later. POSIX streams have no text mode, so
// there it does nothing.
void runtime_startup();

#endif

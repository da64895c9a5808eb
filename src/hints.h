// SPDX-License-Identifier: MIT
// The program's advice in the kit's reports: how to make a graymap of what
// it refuses, as a command to paste.
#ifndef GRAYFACE_HINTS_H
#define GRAYFACE_HINTS_H

#include "lumaro_cli.h"

extern const lumaro_advice grayface_advice;

// Records argv[0], as the program was run: hints run it the same way.
void grayface_run_as(const char* argv0);

#endif

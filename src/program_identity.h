// SPDX-License-Identifier: MIT
// What grayface says of itself, and its advice in the kit's reports,
// registered with the graymap library before main runs.
#ifndef GRAYFACE_PROGRAM_IDENTITY_H
#define GRAYFACE_PROGRAM_IDENTITY_H

#include "lumaro.h"

extern const lumaro_program_identity grayface_identity;
extern const lumaro_advice grayface_advice;

// Records argv[0], as the program was run: hints run it the same way.
void grayface_run_as(const char* argv0);

#endif

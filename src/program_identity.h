// SPDX-License-Identifier: MIT
// What grayface says of itself, registered with the graymap library, with
// its advice (hints.h), before main runs.
#ifndef GRAYFACE_PROGRAM_IDENTITY_H
#define GRAYFACE_PROGRAM_IDENTITY_H

#include "lumaro_cli.h"

extern const lumaro_program_identity grayface_identity;

#endif

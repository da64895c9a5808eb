// SPDX-License-Identifier: MIT
// What grayface says of itself, registered with the command-line kit, with
// its advice (hints.h).
#ifndef GRAYFACE_PROGRAM_IDENTITY_H
#define GRAYFACE_PROGRAM_IDENTITY_H

#include "lumaro_cli.h"

extern const lumaro_program_identity grayface_identity;

// Writes the help's route for other pictures into the identity and makes the
// kit speak for grayface, with its advice, from its first report on: main
// calls it before pgm_init.
void grayface_speak_for_itself();

#endif

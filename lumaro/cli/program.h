// SPDX-License-Identifier: MIT
// The program the kit speaks for: what it registered of itself, and the
// name it runs under.
#ifndef LUMARO_PROGRAM_H
#define LUMARO_PROGRAM_H

#include <cstddef>

#include "lumaro_cli.h"

namespace lumaro {

// The registered identity's text of that field, or "" where it gave none.
const char* identity_text(const char* lumaro_program_identity::*field);
// The most operands the program takes; negative where it set no limit.
int max_operands();
// The registered advice; never null, its functions null where not given.
const lumaro_advice& advice();

// argv[0] without its directories (and, on Windows, without ".exe"), cut
// at kMaxProgramName bytes and shown as reports show it: as it is, or
// quoted and escaped where a byte in it would act on a terminal. The
// registered name until pgm_init has seen argv[0]. Kept in a fixed buffer:
// a report can name the program whatever the memory, and at exit.
constexpr size_t kMaxProgramName = 255;
const char* program_name();
void set_program_name(const char* argv0);

}  // namespace lumaro

#endif

// SPDX-License-Identifier: MIT
// The program the library speaks for: what it registered of itself, and the
// name it runs under.
#ifndef LUMARO_PROGRAM_H
#define LUMARO_PROGRAM_H

#include <cstddef>

namespace lumaro {

// The registered identity's texts, never null: "" where the program gave
// none. max_operands is negative where it gave no limit.
struct Program {
  const char* name;
  const char* version;
  const char* synopsis;
  const char* about;
  const char* more;
  const char* make_graymap;
  const char* error_advice;
  int max_operands;
  const char* many_operands;
  const char* copyright;
  const char* license;
  const char* output_suffix;
  const char* output_note;
};
const Program& program();

// argv[0] without its directories (and, on Windows, without ".exe"), cut
// at kMaxProgramName bytes; the registered name until pgm_init has seen
// argv[0]. Kept in a fixed buffer: a report can name the program whatever
// the memory, and at exit, after static objects are gone.
constexpr size_t kMaxProgramName = 255;
const char* program_name();
void set_program_name(const char* argv0);

}  // namespace lumaro

#endif

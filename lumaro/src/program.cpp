// SPDX-License-Identifier: MIT
#include "program.h"

#include <algorithm>
#include <cstring>

#include "lumaro.h"

namespace lumaro {

namespace {

// The library's own name serves a program that registered none.
constexpr Program kUnregistered = {"lumaro", "", "", "", "", "", "", -1, "", "", "", "", ""};
// Holds pointers, not copies: the registered strings must stay valid for as long as a report may
// use them.
Program registered = kUnregistered;

const char* text(const char* given, const char* otherwise = "") {
  return given != nullptr ? given : otherwise;
}

char argv0_name[kMaxProgramName + 1];  // empty until pgm_init sees argv[0]

}  // namespace

const Program& program() { return registered; }

const char* program_name() { return argv0_name[0] != '\0' ? argv0_name : registered.name; }

// Keeps what follows the last separator: "/usr/bin/tool" gives "tool". A path that ends in a
// separator gives an empty name, so program_name falls back to the registered one. Null leaves the
// earlier name in place.
void set_program_name(const char* argv0) {
  if (argv0 == nullptr) return;
  const char* base = argv0;
  for (const char* p = argv0; *p != '\0'; ++p) {
#ifdef _WIN32
    if (*p == '\\' || *p == ':') base = p + 1;
#endif
    if (*p == '/') base = p + 1;
  }
  size_t length = std::strlen(base);
#ifdef _WIN32
  // "grayface", not "grayface.exe", as on other systems.
  if (length > 4 && _stricmp(base + length - 4, ".exe") == 0) length -= 4;
#endif
  // At most 255 of the buffer's 256 bytes, which leaves room for the terminator.
  length = std::min(length, kMaxProgramName);
  std::memcpy(argv0_name, base, length);
  argv0_name[length] = '\0';
}

}  // namespace lumaro

// Replaces the whole identity, and null restores the default. A null text is stored as "" or, for
// the name, the library's own, but max_operands is taken as given: 0 allows no operands, and only
// a negative value means no limit.
void lumaro_set_program(const lumaro_program_identity* identity) {
  if (identity == nullptr) {
    lumaro::registered = lumaro::kUnregistered;
    return;
  }
  lumaro::registered = lumaro::Program{
      lumaro::text(identity->name, lumaro::kUnregistered.name),
      lumaro::text(identity->version),
      lumaro::text(identity->synopsis),
      lumaro::text(identity->about),
      lumaro::text(identity->more),
      lumaro::text(identity->make_graymap),
      lumaro::text(identity->error_advice),
      identity->max_operands,
      lumaro::text(identity->many_operands),
      lumaro::text(identity->copyright),
      lumaro::text(identity->license),
      lumaro::text(identity->output_suffix),
      lumaro::text(identity->output_note),
  };
}

// SPDX-License-Identifier: MIT
// A program on the graymap library that loses memory on purpose, built only
// with the sanitizers: LeakSanitizer's report of it must reach standard
// error through the library's exit check.
#include <cstdlib>

#include "lumaro_cli.h"

namespace {
// Written through, so the allocation is not optimised away.
int* volatile lost = nullptr;
}  // namespace

int main(int argc, char* argv[]) {
  pgm_init(&argc, argv);
  lost = new int[64];
  lost[0] = argc;
  lost = nullptr;
  std::exit(EXIT_SUCCESS);
}

// SPDX-License-Identifier: MIT
// grayface: a portable graymap in, FaceSaver text out.
//
// The whole image is read first; then write_facesaver chooses the depth,
// rescales and writes the rows bottom first (facesaver_conversion.cpp).
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "facesaver_conversion.h"
#include "hints.h"
#include "lumaro_cli.h"
#include "program_identity.h"
#include "runtime_startup.h"

namespace {
// Standard output's buffer: a pipe's own size, since a larger one gained
// nothing into a pipe or a file (docs/performance.md has the runs).
// bench/design_floor.cpp uses the same.
constexpr size_t kStdoutBufferBytes = size_t{1} << 16;
char stdout_buffer[kStdoutBufferBytes];
}  // namespace

int main(int argc, char* argv[]) {
  runtime_startup();
  std::setvbuf(stdout, stdout_buffer, _IOFBF, sizeof stdout_buffer);

  grayface_speak_for_itself();
  grayface_run_as(argv[0]);
  pgm_init(&argc, argv);

  FILE* input = stdin;
  int expected_argc = 1;
  if (argc >= 2) {
    input = pm_openr(argv[1]);
    expected_argc = 2;
  }
  if (argc != expected_argc) pm_usage(grayface_identity.synopsis);

  int cols = 0;
  int rows = 0;
  uint32_t maxval = 0;
  uint32_t** image = pgm_readpgm(input, &cols, &rows, &maxval);
  pm_close(input);

  write_facesaver(image, cols, rows, maxval);
  // The library checks at exit that standard output took every character.
  std::exit(EXIT_SUCCESS);
}

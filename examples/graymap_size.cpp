// SPDX-License-Identifier: MIT
// A program of its own on the lumaro library: prints a graymap's size.
// usage: graymap_size [pgmfile]
#include <cstdio>

#include "lumaro.h"

int main(int argc, char* argv[]) {
  pgm_init(&argc, argv);
  FILE* input = argc >= 2 ? pm_openr(argv[1]) : stdin;
  int cols = 0, rows = 0;
  uint32_t maxval = 0;
  pgm_readpgm(input, &cols, &rows, &maxval);
  pm_close(input);
  std::printf("%d x %d, maxval %u\n", cols, rows, static_cast<unsigned>(maxval));
  return 0;
}

// SPDX-License-Identifier: MIT
// The design's floor for grayface: what any converter built as grayface is
// must do. It reads the graymap through the project's library exactly as
// grayface does (four bytes a sample in memory), then writes each sample's
// two hex digits through standard output's buffer a character at a time,
// as grayface does, and nothing else: no depth, no rescaling, no packing, no
// line ends. bench/run.sh divides grayface's times by this program's.
//
// usage: design_floor FILE
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "lumaro_cli.h"

namespace {
// The same as grayface's standard output buffer (src/main.cpp).
char stdout_buffer[size_t{1} << 16];
}  // namespace

int main(int argc, char* argv[]) {
  std::setvbuf(stdout, stdout_buffer, _IOFBF, sizeof stdout_buffer);
  pgm_init(&argc, argv);
  FILE* input = argc >= 2 ? pm_openr(argv[1]) : stdin;
  int cols = 0;
  int rows = 0;
  uint32_t maxval = 0;
  uint32_t** image = pgm_readpgm(input, &cols, &rows, &maxval);
  pm_close(input);
  static const char hex[] = "0123456789abcdef";
  for (int row = rows - 1; row >= 0; --row) {
    const uint32_t* const samples = image[row];
    for (int col = 0; col < cols; ++col) {
      const uint32_t sample = samples[col] & 0xFF;
      putc_unlocked(hex[sample >> 4], stdout);
      putc_unlocked(hex[sample & 0xF], stdout);
    }
  }
  return EXIT_SUCCESS;
}

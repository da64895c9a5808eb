// SPDX-License-Identifier: MIT
// A strict reader of FaceSaver text as grayface writes it, for checking the
// program's output: every header line, the line lengths, the hex digits.
#ifndef GRAYFACE_TESTS_FACESAVER_READER_H
#define GRAYFACE_TESTS_FACESAVER_READER_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct FaceSaverPicture {
  int cols = 0;
  int rows = 0;
  int bits = 0;
  // Samples in the order written: bottom row first, each row followed by
  // its pad samples up to a whole byte.
  std::vector<uint32_t> samples;
  size_t pads_per_row = 0;
};

// Parses the text; returns what is wrong with it, or an empty string.
std::string read_facesaver(std::string_view text, FaceSaverPicture& picture);

// Checks that the text is the FaceSaver form of a graymap of cols x rows
// samples (top row first) within 0 ... maxval, maxval at most 255: the
// smallest depth that holds maxval, the samples rescaled to its full scale,
// rounded down, bottom row first, zero pads. Returns what differs, or an
// empty string.
std::string check_facesaver(std::string_view text, uint32_t cols, uint32_t rows, uint32_t maxval,
                            const std::vector<uint32_t>& samples);

#endif

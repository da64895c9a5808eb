// SPDX-License-Identifier: MIT
// Random gray pictures and their text in every form the reader takes, for
// tests that must know what a file holds without reading it back.
#ifndef GRAYFACE_TESTS_GRAYMAP_MAKER_H
#define GRAYFACE_TESTS_GRAYMAP_MAKER_H

#include <cstdint>
#include <random>
#include <string>
#include <vector>

struct Picture {
  uint32_t cols = 0;
  uint32_t rows = 0;
  uint32_t maxval = 0;
  std::vector<uint32_t> samples;  // top row first
};

// P1, P2, P4, P5 and gray P7; the raw forms take two bytes a sample from maxval 256.
enum class Form { plain_bits, plain_gray, raw_bits, raw_gray, pam };

class GraymapMaker {
 public:
  explicit GraymapMaker(uint32_t seed) : rng_(seed) {}

  uint32_t below(uint32_t n) { return static_cast<uint32_t>(rng_() % n); }

  // Random samples, with 0 and maxval more often than by chance.
  Picture picture(uint32_t cols, uint32_t rows, uint32_t maxval);

  // Whitespace and comments between header fields.
  std::string separator();

  // The picture as a file of the form: random separators in the header, and
  // in plain rasters random line breaks, leading zeros and comments. A
  // bitmap form needs maxval 1.
  std::string encode(const Picture& picture, Form form);

 private:
  std::mt19937 rng_;
};

#endif

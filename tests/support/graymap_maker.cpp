// SPDX-License-Identifier: MIT
#include "graymap_maker.h"

#include <iterator>

Picture GraymapMaker::picture(uint32_t cols, uint32_t rows, uint32_t maxval) {
  Picture p{cols, rows, maxval, std::vector<uint32_t>(size_t{cols} * rows)};
  // A quarter of the draws pick an extreme, 0 or maxval with equal odds; the rest are uniform over
  // 0 ... maxval. maxval + 1 must not wrap to 0, as below() takes a remainder by it.
  for (uint32_t& s : p.samples) s = below(4) == 0 ? maxval * below(2) : below(maxval + 1);
  return p;
}

std::string GraymapMaker::separator() {
  static const char* const kSpaces[] = {" ", "\t", "\n", "\r", "\v", "\f", "\r\n"};
  std::string text;
  // One to three pieces, so the result is never empty and neighbouring numbers cannot run
  // together.
  for (uint32_t pieces = 1 + below(3); pieces > 0; --pieces) {
    if (below(4) == 0) {
      text += "# note " + std::to_string(below(1000)) + (below(2) == 0 ? "\n" : "\r");
    } else {
      text += kSpaces[below(std::size(kSpaces))];
    }
  }
  return text;
}

std::string GraymapMaker::encode(const Picture& p, Form form) {
  const bool bitmap = form == Form::plain_bits || form == Form::raw_bits;
  const bool raw = form == Form::raw_bits || form == Form::raw_gray;
  std::string text;
  if (form == Form::pam) {
    text = "P7\nWIDTH " + std::to_string(p.cols) + "\nHEIGHT " + std::to_string(p.rows) +
           "\nDEPTH 1\nMAXVAL " + std::to_string(p.maxval) + "\nTUPLTYPE GRAYSCALE\nENDHDR\n";
  } else {
    static const char* const kMagic[] = {"P1", "P2", "P4", "P5"};
    // The cast indexes kMagic by the declaration order of Form, so the two must change together;
    // pam, the last value, never gets here.
    text = kMagic[static_cast<int>(form)];
    text += separator() + std::to_string(p.cols) + separator() + std::to_string(p.rows);
    if (!bitmap) text += separator() + std::to_string(p.maxval);
    // A raw raster follows exactly one whitespace byte.
    if (raw) text += " \t\n\r\v\f"[below(6)];
  }
  const size_t cols = p.cols;
  switch (form) {
    case Form::plain_bits:
      // Without this, the first bit would join the height: 3 followed by 1 would read as 31.
      text += separator();
      for (uint32_t s : p.samples) {
        if (below(3) == 0) text += below(8) == 0 ? "\n" : " ";
        text += s == 0 ? '1' : '0';  // '1' is black, the sample 0
      }
      break;
    case Form::plain_gray:
      for (uint32_t s : p.samples) {
        const uint32_t pick = below(64);
        // Whitespace comes before each sample, which also parts the first one from maxval.
        text += pick == 0 ? "\n# between samples\n" : pick < 8 ? "\n" : pick < 10 ? "\t " : " ";
        if (pick == 10) text += "000";  // six digits and more take the careful scan
        text += std::to_string(s);
      }
      text += '\n';
      break;
    case Form::raw_bits:
      for (size_t r = 0; r < p.rows; ++r) {
        // With 10 columns a row takes two bytes, the second holding two samples and six pad bits.
        for (size_t c = 0; c < cols; c += 8) {
          unsigned byte = 0;
          for (size_t k = 0; k < 8; ++k) {
            const bool black = c + k < cols && p.samples[r * cols + c + k] == 0;
            // Pad bits past the row's end are set at random: they carry nothing.
            const bool pad_set = c + k >= cols && below(2) == 0;
            // The leftmost sample goes to the highest bit.
            byte |= (black || pad_set ? 1u : 0u) << (7 - k);
          }
          text += static_cast<char>(byte);
        }
      }
      break;
    case Form::raw_gray:
    case Form::pam:
      for (uint32_t s : p.samples) {
        // High byte first: 300 is written as 0x01 0x2C. Samples must fit 16 bits.
        if (p.maxval > 255) text += static_cast<char>(s >> 8);
        text += static_cast<char>(s & 0xFF);
      }
      break;
  }
  return text;
}

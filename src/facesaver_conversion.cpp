// SPDX-License-Identifier: MIT
// The conversion of a graymap that has been read: depth, rescaling, rows
// bottom first, each padded with zero samples to a whole byte.
#include "facesaver_conversion.h"

#include "facesaver_encoder.h"
#include "lumaro_cli.h"

int facesaver_depth(uint32_t maxval) {
  const int n = pm_maxvaltobits(maxval);
  if (n == 3) return 4;
  if (n >= 5 && n <= 7) return 8;
  if (n > 8) return 0;
  return n;
}

uint64_t facesaver_text_memory(int cols, int rows, int bits) {
  // Every row is padded to a whole byte.
  const uint64_t row_bytes =
      (uint64_t{static_cast<uint32_t>(cols)} * static_cast<uint32_t>(bits) + 7) / 8;
  return facesaver_text_bound(cols, rows, bits, row_bytes * static_cast<uint32_t>(rows));
}

// GCC without link-time optimisation keeps the encoder's state in memory
// across the characters it writes; unrolled, the loop over a row's samples
// pays its count and test once for four of them. Clang keeps the state in
// registers, and its own unrolling does better left alone.
#if defined(__GNUC__) && !defined(__clang__)
#define GRAYFACE_UNROLL_ROW _Pragma("GCC unroll 4")
#else
#define GRAYFACE_UNROLL_ROW
#endif

// Every call in here is inlined where its definition is at hand: the
// encoder's, when the build compiles the two files as one unit.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((flatten))
#endif
void write_facesaver(uint32_t** image, int cols, int rows, uint32_t maxval) {
  const int out_bits = facesaver_depth(maxval);
  if (out_bits == 0) pm_error(FACESAVER_MAXVAL_TOO_LARGE, static_cast<int>(maxval));
  const uint32_t out_maxval = pm_bitstomaxval(out_bits);
  // Zero samples that round every row up to a whole byte. A row's bits,
  // cols * 8 at most, fit an int: the reader takes no width above
  // LUMARO_MAX_DIMENSION.
  static_assert(LUMARO_MAX_DIMENSION <= (2147483647 - 7) / 8, "a row's bits must fit an int");
  const int pad_samples = (((cols * out_bits + 7) / 8) * 8 - cols * out_bits) / out_bits;

  // The rescaled value of every sample up to 255, worked out once rather than
  // divided out per sample. maxval is at most 255 here, so sample * out_maxval
  // stays below 2^16, and the table covers every sample the reader allows.
  const bool rescale = maxval != out_maxval;
  uint32_t rescaled[256];
  for (uint32_t sample = 0; rescale && sample < 256; ++sample) {
    rescaled[sample] = sample * out_maxval / maxval;
  }

  write_header(cols, rows, out_bits);
  // A zero-width picture has neither samples nor pads, however many rows it
  // claims: its rows are not walked, and its row pointers never looked up.
  const int rows_with_samples = cols > 0 ? rows : 0;
  for (int row = rows_with_samples - 1; row >= 0; --row) {
    // Held in a local: each character written might otherwise be taken to
    // change the row pointer.
    uint32_t* const samples = image[row];
    if (rescale) {
      GRAYFACE_UNROLL_ROW
      for (int col = 0; col < cols; ++col) {
        const uint32_t sample = rescaled[samples[col] & 0xFF];
        samples[col] = sample;
        pack_sample(sample);
      }
    } else {
      GRAYFACE_UNROLL_ROW
      for (int col = 0; col < cols; ++col) pack_sample(samples[col]);
    }
    for (int pad = 0; pad < pad_samples; ++pad) pack_sample(0);
  }
  flush_samples();
}

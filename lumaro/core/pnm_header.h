// SPDX-License-Identifier: MIT
// The header of a gray portable anymap, read and checked up to its raster.
#ifndef LUMARO_PNM_HEADER_H
#define LUMARO_PNM_HEADER_H

#include <cstdint>

#include "byte_source.h"
#include "read_status.h"
#include "reader_limits.h"

namespace lumaro {

enum class Raster { plain_bits, plain_gray, raw_bits, raw_gray };

// PAM's TUPLTYPE lines, joined by spaces.
using TupleType = FixedText<kMaxPamText>;

// Everything the raster is read by.
struct Header {
  Raster raster = Raster::raw_gray;
  bool pam = false;
  uint32_t cols = 0;
  uint32_t rows = 0;
  uint32_t maxval = 0;
  uint32_t depth = 1;  // samples a pixel: a PAM says, a PPM's are 3
  TupleType tuple_type;
  // The whitespace byte that ends a raw PNM header, ByteSource::kEnd for
  // the others: a CR there may be half of a text-mode line end.
  int raw_separator = ByteSource::kEnd;
};

// Reads the header and checks it against every rule a header must keep and
// the caller's limits; the input is left at the first raster byte. False,
// with the status saying why, for an input that is no graymap, a header
// that is wrong or an image beyond the limits.
bool read_header(ByteSource& in, const Limits& limits, Header& header, ReadStatus& status);

}  // namespace lumaro

#endif

// SPDX-License-Identifier: MIT
// The graymap reader's core: bytes in, an image or a refusal out. It reports
// failures as values and never ends the process, so every refusal can be
// tested, and fuzzed, in-process.
#ifndef LUMARO_PNM_READER_H
#define LUMARO_PNM_READER_H

#include <cstdint>

#include "byte_source.h"
#include "read_status.h"
#include "reader_limits.h"
#include "row_store.h"

namespace lumaro {

// A gray image: cols x rows samples within 0 ... maxval, top row first.
struct Graymap {
  uint32_t cols = 0;
  uint32_t rows = 0;
  uint32_t maxval = 0;
  RowStore samples;
};

// Reads the first image of the input: its header (pnm_header.h), then its
// raster (pnm_raster.h); bytes after it are left unread or ignored, but
// looked at: a note says when they are more than whitespace. A refused
// input leaves the image empty: no shape, no samples.
ReadStatus read_graymap(ByteSource& in, Graymap& image, const Limits& limits = Limits());

// A note as its reader reads it; "" for LUMARO_NOTE_NONE.
const char* note_text(lumaro_note note);

}  // namespace lumaro

#endif

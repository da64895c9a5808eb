// SPDX-License-Identifier: MIT
#include "pnm_reader.h"

#include <cstddef>

#include "pnm_header.h"
#include "pnm_raster.h"
#include "pnm_text.h"

namespace lumaro {

namespace {

// A refused input leaves no image behind: no shape, no samples.
void clear(Graymap& image) {
  image.cols = image.rows = image.maxval = 0;
  image.samples.reset(0, 0);
}

// Looks past the image at what is there already (a pipe or terminal is not
// waited on): what follows may show that the input is not what it seems.
// A raw header that ends with CR LF, as a text-mode writer makes it, is taken
// to end at the CR: the LF becomes the first sample and the last byte is left
// over.
// Whitespace after the image is taken, however long, up to what follows it
// or the end, so the next read of the input starts at the next image's
// magic number, or finds nothing.
// The note, or LUMARO_NOTE_NONE where nothing but whitespace follows.
lumaro_note what_follows(ByteSource& in, const Header& header, int first_raster_byte) {
  if (in.available() == 0 && !in.refill_at_hand()) return LUMARO_NOTE_NONE;
  if (header.raw_separator == '\r' && first_raster_byte == '\n') return LUMARO_NOTE_CRLF_HEADER;
  const bool plain = header.raster == Raster::plain_gray || header.raster == Raster::plain_bits;
  bool in_comment = false;
  for (;;) {
    const uint8_t* const after = in.data();
    const size_t n = in.available();
    size_t i = 0;
    for (; i < n; ++i) {
      if (in_comment) {
        in_comment = after[i] != '\n' && after[i] != '\r';
      } else if (plain && after[i] == '#') {
        in_comment = true;
      } else if (!is_space(after[i])) {
        break;
      }
    }
    in.skip(i);
    if (in.available() > 0) break;
    if (!in.refill_at_hand()) return LUMARO_NOTE_NONE;
  }
  if (in.data()[0] == 'P') {
    if (in.available() < 2) in.refill_at_hand();
    if (in.available() >= 2 && in.data()[1] >= '1' && in.data()[1] <= '7') {
      return LUMARO_NOTE_ANOTHER_IMAGE;
    }
  }
  return LUMARO_NOTE_TRAILING_DATA;
}

ReadStatus read(ByteSource& in, Graymap& image, const Limits& limits) {
  ReadStatus status;
  Header header;
  if (!read_header(in, limits, header, status)) return status;
  image.cols = header.cols;
  image.rows = header.rows;
  image.maxval = header.maxval;
  image.samples.reset(header.cols, header.rows);
  // A picture of no samples has no raster byte: what follows its header,
  // whether read with it or not, is what follows the image.
  const bool has_samples = header.cols > 0 && header.rows > 0;
  const int first_raster_byte = !has_samples ? kEnd : in.available() > 0 ? in.data()[0] : in.peek();
  if (read_raster(in, header, image.samples, status)) {
    status.note = what_follows(in, header, first_raster_byte);
  }
  return status;
}

}  // namespace

const char* note_text(lumaro_note note) {
  switch (note) {
    case LUMARO_NOTE_NONE: break;
    case LUMARO_NOTE_TRAILING_DATA: return "data after the image is ignored";
    case LUMARO_NOTE_ANOTHER_IMAGE: return "another image follows";
    case LUMARO_NOTE_CRLF_HEADER:
      return "the header seems to end with CR LF, as a text-mode writer makes it: the picture is "
             "likely shifted by a byte";
  }
  return "";
}

ReadStatus read_graymap(ByteSource& in, Graymap& image, const Limits& limits) {
  ReadStatus status = read(in, image, limits);
  if (!status.ok()) clear(image);
  return status;
}

}  // namespace lumaro

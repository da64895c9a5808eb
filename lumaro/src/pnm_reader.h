// The graymap reader's core: bytes in, an image or a refusal out. It reports
// failures as values and never ends the process, so every refusal can be
// tested, and fuzzed, in-process.
#ifndef LUMARO_PNM_READER_H
#define LUMARO_PNM_READER_H

#include <cstdint>
#include <string>

#include "byte_source.h"
#include "row_store.h"

namespace lumaro {

// Beyond this a program's bit counts (width times 8) overflow a signed 32-bit int.
constexpr uint32_t kMaxDimension = (uint32_t{1} << 28) - 1;
static_assert(uint64_t{kMaxDimension} * 8 <= INT32_MAX, "bit counts of a row must fit an int");
// The formats' limit: a raw sample is at most two bytes.
constexpr uint32_t kMaxMaxval = 65535;

enum class ReadError {
  none,
  empty_input,
  bad_magic,
  color_image,
  bad_header,
  bad_maxval,
  too_large,
  bad_sample,
  sample_above_maxval,
  premature_end,
  read_failed,
  out_of_memory,
};

// A refused input that is a picture of a kind the reader does not take:
// its caller may say how to make a graymap of it.
enum class Foreign { no, other_kind, color };

struct ReadStatus {
  ReadError error = ReadError::none;
  std::string message;  // what is wrong, without naming the input
  Foreign foreign = Foreign::no;
  std::string warning;  // of an image read: what may be wrong, e.g. what follows it
  bool ok() const { return error == ReadError::none; }
};

// A gray image: cols x rows samples within 0 ... maxval, top row first.
struct Graymap {
  uint32_t cols = 0;
  uint32_t rows = 0;
  uint32_t maxval = 0;
  RowStore samples;
};

// Reads the first image of the input; bytes after it are left unread or
// ignored, but looked at: a warning says when they are more than whitespace.
// A refused input leaves the image empty: no shape, no samples.
ReadStatus read_graymap(ByteSource& in, Graymap& image);

}  // namespace lumaro

#endif

// The reader's core on arbitrary bytes: it must refuse with a message or
// deliver an image that keeps its promises, never crash, hang or overrun.
#include <cstdint>
#include <cstdlib>

#include "byte_source.h"
#include "pnm_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lumaro::ByteSource in(data, size);
  lumaro::Graymap image;
  const lumaro::ReadStatus status = lumaro::read_graymap(in, image);
  if (!status.ok()) {
    if (status.message.empty()) std::abort();
    return 0;
  }
  if (image.maxval < 1 || image.maxval > lumaro::kMaxMaxval) std::abort();
  if (image.cols > lumaro::kMaxDimension || image.rows > lumaro::kMaxDimension) std::abort();
  if (image.samples.filled() != uint64_t{image.cols} * image.rows) std::abort();
  for (uint32_t r = 0; r < image.rows && image.cols > 0; ++r) {
    const uint32_t* row = image.samples.row(r);
    for (uint32_t c = 0; c < image.cols; ++c) {
      if (row[c] > image.maxval) std::abort();
    }
  }
  return 0;
}

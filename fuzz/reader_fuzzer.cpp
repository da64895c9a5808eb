// SPDX-License-Identifier: MIT
// The reader's core on arbitrary bytes: it must refuse with a message or
// deliver an image that keeps its promises, never crash, hang or overrun.
// Each input is read twice: whole, with every fast path open, and trickled a
// byte a refill, which keeps the reader to its careful paths; both readings
// must give the same image or the same refusal.
#include <cstdint>
#include <cstdlib>

#include "byte_source.h"
#include "pnm_reader.h"

namespace {

bool same_samples(const lumaro::Graymap& a, const lumaro::Graymap& b) {
  if (a.cols != b.cols || a.rows != b.rows || a.maxval != b.maxval) return false;
  for (uint32_t r = 0; r < a.rows && a.cols > 0; ++r) {
    const uint32_t* row_a = a.samples.row(r);
    const uint32_t* row_b = b.samples.row(r);
    for (uint32_t c = 0; c < a.cols; ++c) {
      if (row_a[c] != row_b[c]) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lumaro::ByteSource in(data, size);
  lumaro::Graymap image;
  const lumaro::ReadStatus status = lumaro::read_graymap(in, image);

  lumaro::ByteSource trickle(data, size, 1);
  lumaro::Graymap careful;
  const lumaro::ReadStatus careful_status = lumaro::read_graymap(trickle, careful);
  if (careful_status.error.view() != status.error.view() || careful_status.code != status.code) {
    std::abort();
  }
  if (!status.ok()) return 0;
  if (!same_samples(image, careful)) std::abort();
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

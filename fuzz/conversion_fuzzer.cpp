// SPDX-License-Identifier: MIT
// The whole conversion of every image the reader accepts, into FaceSaver
// text in memory, checked by the tests' strict FaceSaver reader: the text
// must hold exactly the rescaled samples, bottom row first, with zero pads.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "byte_source.h"
#include "facesaver_conversion.h"
#include "facesaver_reader.h"
#include "pnm_reader.h"

namespace {

// Past this many samples an input only slows the search. Rows without
// samples cost nothing, so zero-width pictures of any height are converted.
constexpr uint64_t kMaxSamples = uint64_t{1} << 22;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lumaro::ByteSource in(data, size);
  lumaro::Graymap image;
  if (!lumaro::read_graymap(in, image).ok() || image.maxval > 255) return 0;
  if (uint64_t{image.rows} * image.cols > kMaxSamples) return 0;

  // The samples as read, taken before the conversion rescales them in place.
  // A zero-width picture has no samples, and the conversion looks up none of
  // its rows: it costs nothing here either, however many rows it claims.
  std::vector<uint32_t*> rows(image.cols > 0 ? image.rows : 0);
  std::vector<uint32_t> samples;
  for (uint32_t r = 0; r < rows.size(); ++r) {
    rows[r] = image.samples.row(r);
    samples.insert(samples.end(), rows[r], rows[r] + image.cols);
  }

  char* text = nullptr;
  size_t length = 0;
  FILE* memory = open_memstream(&text, &length);
  if (memory == nullptr) std::abort();
  FILE* const real_stdout = stdout;
  stdout = memory;
  write_facesaver(rows.data(), static_cast<int>(image.cols), static_cast<int>(image.rows),
                  image.maxval);
  stdout = real_stdout;
  std::fclose(memory);

  const bool same =
      check_facesaver(std::string_view(text, length), image.cols, image.rows, image.maxval, samples)
          .empty();
  std::free(text);
  if (!same) std::abort();
  return 0;
}

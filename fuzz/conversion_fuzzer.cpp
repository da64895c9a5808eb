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

// Zero-width pictures may claim 2^28 rows of nothing; past this much work
// an input only slows the search.
constexpr uint64_t kMaxRowsAndSamples = uint64_t{1} << 22;

int depth_for(uint32_t maxval) {
  return maxval == 1 ? 1 : maxval <= 3 ? 2 : maxval <= 15 ? 4 : 8;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lumaro::ByteSource in(data, size);
  lumaro::Graymap image;
  if (!lumaro::read_graymap(in, image).ok() || image.maxval > 255) return 0;
  const uint64_t work = uint64_t{image.rows} * (image.cols + 1);
  if (work > kMaxRowsAndSamples) return 0;

  // What the text must hold, taken before the conversion rescales in place.
  const uint32_t full = (1u << depth_for(image.maxval)) - 1;
  const size_t pads = (8 - image.cols * static_cast<uint32_t>(depth_for(image.maxval)) % 8) % 8 /
                      static_cast<size_t>(depth_for(image.maxval));
  std::vector<uint32_t*> rows(image.rows);
  std::vector<uint32_t> expected;
  for (uint32_t r = image.rows; r-- > 0;) {
    rows[r] = image.samples.row(r);
    for (uint32_t c = 0; c < image.cols; ++c) expected.push_back(rows[r][c] * full / image.maxval);
    expected.insert(expected.end(), pads, 0);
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

  FaceSaverPicture picture;
  const bool same = read_facesaver(std::string_view(text, length), picture).empty() &&
                    picture.cols == static_cast<int>(image.cols) &&
                    picture.rows == static_cast<int>(image.rows) &&
                    picture.bits == depth_for(image.maxval) && picture.samples == expected;
  std::free(text);
  if (!same) std::abort();
  return 0;
}

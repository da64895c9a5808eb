// SPDX-License-Identifier: MIT
// Writes a graymap of pseudo-random samples to standard output, for the
// benchmarks: the same bytes every time for the same arguments.
//
// usage: make_graymap FORM WIDTH HEIGHT MAXVAL
//   FORM  P5 (raw graymap), P2 (plain graymap), P4 (raw bitmap; MAXVAL is
//         ignored), or raster (P5's samples alone, with no header)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

uint64_t state = 0x9E3779B97F4A7C15u;

uint32_t next_random() {  // xorshift64*
  state ^= state >> 12;
  state ^= state << 25;
  state ^= state >> 27;
  return static_cast<uint32_t>((state * 0x2545F4914F6CDD1Du) >> 32);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: make_graymap P5|P2|P4|raster WIDTH HEIGHT MAXVAL\n");
    return 1;
  }
  const std::string form = argv[1];
  const unsigned long cols = std::strtoul(argv[2], nullptr, 10);
  const unsigned long rows = std::strtoul(argv[3], nullptr, 10);
  const uint32_t maxval = static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10));
  if (maxval < 1 || maxval > 255) {
    std::fprintf(stderr, "make_graymap: MAXVAL must be 1 to 255\n");
    return 1;
  }

  if (form == "P5" || form == "P2")
    std::printf("%s\n%lu %lu\n%u\n", form.c_str(), cols, rows, maxval);
  if (form == "P4") std::printf("P4\n%lu %lu\n", cols, rows);

  const size_t row_bytes = form == "P4" ? (cols + 7) / 8 : cols;
  std::vector<unsigned char> row(row_bytes);
  std::string text;
  for (unsigned long r = 0; r < rows; ++r) {
    for (unsigned char& byte : row) {
      byte =
          static_cast<unsigned char>(form == "P4" ? next_random() : next_random() % (maxval + 1));
    }
    if (form == "P2") {
      text.clear();
      for (unsigned char sample : row) {
        text += std::to_string(sample);
        text += ' ';
      }
      if (!text.empty()) text.back() = '\n';
      std::fwrite(text.data(), 1, text.size(), stdout);
    } else {
      std::fwrite(row.data(), 1, row.size(), stdout);
    }
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

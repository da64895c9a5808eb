// SPDX-License-Identifier: MIT
// A stand-in for ImageMagick, for the batch's tests where there is none
// (under Wine): it shows what the step was given on standard input. Asked
// for a graymap (pgm:- among its arguments), it writes one of one row whose
// samples are the bytes it read; else, as identify, it reads them and
// writes nothing. Given nothing, it fails. Run as the Windows hints run
// magick, with a picture by name and the graymap to write last, it copies
// the graymap that GRAYFACE_STANDIN_GRAYMAP names there, and fails where
// that is unset.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char* argv[]) {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  if (argc > 3 && std::strcmp(argv[1], "-regard-warnings") == 0 && argv[2][0] != '-') {
    const char* const made = std::getenv("GRAYFACE_STANDIN_GRAYMAP");
    if (made == nullptr || *made == '\0') {
      std::fprintf(stderr, "imagemagick_standin: %s: no graymap to make of it\n", argv[2]);
      return 1;
    }
    FILE* const from = std::fopen(made, "rb");
    FILE* const to = std::fopen(argv[argc - 1], "wb");
    bool copied = from != nullptr && to != nullptr;
    char block[4096];
    for (size_t got; copied && (got = std::fread(block, 1, sizeof block, from)) > 0;)
      copied = std::fwrite(block, 1, got, to) == got;
    if (from != nullptr) std::fclose(from);
    if (to != nullptr) copied = std::fclose(to) == 0 && copied;
    return copied ? 0 : 1;
  }
  std::string given;
  char buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;)
    given.append(buffer, got);
  if (given.empty()) {
    std::fprintf(stderr, "imagemagick_standin: nothing on standard input\n");
    return 1;
  }
  bool graymap = false;
  for (int i = 1; i < argc; ++i) graymap = graymap || std::strcmp(argv[i], "pgm:-") == 0;
  if (!graymap) return 0;
  std::printf("P5\n%zu 1\n255\n", given.size());
  std::fwrite(given.data(), 1, given.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

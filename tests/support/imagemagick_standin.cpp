// SPDX-License-Identifier: MIT
// A stand-in for ImageMagick, for the batch's tests where there is none
// (under Wine): it shows what the step was given on standard input. Asked
// for a graymap (pgm:- among its arguments), it writes one of one row whose
// samples are the bytes it read; else, as identify, it reads them and
// writes nothing. Given nothing, it fails.
#include <cstdio>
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

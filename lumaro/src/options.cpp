// pgm_init: the options every program built on the library shares.
#include <cstdio>
#include <cstring>

#include "lumaro.h"
#include "reports.h"

namespace {

void print_help() {
  std::printf(
      "usage: %s [options] %s\n"
      "\n"
      "%s\n"
      "\n"
      "options:\n"
      "  -h, --help     show this help and exit\n"
      "      --version  show the version and exit\n"
      "  --             end of options: a later argument starting with '-' is a file\n"
      "\n"
      "%s\n",
      lumaro::program_name().c_str(), LUMARO_PROGRAM_SYNOPSIS, LUMARO_PROGRAM_ABOUT,
      LUMARO_PROGRAM_MORE);
}

}  // namespace

void pgm_init(int* argc, char* argv[]) {
  if (*argc < 1) return;
  lumaro::set_program_name(argv[0]);
  int kept = 1;
  bool options_done = false;
  for (int i = 1; i < *argc; ++i) {
    const char* arg = argv[i];
    if (!options_done && arg[0] == '-' && arg[1] != '\0') {
      if (std::strcmp(arg, "--") == 0) {
        options_done = true;
        continue;
      }
      if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
        print_help();
        lumaro::finish_output(0);
      }
      if (std::strcmp(arg, "--version") == 0) {
        std::printf("%s %s\n", lumaro::program_name().c_str(), LUMARO_PROGRAM_VERSION);
        lumaro::finish_output(0);
      }
      lumaro::fail(std::string("unknown option '") + arg + "'");
    }
    argv[kept++] = argv[i];
  }
  argv[kept] = nullptr;
  *argc = kept;
}

// pgm_init: the options every program built on the library shares.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lumaro.h"
#include "reports.h"

namespace {

void print_help() {
  const char* const name = lumaro::program_name().c_str();
  std::printf("usage: %s %s\n\n%s\n\noptions:\n", name, lumaro_program.synopsis,
              lumaro_program.about);
  std::printf(
      "  -h, --help     show this help and exit\n"
#ifdef _WIN32
      "  /?             the same\n"
#endif
      "      --version  show the version and exit\n"
      "  --             end of options: a later argument starting with '-' is a file\n"
      "\n%s\n",
      lumaro_program.more);
}

void print_version() {
  std::printf(
      "%s %s\n%s\n%s\n"
      "This is free software: you are free to change and redistribute it.\n"
      "There is NO WARRANTY, to the extent permitted by law.\n",
      lumaro::program_name().c_str(), lumaro_program.version, lumaro_program.copyright,
      lumaro_program.license);
}

bool is_help(const char* arg) {
#ifdef _WIN32
  if (std::strcmp(arg, "/?") == 0) return true;  // the Windows way to ask
#endif
  return std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0;
}

}  // namespace

void pgm_init(int* argc, char* argv[]) {
  lumaro::watch_standard_output();
  if (*argc < 1) return;
  lumaro::set_program_name(argv[0]);
  int kept = 1;
  bool options_done = false;
  for (int i = 1; i < *argc; ++i) {
    const char* arg = argv[i];
    if (!options_done && is_help(arg)) {
      print_help();
      std::exit(EXIT_SUCCESS);
    }
    if (!options_done && arg[0] == '-' && arg[1] != '\0') {
      if (std::strcmp(arg, "--") == 0) {
        options_done = true;
        continue;
      }
      if (std::strcmp(arg, "--version") == 0) {
        print_version();
        std::exit(EXIT_SUCCESS);
      }
      lumaro::fail("unknown option " + lumaro::quoted(arg) + "\nTry '" + lumaro::program_name() +
                   " --help' for more information.");
    }
    argv[kept++] = argv[i];
  }
  argv[kept] = nullptr;
  *argc = kept;
}

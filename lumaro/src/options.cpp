// pgm_init: the options every program built on the library shares.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "lumaro.h"
#include "program.h"
#include "quoting.h"
#include "reports.h"
#include "standard_streams.h"

namespace {

void print_help() {
  const lumaro::Program& program = lumaro::program();
  std::printf("usage: %s %s\n\n", lumaro::program_name().c_str(), program.synopsis);
  if (*program.about != '\0') std::printf("%s\n\n", program.about);
  std::printf(
      "options:\n"
      "  -h, --help     show this help and exit\n"
#ifdef _WIN32
      "  /?             the same\n"
#endif
      "      --version  show the version and exit\n"
      "  --             end of options: a later argument starting with '-' is a file\n"
      "Long options may be shortened to any prefix that names only one.\n");
  if (*program.more != '\0') std::printf("\n%s\n", program.more);
}

void print_version() {
  const lumaro::Program& program = lumaro::program();
  std::printf("%s%s%s\n", lumaro::program_name().c_str(), *program.version != '\0' ? " " : "",
              program.version);
  if (*program.copyright != '\0') std::printf("%s\n", program.copyright);
  if (*program.license != '\0') {
    std::printf(
        "%s\n"
        "This is free software: you are free to change and redistribute it.\n"
        "There is NO WARRANTY, to the extent permitted by law.\n",
        program.license);
  }
}

struct LongOption {
  std::string_view name;
  void (*print)();
};
constexpr LongOption kLongOptions[] = {{"help", print_help}, {"version", print_version}};

// Does not return, so callers may go on as if the condition they tested were false: long_option
// relies on this to dereference found.
[[noreturn]] void refuse(const std::string& what) {
  lumaro::fail(what + "\nTry '" + lumaro::program_name() + " --help' for more information.");
}

// "--name", or any prefix of it that names one option only, as getopt_long
// takes them; these options take no argument.
const LongOption& long_option(const char* arg) {
  // The argument must start with "--", which pgm_init has checked before it calls here.
  const std::string_view given = std::string_view(arg).substr(2);
  // Without an '=' find gives npos and the whole text is the name.
  const std::string_view name = given.substr(0, given.find('='));
  const LongOption* found = nullptr;
  std::string possibilities;
  int matches = 0;
  for (const LongOption& option : kLongOptions) {
    if (option.name == name) {  // a whole name is never ambiguous
      found = &option;
      matches = 1;
      break;
    }
    // An empty name, as in "--=x", is a prefix of both entries and so ends up ambiguous; "--"
    // itself never gets here. A name longer than the option's cannot match, as substr stops at the
    // option's end.
    if (option.name.substr(0, name.size()) == name) {
      found = &option;
      ++matches;
      possibilities += " '--" + std::string(option.name) + "'";
    }
  }
  if (matches == 0) refuse("unknown option " + lumaro::quoted(arg));
  if (matches > 1) {
    refuse("option " + lumaro::quoted("--" + std::string(name)) + " is ambiguous: it could be" +
           possibilities);
  }
  // A shorter name means an '=' was cut off: "--help=1" gives 4 against 6. Even an empty value,
  // "--help=", is refused.
  if (name.size() < given.size()) {
    refuse("option '--" + std::string(found->name) + "' doesn't allow an argument");
  }
  return *found;
}

bool is_help(const char* arg) {
#ifdef _WIN32
  if (std::strcmp(arg, "/?") == 0) return true;  // the Windows way to ask
#endif
  return std::strcmp(arg, "-h") == 0;
}

}  // namespace

// Takes the options out of argv in place and hands what remains to set_operands. Arguments are
// judged left to right, and the first help or version request exits at once, so a bad option after
// it is not reported. For example, {"prog", "-", "--", "-x"} becomes {"prog", "-", "-x"} with
// *argc 3 and two operands.
void pgm_init(int* argc, char* argv[]) {
  lumaro::watch_standard_output();
  // An empty argv has no name to read in argv[0]; it is left as it is and no operands are set.
  if (*argc < 1) return;
  lumaro::set_program_name(argv[0]);
  int kept = 1;
  bool options_done = false;
  for (int i = 1; i < *argc; ++i) {
    const char* arg = argv[i];
    // Tested ahead of the dash check because "/?" does not start with '-'.
    if (!options_done && is_help(arg)) {
      print_help();
      std::exit(EXIT_SUCCESS);
    }
    // A lone "-" is kept as an operand.
    if (!options_done && arg[0] == '-' && arg[1] != '\0') {
      if (std::strcmp(arg, "--") == 0) {
        options_done = true;
        continue;
      }
      if (arg[1] != '-') refuse("unknown option " + lumaro::quoted(arg));
      long_option(arg).print();
      std::exit(EXIT_SUCCESS);
    }
    // kept never passes i, so no argument is overwritten before it has been looked at.
    argv[kept++] = argv[i];
  }
  // Keeps the list null-terminated; kept is at most the old *argc, whose slot held the terminator.
  argv[kept] = nullptr;
  *argc = kept;
  lumaro::set_operands(argv + 1, kept - 1);
}

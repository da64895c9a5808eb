// SPDX-License-Identifier: MIT
// pgm_init: the options every program built on the library shares.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "lumaro_cli.h"
#include "program.h"
#include "quoting.h"
#include "reports.h"
#include "standard_streams.h"

namespace {

// Takes the shared options out of the command line and leaves the operands. pgm_init walks argv
// once: help and version print and exit with success, a refused option ends in a report, and what
// remains is moved down in place and passed to set_operands. The help and version texts come from
// the registered identity, so a program must register before it calls pgm_init for them to appear.
const char* identity_text(const char* lumaro_program_identity::*field) {
  return lumaro::identity_text(field);
}

void print_help() {
  std::printf("usage: %s %s\n\n", lumaro::program_name(),
              identity_text(&lumaro_program_identity::synopsis));
  const char* const about = identity_text(&lumaro_program_identity::about);
  if (*about != '\0') std::printf("%s\n\n", about);
  std::printf(
      "options:\n"
      "  -h, --help     show this help and exit\n"
#ifdef _WIN32
      "  /?             the same\n"
#endif
      "      --version  show the version and exit\n"
      "  --             end of options: a later argument starting with '-' is a file\n"
      "Long options may be shortened to any prefix that names only one.\n");
  const char* const more = identity_text(&lumaro_program_identity::more);
  if (*more != '\0') std::printf("\n%s\n", more);
}

void print_version() {
  const char* const version = identity_text(&lumaro_program_identity::version);
  std::printf("%s%s%s\n", lumaro::program_name(), *version != '\0' ? " " : "", version);
  const char* const notice = identity_text(&lumaro_program_identity::notice);
  if (*notice != '\0') std::printf("%s\n", notice);
}

// One row per option: matching and the ambiguity report both walk the table. The print function
// just returns, and pgm_init does the exiting.
struct LongOption {
  std::string_view name;
  void (*print)();
};
constexpr LongOption kLongOptions[] = {{"help", print_help}, {"version", print_version}};

// A refused argument: the report, then where help is.
[[noreturn]] void refuse(lumaro::Report& report) { (report << "\n").try_help().fail(); }

[[noreturn]] void refuse_unknown(const char* arg) {
  lumaro::Report report;
  report << "unknown option ";
  report.quoted(arg);
  // A file whose name starts with '-', from a wildcard, say.
  struct stat info;
  if (stat(arg, &info) == 0) {
    // Holds "./", up to kMaxQuotedBytes bytes of the name and the final null; strncat's limit
    // leaves room for that null, which it adds itself.
    char path[lumaro::kMaxQuotedBytes + 3] = "./";
    std::strncat(path, arg, sizeof path - 3);
    report << "\nTo name the file ";
    report.quoted(arg) << ", write ";
    report.quoted(path) << " or put '--' before it.";
  }
  refuse(report);
}

// "--name", or any prefix of it that names one option only, as getopt_long
// takes them; these options take no argument.
const LongOption& long_option(const char* arg) {
  const std::string_view given = std::string_view(arg).substr(2);
  // Without a '=', find returns npos and substr takes the whole text. "--help=x" gives the name
  // "help".
  const std::string_view name = given.substr(0, given.find('='));
  const LongOption* found = nullptr;
  int matches = 0;
  for (const LongOption& option : kLongOptions) {
    if (option.name == name) {  // a whole name is never ambiguous
      found = &option;
      matches = 1;
      break;
    }
    if (option.name.substr(0, name.size()) == name) {
      found = &option;
      ++matches;
    }
  }
  if (matches == 0) refuse_unknown(arg);
  // With "help" and "version", only an empty name fits both, as in "--=x"; a bare "--" is handled
  // in pgm_init.
  if (matches > 1) {
    lumaro::Report report;
    report << "option ";
    // The option as given, less any "=value": "--" and the name.
    report.quoted(std::string_view(arg, 2 + name.size())) << " is ambiguous: it could be";
    for (const LongOption& option : kLongOptions) {
      if (option.name.substr(0, name.size()) == name) report << " '--" << option.name << "'";
    }
    refuse(report);
  }
  // Something followed the name, if only the '=': "--help=" is refused too.
  if (name.size() < given.size()) {
    lumaro::Report report;
    refuse(report << "option '--" << found->name << "' doesn't allow an argument");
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

void pgm_init(int* argc, char* argv[]) {
  lumaro::watch_standard_output();
  if (*argc < 1) return;
  // Set before the options are looked at, since help, version and refusals all show the name.
  lumaro::set_program_name(argv[0]);
  int kept = 1;
  bool options_done = false;
  for (int i = 1; i < *argc; ++i) {
    const char* arg = argv[i];
    // Tested apart from the dash options, since "/?" has no dash. After "--", even "-h" is kept as
    // an operand.
    if (!options_done && is_help(arg)) {
      print_help();
      std::exit(EXIT_SUCCESS);
    }
    // A lone "-" falls through as an operand; pm_openr takes it as standard input.
    if (!options_done && arg[0] == '-' && arg[1] != '\0') {
      if (std::strcmp(arg, "--") == 0) {
        options_done = true;
        continue;
      }
      if (arg[1] != '-') refuse_unknown(arg);
      long_option(arg).print();
      std::exit(EXIT_SUCCESS);
    }
    // kept never passes i, so no unread argument is overwritten: "prog -- -x" becomes "prog -x",
    // with kept at 2.
    argv[kept++] = argv[i];
  }
  argv[kept] = nullptr;
  *argc = kept;
  lumaro::set_operands(argv + 1, kept - 1);
}

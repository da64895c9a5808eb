#include "reports.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "lumaro.h"
#include "program.h"
#include "quoting.h"

namespace lumaro {

namespace {

// The operands pgm_init left, in the program's own argument vector.
char* const* operands_seen = nullptr;
int operand_count = 0;

// Never destroyed, as the program's name (program.cpp).
std::string& input_storage() {
  static std::string* const name = new std::string;
  return *name;
}

}  // namespace

void set_operands(char* const* operands, int count) {
  operands_seen = operands;
  operand_count = count;
}

void set_input_name(std::string name) { input_storage() = std::move(name); }
const std::string& input_name() { return input_storage(); }

void warn(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", program_name().c_str(), message.c_str());
}

void fail(const std::string& message) {
  warn(message);
  std::exit(EXIT_FAILURE);
}

}  // namespace lumaro

void pm_usage(const char* synopsis) {
  const lumaro::Program& program = lumaro::program();
  const char* const name = lumaro::program_name().c_str();
  const int allowed = program.max_operands;
  const bool extra = allowed >= 0 && lumaro::operand_count > allowed;
  if (extra) {
    std::fprintf(stderr, "%s: extra operand %s\n", name,
                 lumaro::quoted(lumaro::operands_seen[allowed]).c_str());
  }
  std::fprintf(stderr, "usage: %s %s\n", name, synopsis);
  if (extra && *program.many_operands != '\0') {
    std::fprintf(stderr, "%s\n", program.many_operands);
  }
  std::fprintf(stderr, "Try '%s --help' for more information.\n", name);
  std::exit(EXIT_FAILURE);
}

void pm_error(const char* format, ...) {
  char message[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  const std::string& input = lumaro::input_name();
  std::string report = input.empty() ? std::string(message) : input + ": " + message;
  const char* const advice = lumaro::program().error_advice;
  if (*advice != '\0') report += std::string("\n") + advice;
  lumaro::fail(report);
}

// SPDX-License-Identifier: MIT
#include "reports.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "program.h"
#include "standard_streams.h"

namespace lumaro {

namespace {

// The operands pgm_init left, in the program's own argument vector.
char* const* operands_seen = nullptr;
int operand_count = 0;

// The input's name as reports show it, at most a quoted name's size, and
// as it was given (cut where quoting would cut it).
char input_text[8 * kMaxQuotedBytes + 64];
size_t input_size = 0;
char input_given[kMaxQuotedBytes + 1];

// The one report being made. A quoted name is at most 7 bytes for each of
// its kMaxQuotedBytes; one byte more is kept for the line end.
constexpr size_t kReportCapacity = 8 * kMaxQuotedBytes + 1024;
char report_text[kReportCapacity + 1];
size_t report_size = 0;
// Warnings held for the exit, each with its line end; more than one report
// holds are cut.
char held_text[kReportCapacity + 1];
size_t held_size = 0;

}  // namespace

void set_operands(char* const* operands, int count) {
  operands_seen = operands;
  operand_count = count;
}

void set_input_name(std::string_view name, std::string_view path) {
  input_size = std::min(name.size(), sizeof input_text);
  std::memcpy(input_text, name.data(), input_size);
  // A name too long to keep whole is not kept: advice that shows it would
  // show another name.
  const size_t given = path.size() < sizeof input_given ? path.size() : 0;
  std::memcpy(input_given, path.data(), given);
  input_given[given] = '\0';
}
std::string_view input_name() { return std::string_view(input_text, input_size); }
const char* input_path() { return input_given; }

Report::Report(bool named) {
  report_size = 0;
  if (named) *this << program_name() << ": ";
}

void Report::append(std::string_view text) {
  const size_t n = std::min(text.size(), kReportCapacity - report_size);
  std::memcpy(report_text + report_size, text.data(), n);
  report_size += n;
}

std::string_view Report::view() const { return std::string_view(report_text, report_size); }

Report& Report::quoted(std::string_view text) {
  quote(text, terminal_charset(text), *this);
  return *this;
}

Report& Report::try_help() {
  return *this << "Try '" << program_name() << " --help' for more information.";
}

void Report::add(void* report, const char* text, size_t size) {
  static_cast<Report*>(report)->append(std::string_view(text, size));
}

void Report::warn() {
  // The line end in the same write: reports of runs that share standard
  // error (xargs -P) never break into each other's lines.
  report_text[report_size] = '\n';
  std::fwrite(report_text, 1, report_size + 1, stderr);
  std::fflush(stderr);
}

void Report::hold() {
  // The exit's check writes what is held.
  watch_standard_output();
  const size_t n = std::min(report_size + 1, sizeof held_text - held_size);
  report_text[report_size] = '\n';
  std::memcpy(held_text + held_size, report_text, n);
  held_size += n;
}

void Report::fail() {
  held_size = 0;
  warn();
  std::exit(EXIT_FAILURE);
}

void write_held_warnings() {
  if (held_size == 0) return;
  std::fwrite(held_text, 1, held_size, stderr);
  std::fflush(stderr);
  held_size = 0;
}

void fail(std::string_view message) { (Report() << message).fail(); }

}  // namespace lumaro

void pm_usage(const char* synopsis) {
  const std::string_view name = lumaro::program_name();
  const int allowed = lumaro::max_operands();
  const bool extra = allowed >= 0 && lumaro::operand_count > allowed;
  lumaro::Report usage(false);
  if (extra) {
    usage << name << ": extra operand ";
    usage.quoted(lumaro::operands_seen[allowed]) << "\n";
  }
  usage << "usage: " << name << " " << synopsis << "\n";
  if (extra) {
    const lumaro_advice& advice = lumaro::advice();
    const char* const previous = allowed > 0 ? lumaro::operands_seen[allowed - 1] : nullptr;
    const bool advised = advice.extra_operand != nullptr &&
                         advice.extra_operand(previous, lumaro::operands_seen[allowed],
                                              lumaro::Report::add, &usage) != 0;
    const char* const many = lumaro::identity_text(&lumaro_program_identity::many_operands);
    if (!advised && *many != '\0') usage << many << "\n";
  }
  usage.try_help().fail();
}

void pm_error(const char* format, ...) {
  char message[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  lumaro::Report report;
  const std::string_view input = lumaro::input_name();
  if (!input.empty()) report << input << ": ";
  report << message;
  const lumaro_advice& advice = lumaro::advice();
  if (advice.error != nullptr) advice.error(lumaro::input_path(), lumaro::Report::add, &report);
  report.fail();
}

const char* lumaro_program_name(void) { return lumaro::program_name(); }

// SPDX-License-Identifier: MIT
#include "reports.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lumaro.h"
#include "program.h"

namespace lumaro {

namespace {

// The operands pgm_init left, in the program's own argument vector.
char* const* operands_seen = nullptr;
int operand_count = 0;

// The input's name as reports show it, at most a quoted name's size, and
// as it was given (cut where quoting would cut it).
char input_text[8 * kMaxQuotedBytes + 64];
size_t input_size = 0;
char input_path[kMaxQuotedBytes];
size_t path_size = 0;

#ifdef _WIN32
// Whether `name` shows in a message as it is, in single quotes: nothing in
// it needs an escape.
bool plain_name(std::string_view name) { return quoted(name) == "'" + std::string(name) + "'"; }
#endif

}  // namespace

void set_operands(char* const* operands, int count) {
  operands_seen = operands;
  operand_count = count;
}

void set_input_name(std::string_view name, std::string_view path) {
  input_size = std::min(name.size(), sizeof input_text);
  std::memcpy(input_text, name.data(), input_size);
  path_size = std::min(path.size(), sizeof input_path);
  std::memcpy(input_path, path.data(), path_size);
}
std::string_view input_name() { return std::string_view(input_text, input_size); }

Report::Report(bool named) {
  if (named) *this << program_name() << ": ";
}

void Report::append(std::string_view text) {
  const size_t n = std::min(text.size(), kCapacity - size_);
  std::memcpy(text_ + size_, text.data(), n);
  size_ += n;
}

Report& Report::quoted(std::string_view text) {
  quote(text, terminal_charset(text), *this);
  return *this;
}

Report& Report::command(std::string_view text) {
  constexpr std::string_view kImage = "IMAGE";
  constexpr std::string_view kOutput = "OUTPUT";
  const std::string_view path(input_path, path_size);
  const std::string_view suffix = program().output_suffix;
  bool named = !path.empty() && path_size < sizeof input_path;
#ifdef _WIN32
  // cmd and PowerShell both take a name in double quotes as it is, unless
  // it holds what either expands (% ! $ `) or a quote; such a name, or one a
  // message would escape, leaves the placeholder to be filled in by hand.
  named = named && path.find_first_of("\"%!$`'") == std::string_view::npos && plain_name(path);
#endif
  while (named && !text.empty()) {
    const size_t image = text.find(kImage);
    const size_t output = suffix.empty() ? std::string_view::npos : text.find(kOutput);
    const size_t at = std::min(image, output);
    if (at == std::string_view::npos) break;
    append(text.substr(0, at));
    if (at == image) {
#ifdef _WIN32
      *this << "\"" << path << "\"";
#else
      quoted(path);
#endif
      text.remove_prefix(at + kImage.size());
    } else {
      // The name's extension, if its last part has one, gives way to the suffix.
      const size_t slash = path.rfind('/');
      const size_t dot = path.rfind('.');
      const bool extension = dot != std::string_view::npos && dot > 0 &&
                             (slash == std::string_view::npos || dot > slash + 1);
      char output_name[sizeof input_path + 16];
      const std::string_view stem = path.substr(0, extension ? dot : path.size());
      const size_t length = std::min(stem.size() + suffix.size(), sizeof output_name);
      std::memcpy(output_name, stem.data(), stem.size());
      std::memcpy(output_name + stem.size(), suffix.data(),
                  std::min(suffix.size(), sizeof output_name - stem.size()));
      quoted(std::string_view(output_name, length));
      text.remove_prefix(at + kOutput.size());
    }
  }
  append(text);
  return *this;
}

void Report::warn() {
  std::fwrite(text_, 1, size_, stderr);
  std::fputc('\n', stderr);
}

void Report::fail() {
  warn();
  std::exit(EXIT_FAILURE);
}

void warn(std::string_view message) { (Report() << message).warn(); }

void fail(std::string_view message) { (Report() << message).fail(); }

}  // namespace lumaro

void pm_usage(const char* synopsis) {
  const lumaro::Program& program = lumaro::program();
  const std::string_view name = lumaro::program_name();
  const int allowed = program.max_operands;
  const bool extra = allowed >= 0 && lumaro::operand_count > allowed;
  lumaro::Report usage(false);
  if (extra) {
    usage << name << ": extra operand ";
    usage.quoted(lumaro::operands_seen[allowed]) << "\n";
  }
  usage << "usage: " << name << " " << synopsis << "\n";
  // An extra operand named like an output file was meant as one.
  const std::string_view suffix = program.output_suffix;
  const std::string_view meant = extra ? lumaro::operands_seen[allowed] : "";
  if (extra && allowed > 0 && !suffix.empty() && meant.size() > suffix.size() &&
      meant.substr(meant.size() - suffix.size()) == suffix && *program.output_note != '\0') {
    usage << program.output_note << " " << name << " ";
    usage.quoted(lumaro::operands_seen[allowed - 1]) << " > ";
    usage.quoted(meant) << "\n";
  } else if (extra && *program.many_operands != '\0') {
    usage << program.many_operands << "\n";
  }
  usage << "Try '" << name << " --help' for more information.";
  usage.fail();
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
  const char* const advice = lumaro::program().error_advice;
  if (*advice != '\0') (report << "\n").command(advice);
  report.fail();
}

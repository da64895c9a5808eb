// SPDX-License-Identifier: MIT
// The reports that end the process, and what they name: the operands left
// by pgm_init and the input that pgm_readpgm read.
#ifndef LUMARO_REPORTS_H
#define LUMARO_REPORTS_H

#include <cstddef>
#include <string_view>

#include "lumaro_cli.h"
#include "quoting.h"

namespace lumaro {

// The arguments pgm_init left, which pm_usage names when there are too many.
void set_operands(char* const* operands, int count);

// The input that pm_error's reports name, as reports show it: set by
// pgm_readpgm; empty before. `path` is the file's name as given, empty for
// standard input.
void set_input_name(std::string_view name, std::string_view path = {});
std::string_view input_name();
// The file's name as given, "" for standard input or before any input; a
// C string, for the program's advice.
const char* input_path();

// A report, made in one fixed buffer and written in one piece: making one
// allocates nothing and costs no stack, so it is made and written whatever
// the memory and the stack's size. One report is made at a time. Text
// beyond the buffer is cut.
class Report final : public Appender {
 public:
  // Starts with "<program>: " unless `named` is false.
  explicit Report(bool named = true);
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  Report& operator<<(std::string_view text) {
    append(text);
    return *this;
  }
  // Text from outside, quoted (quoting.h).
  Report& quoted(std::string_view text);
  // "Try '<program> --help' for more information.", the last line of a
  // report on how the program was called.
  Report& try_help();
  void append(std::string_view text) override;
  std::string_view view() const;

  // The program's text for this report: `add` for its functions, with this
  // report to append to.
  static void add(void* report, const char* text, size_t size);

  // Writes the report and a line end to standard error, in one write.
  void warn();
  // Keeps the report, a warning, to be written when the process exits
  // (write_held_warnings); a failure reported before then drops it, so a
  // failure is one message.
  void hold();
  // The same as warn, then exits 1.
  [[noreturn]] void fail();
};

// Writes the warnings held, in one write, and lets them go.
void write_held_warnings();

// Writes "<program>: <message>" and a line end to standard error, then
// exits 1.
[[noreturn]] void fail(std::string_view message);

}  // namespace lumaro

#endif

// SPDX-License-Identifier: MIT
// The reports that end the process, and what they name: the operands left
// by pgm_init and the input that pgm_readpgm read.
#ifndef LUMARO_REPORTS_H
#define LUMARO_REPORTS_H

#include <cstddef>
#include <string_view>

#include "quoting.h"

namespace lumaro {

// The arguments pgm_init left, which pm_usage names when there are too many.
void set_operands(char* const* operands, int count);

// The input that pm_error's reports name, as reports show it: set by
// pgm_readpgm; empty before. `path` is the file's name as given, empty for
// standard input.
void set_input_name(std::string_view name, std::string_view path = {});
std::string_view input_name();

// A report made in a fixed buffer and written in one piece: making one
// allocates nothing, so it is made and written whatever the memory. Text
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
  // A command of the program's for the user to run (make_graymap): where
  // the input is a named file, IMAGE in it becomes the file's name and
  // OUTPUT the name with the program's output suffix for its extension,
  // both quoted for the shell, so the command pastes as it is; on Windows,
  // in double quotes for cmd and PowerShell, where that keeps the name as
  // it is. Elsewhere it stays as written.
  Report& command(std::string_view text);
  void append(std::string_view text) override;
  std::string_view view() const { return std::string_view(text_, size_); }
  size_t size() const { return size_; }

  // Writes the report and a line end to standard error.
  void warn();
  // The same, then exits 1.
  [[noreturn]] void fail();

 private:
  // A quoted name is at most 7 bytes for each of its kMaxQuotedBytes.
  static constexpr size_t kCapacity = 8 * kMaxQuotedBytes + 1024;
  char text_[kCapacity];
  size_t size_ = 0;
};

// Writes "<program>: <message>" and a line end to standard error.
void warn(std::string_view message);
// The same, then exits 1.
[[noreturn]] void fail(std::string_view message);

}  // namespace lumaro

#endif

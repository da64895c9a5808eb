// SPDX-License-Identifier: MIT
// Text from outside (a file name, an argument) as a message shows it.
#ifndef LUMARO_QUOTING_H
#define LUMARO_QUOTING_H

#include <cstddef>
#include <string>
#include <string_view>

namespace lumaro {

// The character set a terminal shows.
enum class Charset { ascii, utf8 };

// In single quotes, with a quote and any byte a terminal would act on
// written as the shell's $'...' escapes, e.g. 'a'$'\n''b' for a name with a
// line end. Always one line. Escaped are control characters, and every byte
// above ASCII but those of valid UTF-8 characters on a UTF-8 terminal; of
// these, the characters of escaped_code_points.h are escaped too (controls,
// format and bidirectional marks, invisible, private and unassigned ones).
// The one-argument form asks the locale for the terminal's set.
//
// A name longer than kMaxQuotedBytes is shown cut there, followed by
// "... (N bytes)", so a report stays readable and bounded.
constexpr size_t kMaxQuotedBytes = 4096;

// Where quoted text goes, a piece at a time.
class Appender {
 public:
  virtual void append(std::string_view text) = 0;

 protected:
  ~Appender() = default;
};

// The set the terminal shows `text` in: asks the locale only when the text
// has a byte above ASCII.
Charset terminal_charset(std::string_view text);
// Quotes without allocating: the pieces go to `out`.
void quote(std::string_view text, Charset terminal, Appender& out);

std::string quoted(std::string_view text);
std::string quoted(std::string_view text, Charset terminal);

}  // namespace lumaro

#endif

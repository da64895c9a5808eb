// The program's name and the reports that end the process.
#ifndef LUMARO_REPORTS_H
#define LUMARO_REPORTS_H

#include <string>
#include <string_view>

namespace lumaro {

const std::string& program_name();
void set_program_name(const char* argv0);

// The character set a terminal shows.
enum class Charset { ascii, utf8 };

// Text from outside (a file name, an argument) as a message shows it: in
// single quotes, with a quote and any byte a terminal would act on written as
// the shell's $'...' escapes, e.g. 'a'$'\n''b' for a name with a line end.
// Always one line. Escaped are control characters, and every byte above
// ASCII but those of valid UTF-8 characters on a UTF-8 terminal; of these,
// C1 controls, line and paragraph separators and bidirectional controls are
// escaped too. The one-argument form asks the locale for the terminal's set.
std::string quoted(std::string_view text);
std::string quoted(std::string_view text, Charset terminal);

// The arguments pgm_init left, which pm_usage names when there are too many.
void set_operands(char* const* operands, int count);

// The input that pm_error's reports name: set by pgm_readpgm.
void set_input_name(std::string name);
const std::string& input_name();

// Writes "<program>: <message>" and a line end to standard error.
void warn(const std::string& message);
// The same, then exits 1.
[[noreturn]] void fail(const std::string& message);

// Checks standard output and standard error at exit, closing both (pgm_init
// arranges it).
void watch_standard_output();
// The reason output to standard output was lost, as an errno value; 0 when
// nothing was, and then standard output is flushed and closed. A stream that
// failed already is left as it is, so nothing more is written into it.
int close_standard_output();

}  // namespace lumaro

#endif

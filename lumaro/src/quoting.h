// Text from outside (a file name, an argument) as a message shows it.
#ifndef LUMARO_QUOTING_H
#define LUMARO_QUOTING_H

#include <string>
#include <string_view>

namespace lumaro {

// The character set a terminal shows.
enum class Charset { ascii, utf8 };

// In single quotes, with a quote and any byte a terminal would act on
// written as the shell's $'...' escapes, e.g. 'a'$'\n''b' for a name with a
// line end. Always one line. Escaped are control characters, and every byte
// above ASCII but those of valid UTF-8 characters on a UTF-8 terminal; of
// these, C1 controls, line and paragraph separators and bidirectional
// controls are escaped too. The one-argument form asks the locale for the
// terminal's set.
std::string quoted(std::string_view text);
std::string quoted(std::string_view text, Charset terminal);

}  // namespace lumaro

#endif

// The reports that end the process, and what they name: the operands left
// by pgm_init and the input that pgm_readpgm read.
#ifndef LUMARO_REPORTS_H
#define LUMARO_REPORTS_H

#include <string>

namespace lumaro {

// The arguments pgm_init left, which pm_usage names when there are too many.
void set_operands(char* const* operands, int count);

// The input that pm_error's reports name: set by pgm_readpgm.
void set_input_name(std::string name);
const std::string& input_name();

// Writes "<program>: <message>" and a line end to standard error.
void warn(const std::string& message);
// The same, then exits 1.
[[noreturn]] void fail(const std::string& message);

}  // namespace lumaro

#endif

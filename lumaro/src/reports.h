// The program's name and the reports that end the process.
#ifndef LUMARO_REPORTS_H
#define LUMARO_REPORTS_H

#include <string>

namespace lumaro {

const std::string& program_name();
void set_program_name(const char* argv0);

// Writes "<program>: <message>" and a line end to standard error, exits 1.
[[noreturn]] void fail(const std::string& message);

// Flushes standard output and exits with `status`, or with 1 and a report
// when anything written there was lost.
[[noreturn]] void finish_output(int status);

}  // namespace lumaro

#endif

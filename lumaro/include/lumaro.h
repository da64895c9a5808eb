// SPDX-License-Identifier: MIT
// lumaro: a small graymap library. It reads the gray forms of the portable
// anymap family (PGM, PBM, gray PAM) and gives a command-line program its
// start-up, usage and error reports.
//
// Every operation that can fail reports the failure on standard error as
// "<program>: <message>" and ends the process with exit status 1; none of
// them returns an error or throws. File names and other text from outside
// are shown quoted, with bytes a terminal would act on escaped.
#ifndef LUMARO_H
#define LUMARO_H

#include <cstdint>
#include <cstdio>

// Only the operations below leave a shared build of the library.
#if defined(_WIN32) && defined(LUMARO_BUILDING_DLL)
#define LUMARO_API __declspec(dllexport)
#elif defined(__GNUC__) && !defined(_WIN32)
#define LUMARO_API __attribute__((visibility("default")))
#else
#define LUMARO_API
#endif

#if defined(__MINGW32__)
// The library formats with MinGW's C99 printf (__USE_MINGW_ANSI_STDIO), not msvcrt's.
#define LUMARO_PRINTF_FORMAT(fmt, args) __attribute__((format(gnu_printf, fmt, args)))
#elif defined(__GNUC__) || defined(__clang__)
#define LUMARO_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define LUMARO_PRINTF_FORMAT(fmt, args)
#endif

extern "C" {

// What a program built on the library says of itself in its reports, help
// and version. Every field may be null: what it would add is left out.
struct lumaro_program_identity {
  const char* name;      // in reports, when argv[0] gives none
  const char* version;   // --version's first line: "<name> <version>"
  const char* synopsis;  // the arguments, after "usage: <name> "
  const char* about;     // --help's paragraph
  const char* more;      // --help's last line: where the manual is
  // A command that makes a graymap the program takes of any picture, named
  // IMAGE in it: suggested where a picture is refused for its kind.
  const char* make_graymap;
  // A line added after each report the program makes itself (pm_error).
  const char* error_advice;
  // Where a run is given more operands than the synopsis allows: the most it
  // takes (negative: no limit the library knows), and a line on how to do
  // what was meant (one run a file, say).
  int max_operands;
  const char* many_operands;
  const char* copyright;  // --version's copyright line
  const char* license;    // --version's license line
  // Where the program writes its output to standard output: how the names
  // of its output files end (".fs", say), and a sentence saying where the
  // output goes. An extra operand that ends so was meant as an output file:
  // pm_usage then shows the sentence and the command with a redirection.
  const char* output_suffix;
  const char* output_note;
};

// Makes the library speak for the program: called once, before pgm_init
// (a static initialiser of the program's serves). The identity must live to
// the end of the process. Until it is called the library speaks as a program
// with no more to say than its name, argv[0].
LUMARO_API void lumaro_set_program(const lumaro_program_identity* identity);

// Records the program name (argv[0] without its directories) and takes the
// library's own options out of the argument vector: -h/--help (and /? on
// Windows) and --version print to standard output and exit 0; a long option
// may be shortened to any prefix that names only one; "--" ends the
// options; any other argument that starts with '-' and is longer than "-" is
// refused. The count is lowered and the remaining arguments move down within
// the same vector; pm_usage names the extra ones among them.
//
// It also arranges for standard output to be checked when the process
// exits: if anything written there was lost, the exit reports why (the
// reason the first failed write left) and the status becomes 1.
LUMARO_API void pgm_init(int* argc, char* argv[]);

// Opens a file for binary reading; "-" means standard input.
LUMARO_API FILE* pm_openr(const char* name);

// Reports the first operand beyond the program's max_operands, if any,
// then "usage: <program> <synopsis>", the program's many_operands line and
// where help is, and exits 1.
[[noreturn]] LUMARO_API void pm_usage(const char* synopsis);

// Reads the first image of the stream completely. Returns `rows` row
// pointers, top row first, each to `cols` samples within 0 ... maxval.
// maxval is at least 1. The memory is the caller's and is never freed by the
// library; it cannot be freed row by row either, as rows share blocks, so a
// program reads its image once and leaves the memory to the end of the
// process. Later reports from pm_error name this input.
LUMARO_API uint32_t** pgm_readpgm(FILE* file, int* cols, int* rows, uint32_t* maxval);

// Closes a stream from pm_openr; standard input is left open.
LUMARO_API void pm_close(FILE* file);

// The smallest n with maxval <= 2^n - 1.
LUMARO_API int pm_maxvaltobits(uint32_t maxval);

// Reports the printf-style message, after the name of the input that
// pgm_readpgm read if it has, then the program's error_advice line, and
// exits 1.
[[noreturn]] LUMARO_API void pm_error(const char* format, ...) LUMARO_PRINTF_FORMAT(1, 2);

// 2^bits - 1, for bits 0 to 32.
LUMARO_API uint32_t pm_bitstomaxval(int bits);

}  // extern "C"

#endif

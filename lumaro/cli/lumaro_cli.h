/* SPDX-License-Identifier: MIT
 *
 * lumaro's command-line kit: the eight operations a graymap filter is built
 * from (pgm_init ... pm_bitstomaxval), over the reader of lumaro.h. Unlike
 * the reader, they speak for a program and end the process on failure;
 * they are for a program's main, not for a library. grayface's own, a
 * static library of its build that is never installed.
 *
 * Every operation that can fail reports it on standard error as
 * "<program>: <message>", in one write, and ends the process with status
 * 1. File names and other text from outside are shown quoted, with bytes a
 * terminal would act on escaped. The kit keeps process-wide state (the
 * program's name and registration, the input's name), so it serves one
 * thread: a program's main. */
#ifndef LUMARO_CLI_H
#define LUMARO_CLI_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "lumaro.h"

#if defined(__MINGW32__)
/* The kit formats with MinGW's C99 printf (__USE_MINGW_ANSI_STDIO). */
#define LUMARO_PRINTF_FORMAT(fmt, args) __attribute__((format(gnu_printf, fmt, args)))
#elif defined(__GNUC__) || defined(__clang__)
#define LUMARO_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define LUMARO_PRINTF_FORMAT(fmt, args)
#endif

#if defined(__GNUC__) || defined(__clang__)
#define LUMARO_NORETURN __attribute__((noreturn))
#else
#define LUMARO_NORETURN
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* What a program says of itself. Every field may be null: what it would
 * add is left out. */
typedef struct lumaro_program_identity {
  size_t size;          /* sizeof(lumaro_program_identity) */
  const char* name;     /* in reports, when argv[0] gives none */
  const char* version;  /* --version's first line: "<name> <version>" */
  const char* synopsis; /* the arguments, after "usage: <name> " */
  const char* about;    /* --help's paragraph */
  const char* more;     /* --help's last line: where the manual is */
  const char* notice;   /* --version's lines after the first: copyright, license */
  /* The most operands the program takes (negative: no limit), and a line on
   * how to do what more were meant for (one run a file, say). */
  int max_operands;
  const char* many_operands;
} lumaro_program_identity;

/* A program's advice, added to the kit's reports. `text` is the text the
 * report ends with now; `path` the input's name as given, or "" for
 * standard input. The function appends with `add`; it is called only while
 * the report is being made. */
typedef void lumaro_append(void* to, const char* text, size_t size);
typedef struct lumaro_advice {
  size_t size; /* sizeof(lumaro_advice) */
  /* A refused input, its result as read: may add to the message, as a
   * command that makes a graymap of the picture. */
  void (*refusal)(const lumaro_result* result, const char* path, lumaro_append* add, void* to);
  /* A report of pm_error's: may add lines after it. */
  void (*error)(const char* path, lumaro_append* add, void* to);
  /* The operands given beyond max_operands: may add a line in place of
   * many_operands (the program's output file named as an input, say). */
  int (*extra_operand)(const char* previous, const char* extra, lumaro_append* add, void* to);
} lumaro_advice;

/* Makes the kit speak for the program: called once by main, before
 * pgm_init. Each struct starts with its size, which the program sets
 * (sizeof); the kit takes what that size holds. The texts and functions
 * they point to must live to the end of the process; either may be NULL.
 * Until it is called the kit speaks as a program with no more to say than
 * its name, argv[0]. */
void lumaro_set_program(const lumaro_program_identity* identity, const lumaro_advice* advice);

/* The program's name as the kit's reports give it (argv[0], escaped where
 * it would act on a terminal), for a program's advice. */
const char* lumaro_program_name(void);

/* Quotes `text` as the kit's reports show names, for a program's advice:
 * in single quotes, for a POSIX shell, escaped where a terminal would act
 * on a byte. */
void lumaro_quote(const char* text, lumaro_append* add, void* to);

/* Records the program name (argv[0] without its directories) and takes the
 * kit's own options out of the argument vector: -h/--help (and /? on
 * Windows) and --version print to standard output and exit 0; a long option
 * may be shortened to any prefix that names only one; "--" ends the
 * options; any other argument that starts with '-' and is longer than "-" is
 * refused. The count is lowered and the remaining arguments move down within
 * the same vector; pm_usage names the extra ones among them.
 *
 * It also arranges for standard output to be checked when the process
 * exits: if anything written there was lost, the exit reports why and the
 * status becomes 1. */
void pgm_init(int* argc, char* argv[]);

/* Opens a file for binary reading; "-" means standard input. */
FILE* pm_openr(const char* name);

/* Reports the first operand beyond the program's max_operands, if any,
 * then "usage: <program> <synopsis>", the program's advice and where help
 * is, and exits 1. */
LUMARO_NORETURN void pm_usage(const char* synopsis);

/* Reads the first image of the stream completely (lumaro_read_file), and
 * reports a refusal, with the program's advice, and exits 1. What may be
 * wrong with an image read (data after it, say) is a warning, written when
 * the process exits, unless a failure is reported first (the program's
 * refusal of the image, a lost output): one failure, one message. Returns
 * `rows` row pointers, top row first, each to `cols` samples within 0 ...
 * maxval; maxval is at least 1. Refuses to read a file that standard output writes
 * to, and says once on a terminal what it waits for. The rows are the
 * caller's, freed with pgm_freearray. Later reports from pm_error name this
 * input. */
uint32_t** pgm_readpgm(FILE* file, int* cols, int* rows, uint32_t* maxval);

/* Frees what pgm_readpgm returned; NULL is nothing to free. */
void pgm_freearray(uint32_t** rows);

/* Closes a stream from pm_openr; standard input is left open. */
void pm_close(FILE* file);

/* The smallest n with maxval <= 2^n - 1. */
int pm_maxvaltobits(uint32_t maxval);

/* Reports the printf-style message, after the name of the input that
 * pgm_readpgm read if it has, then the program's advice, and exits 1. */
LUMARO_NORETURN void pm_error(const char* format, ...) LUMARO_PRINTF_FORMAT(1, 2);

/* 2^bits - 1, for bits 0 to 32. */
uint32_t pm_bitstomaxval(int bits);

/* Records why a write to standard output failed (an errno value), for the
 * report the exit's check makes; the first reason recorded stands. A
 * program that stops at a failed write calls it before it exits. */
void pm_writeerror(int error);

#ifdef __cplusplus
}
#endif

#endif

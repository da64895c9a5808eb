/* SPDX-License-Identifier: MIT
 *
 * lumaro: reads the gray forms of the portable anymap family (PGM plain and
 * raw, PBM plain and raw, PAM of depth 1) into memory, from a stream or from
 * bytes in memory.
 *
 *   lumaro_image* image = NULL;
 *   lumaro_result result;
 *   if (lumaro_read_file(stream, NULL, &image, &result) != LUMARO_OK) {
 *     fprintf(stderr, "%s: %s\n", name, result.message);
 *   } else {
 *     ... image->width, image->height, image->maxval, image->rows[y][x] ...
 *     lumaro_image_free(image);
 *   }
 *
 * Errors: every read returns a status, and fills a lumaro_result with it
 * and with the text of what is wrong (where in the raster included); it
 * never ends the process, never writes to a stream and never throws. A
 * refused input leaves *image NULL and holds no memory.
 * Ownership: an image read is the caller's, freed with lumaro_image_free.
 * Threads: the library holds no state of its own. Any number of threads may
 * read at once, each with its own stream or bytes, image and result.
 *
 * Below the reader, the command-line kit: the eight operations a graymap
 * filter is built from (pgm_init ... pm_bitstomaxval). Unlike the reader,
 * they speak for a program and end the process on failure; they are for a
 * program's main, not for a library.
 */
#ifndef LUMARO_H
#define LUMARO_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#define LUMARO_VERSION_MAJOR 2
#define LUMARO_VERSION_MINOR 0
#define LUMARO_VERSION_PATCH 0
/* The version as one number, 10000 * major + 100 * minor + patch. */
#define LUMARO_VERSION \
  (LUMARO_VERSION_MAJOR * 10000 + LUMARO_VERSION_MINOR * 100 + LUMARO_VERSION_PATCH)

/* Only the functions below leave a shared build of the library. A program
 * on a Windows DLL defines LUMARO_DLL (pkg-config and the CMake package do). */
#if defined(_WIN32) && defined(LUMARO_BUILDING_DLL)
#define LUMARO_API __declspec(dllexport)
#elif defined(_WIN32) && defined(LUMARO_DLL)
#define LUMARO_API __declspec(dllimport)
#elif defined(__GNUC__) && !defined(_WIN32)
#define LUMARO_API __attribute__((visibility("default")))
#else
#define LUMARO_API
#endif

#if defined(__MINGW32__)
/* The library formats with MinGW's C99 printf (__USE_MINGW_ANSI_STDIO). */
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

/* ---- The reader ---- */

/* Why a read failed. Errors only: what an image read may still have wrong
 * with it is a lumaro_note. */
typedef enum lumaro_status {
  LUMARO_OK = 0,
  LUMARO_EINVAL,      /* a null argument */
  LUMARO_ENOMEM,      /* out of memory */
  LUMARO_EREAD,       /* the stream failed; the message gives the system's reason */
  LUMARO_EEMPTY,      /* no byte at all */
  LUMARO_ETRUNCATED,  /* the input ended before the image did */
  LUMARO_ENOTPNM,     /* not a PBM, PGM or PAM image, nor a kind below */
  LUMARO_EOTHERKIND,  /* a picture of another format (PNG, JPEG, TIFF ...) */
  LUMARO_ECOMPRESSED, /* compressed data; lumaro_result.compression says how */
  LUMARO_ECOLOR,      /* a color image (PPM), or a PAM of more than one channel */
  LUMARO_EHEADER,     /* a header that breaks the format's rules */
  LUMARO_ESAMPLE,     /* a sample above maxval, or not a number */
  LUMARO_ELIMIT       /* larger than a limit: the caller's, the library's or the machine's */
} lumaro_status;

/* What may be wrong with an image that was read all the same. */
typedef enum lumaro_note {
  LUMARO_NOTE_NONE = 0,
  LUMARO_NOTE_TRAILING_DATA, /* bytes other than whitespace follow the image */
  LUMARO_NOTE_ANOTHER_IMAGE, /* another image follows; only the first is read */
  LUMARO_NOTE_CRLF_HEADER    /* a raw header seems to end with CR LF: a text-mode writer's */
} lumaro_note;

/* The library's own limit on width and height, so that a row's size in bits
 * (width times 8) fits a signed 32-bit int, as callers that count in int
 * need. Caller-set limits may only be lower. */
#define LUMARO_MAX_DIMENSION 268435455u
/* Room for any message, with its terminating null. */
#define LUMARO_MESSAGE_SIZE 768
/* Bytes of the input's start kept for a refused input (see start). */
#define LUMARO_START_SIZE 16

/* Sizes a caller refuses beyond; a field of 0 leaves the library's own
 * (LUMARO_MAX_DIMENSION, and what the machine can address). */
typedef struct lumaro_limits {
  uint32_t max_width;
  uint32_t max_height;
  uint64_t max_samples; /* width times height */
} lumaro_limits;

/* A gray image: rows[y][x], top row first, width samples a row, each within
 * 0 ... maxval. maxval is 1 to 65535; a bitmap reads as maxval 1, black 0.
 * A picture of width 0 has null row pointers. */
typedef struct lumaro_image {
  uint32_t width;
  uint32_t height;
  uint32_t maxval;
  uint32_t** rows;
} lumaro_image;

/* How a read ended. */
typedef struct lumaro_result {
  lumaro_status status;
  /* What is wrong, as "premature end of file at row 1, column 1"; "" when
   * the image was read. It never names the input: the caller knows it. */
  char message[LUMARO_MESSAGE_SIZE];
  /* Of an image read: what may be wrong with it, and its text, or "". */
  lumaro_note note;
  char note_text[LUMARO_MESSAGE_SIZE];
  /* LUMARO_ECOMPRESSED: "gzip", "bzip2", "xz" or "zstd", the format and
   * the tool that unpacks it; otherwise NULL. */
  const char* compression;
  /* Of a refused input: its first bytes (up to LUMARO_START_SIZE), for a
   * caller that knows kinds of its own. */
  unsigned char start[LUMARO_START_SIZE];
  size_t start_size;
  /* lumaro_read_file: whether the stream's file was left at the first byte
   * after the image, for the next reader (a file that can seek); where
   * another image follows, at that image's first byte. */
  int left_after_image;
} lumaro_result;

/* Reads the first image of a stream. The stream's file descriptor is read
 * directly, in large reads, so nothing may have been read through the
 * stream before; a stream without one (fmemopen) is read through stdio.
 * Where the file can seek, it is left just past the image. `limits` may be
 * NULL; `result` may be NULL where only the status is wanted. */
LUMARO_API lumaro_status lumaro_read_file(FILE* stream, const lumaro_limits* limits,
                                          lumaro_image** image, lumaro_result* result);

/* Reads the first image of `size` bytes at `data`, which stay the caller's. */
LUMARO_API lumaro_status lumaro_read_memory(const void* data, size_t size,
                                            const lumaro_limits* limits, lumaro_image** image,
                                            lumaro_result* result);

/* Frees an image read by lumaro_read_file or lumaro_read_memory; NULL is
 * nothing to free. */
LUMARO_API void lumaro_image_free(lumaro_image* image);

/* A status as words: "out of memory", "premature end of file" ... */
LUMARO_API const char* lumaro_status_text(lumaro_status status);

/* The version of the library that runs, as LUMARO_VERSION gives it for
 * the header a program was built with. */
LUMARO_API int lumaro_version(void);

/* ---- The command-line kit ----
 *
 * Every operation that can fail reports it on standard error as
 * "<program>: <message>", in one write, and ends the process with status
 * 1. File names and other text from outside are shown quoted, with bytes a
 * terminal would act on escaped. The kit keeps process-wide state (the
 * program's name and registration, the input's name), so it serves one
 * thread: a program's main. */

/* What a program says of itself. Every field may be null: what it would
 * add is left out. */
typedef struct lumaro_program_identity {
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
  /* A refused input, its result as read: may add to the message, as a
   * command that makes a graymap of the picture. */
  void (*refusal)(const lumaro_result* result, const char* path, lumaro_append* add, void* to);
  /* A report of pm_error's: may add lines after it. */
  void (*error)(const char* path, lumaro_append* add, void* to);
  /* The operands given beyond max_operands: may add a line in place of
   * many_operands (the program's output file named as an input, say). */
  int (*extra_operand)(const char* previous, const char* extra, lumaro_append* add, void* to);
} lumaro_advice;

/* Makes the kit speak for the program: called once, before pgm_init (a
 * static initialiser of the program's serves). Both must live to the end of
 * the process; either may be NULL. Until it is called the kit speaks as a
 * program with no more to say than its name, argv[0]. */
LUMARO_API void lumaro_set_program(const lumaro_program_identity* identity,
                                   const lumaro_advice* advice);

/* The program's name as the kit's reports give it (argv[0], escaped where
 * it would act on a terminal), for a program's advice. */
LUMARO_API const char* lumaro_program_name(void);

/* Quotes `text` as the kit's reports show names, for a program's advice:
 * in single quotes, for a POSIX shell, escaped where a terminal would act
 * on a byte. */
LUMARO_API void lumaro_quote(const char* text, lumaro_append* add, void* to);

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
LUMARO_API void pgm_init(int* argc, char* argv[]);

/* Opens a file for binary reading; "-" means standard input. */
LUMARO_API FILE* pm_openr(const char* name);

/* Reports the first operand beyond the program's max_operands, if any,
 * then "usage: <program> <synopsis>", the program's advice and where help
 * is, and exits 1. */
LUMARO_API LUMARO_NORETURN void pm_usage(const char* synopsis);

/* Reads the first image of the stream completely (lumaro_read_file), and
 * reports a refusal, with the program's advice, and exits 1. Returns `rows`
 * row pointers, top row first, each to `cols` samples within 0 ... maxval.
 * maxval is at least 1. Refuses to read a file that standard output writes
 * to, and says once on a terminal what it waits for. The rows are the
 * caller's, freed with pgm_freearray. Later reports from pm_error name this
 * input. */
LUMARO_API uint32_t** pgm_readpgm(FILE* file, int* cols, int* rows, uint32_t* maxval);

/* Frees what pgm_readpgm returned; NULL is nothing to free. */
LUMARO_API void pgm_freearray(uint32_t** rows);

/* Closes a stream from pm_openr; standard input is left open. */
LUMARO_API void pm_close(FILE* file);

/* The smallest n with maxval <= 2^n - 1. */
LUMARO_API int pm_maxvaltobits(uint32_t maxval);

/* Reports the printf-style message, after the name of the input that
 * pgm_readpgm read if it has, then the program's advice, and exits 1. */
LUMARO_API LUMARO_NORETURN void pm_error(const char* format, ...) LUMARO_PRINTF_FORMAT(1, 2);

/* 2^bits - 1, for bits 0 to 32. */
LUMARO_API uint32_t pm_bitstomaxval(int bits);

/* Records why a write to standard output failed (an errno value), for the
 * report the exit's check makes; the first reason recorded stands. A
 * program that stops at a failed write calls it before it exits. */
LUMARO_API void pm_writeerror(int error);

#ifdef __cplusplus
}
#endif

#endif

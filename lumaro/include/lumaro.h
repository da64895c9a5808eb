/* SPDX-License-Identifier: MIT
 *
 * lumaro: reads the gray forms of the portable anymap family (PGM plain and
 * raw, PBM plain and raw, PAM of depth 1) into memory, from a stream or from
 * bytes in memory.
 *
 *   lumaro_image* image = NULL;
 *   lumaro_result result;
 *   LUMARO_INIT(result);
 *   if (lumaro_read_file(stream, NULL, &image, &result) != LUMARO_OK) {
 *     fprintf(stderr, "%s: %s\n", name, result.message);
 *   } else {
 *     ... image->width, image->height, image->maxval, image->rows[y][x] ...
 *     lumaro_image_free(image);
 *   }
 *
 * Errors: every call returns a status, and fills a lumaro_result with it and
 * with the text of what is wrong (where in the raster included); it never
 * ends the process, never writes to a stream and never throws. A refused
 * input leaves *image NULL and holds no memory.
 * Ownership: an image read is the caller's, freed with lumaro_image_free.
 * Threads: the reader holds no state of its own. Any number of threads may
 * read at once, each with its own stream or bytes, image and result.
 * Growth: each struct the caller allocates (lumaro_result, lumaro_limits,
 * lumaro_info) starts with its size, which LUMARO_INIT sets; a later
 * version of the library reads and writes only what that size holds, so a
 * program built against this header works with it unchanged. The smallest
 * size taken is one that holds the size itself (sizeof(size_t)), and for
 * lumaro_result its status too (offsetof(lumaro_result, status) +
 * sizeof(lumaro_status)); a smaller one is refused with LUMARO_EINVAL, and
 * such a result is left as it was.
 * Sequences: after an image, the whitespace that follows it, however long,
 * up to the next image or the end, is taken too, and the stream is left at
 * the next image's first byte, so a loop reads images until LUMARO_EEMPTY:
 *
 *   while (lumaro_read_file(stream, NULL, &image, &result) == LUMARO_OK) {
 *     ... one image ...
 *     lumaro_image_free(image);
 *   }
 *   if (result.status != LUMARO_EEMPTY) ... the input's last image was bad ...
 *
 * A file that can seek is left so for the next reader of its descriptor too
 * (result.left_after_image). A stream that cannot seek (a pipe, a socket, a
 * terminal) is read no further than the image needs; the bytes read past
 * it, to see what follows, are given back to the stream with ungetc, for
 * the loop's next call (another reader of the pipe does not see them).
 * Whitespace that arrives only after an image was read is taken by the next
 * call: from such a stream a read takes whitespace before the image too.
 * Bytes in memory: result.consumed says where the next image starts.
 * The C runtime: the library is C++ inside, without exceptions or run-time
 * types; it needs only the C library, so a C program links it, static or
 * shared, with nothing else (cc prog.c -llumaro).
 * Building with it: pkg-config's module is lumaro (pkg-config --cflags
 * --libs lumaro); CMake's package is found with find_package(lumaro CONFIG)
 * and its target is lumaro::lumaro.
 */
#ifndef LUMARO_H
#define LUMARO_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#define LUMARO_VERSION_MAJOR 2
#define LUMARO_VERSION_MINOR 0
#define LUMARO_VERSION_PATCH 0
/* The version as one number, 10000 * major + 100 * minor + patch, and as
 * text. */
#define LUMARO_VERSION \
  (LUMARO_VERSION_MAJOR * 10000 + LUMARO_VERSION_MINOR * 100 + LUMARO_VERSION_PATCH)
#define LUMARO_VERSION_STRING "2.0.0"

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

/* Clears a struct the caller allocates and sets its size: one line before
 * the struct is handed to the library. */
#define LUMARO_INIT(s) ((void)memset(&(s), 0, sizeof(s)), (s).size = sizeof(s))

#ifdef __cplusplus
extern "C" {
#endif

/* Why a call failed. Errors only: what an image read may still have wrong
 * with it is a lumaro_note. */
typedef enum lumaro_status {
  LUMARO_OK = 0,
  LUMARO_EINVAL = 1,      /* a null argument, or a struct whose size is not set */
  LUMARO_ENOMEM = 2,      /* out of memory */
  LUMARO_EREAD = 3,       /* the stream failed; the message gives the system's reason */
  LUMARO_EEMPTY = 4,      /* no byte at all: after the last image, the end */
  LUMARO_ETRUNCATED = 5,  /* the input ended before the image did */
  LUMARO_ENOTPNM = 6,     /* not a PBM, PGM or PAM image, nor a kind below */
  LUMARO_EOTHERKIND = 7,  /* a picture of another format (PNG, JPEG, TIFF ...) */
  LUMARO_ECOMPRESSED = 8, /* compressed data; lumaro_result.compression says how */
  LUMARO_ECOLOR = 9,      /* a color image (PPM), or a PAM of more than one channel */
  LUMARO_EHEADER = 10,    /* a header that breaks the format's rules */
  LUMARO_ESAMPLE = 11,    /* a sample above maxval, or not a number */
  LUMARO_ELIMIT = 12      /* larger than a limit: the caller's, the library's or the machine's */
} lumaro_status;

/* What may be wrong with an image that was read all the same. */
typedef enum lumaro_note {
  LUMARO_NOTE_NONE = 0,
  LUMARO_NOTE_TRAILING_DATA = 1, /* bytes other than whitespace follow the image */
  /* Another image follows this one, which is all a call reads; the next
   * call reads the next image (see Sequences above). */
  LUMARO_NOTE_ANOTHER_IMAGE = 2,
  LUMARO_NOTE_CRLF_HEADER = 3 /* a raw header seems to end with CR LF: a text-mode writer's */
} lumaro_note;

/* The form of an image, by its magic number. The library has no text for
 * a form: a caller names it by the magic number, as in the comments (a
 * table of "P1", "P2", "P4", "P5", "P7", "P3", "P6" indexed by the value
 * less 1), or by its own words. The pixmaps, and a PAM of more than one
 * sample a pixel, are only ever described (lumaro_info), never read. */
typedef enum lumaro_form {
  LUMARO_FORM_NONE = 0,
  LUMARO_FORM_PBM_PLAIN = 1, /* P1 */
  LUMARO_FORM_PGM_PLAIN = 2, /* P2 */
  LUMARO_FORM_PBM_RAW = 3,   /* P4 */
  LUMARO_FORM_PGM_RAW = 4,   /* P5 */
  LUMARO_FORM_PAM = 5,       /* P7 */
  LUMARO_FORM_PPM_PLAIN = 6, /* P3 */
  LUMARO_FORM_PPM_RAW = 7    /* P6 */
} lumaro_form;

/* The library's own limit on width and height, so that a row's size in bits
 * (width times 8) fits a signed 32-bit int, as callers that count in int
 * need. A caller's limit above it is taken as this one. */
#define LUMARO_MAX_DIMENSION 268435455u
/* Room for any message, with its terminating null. */
#define LUMARO_MESSAGE_SIZE 768
/* Room for a PAM's tuple type, with its terminating null: longer ones are
 * refused. */
#define LUMARO_TUPLE_TYPE_SIZE 256
/* Bytes of the input's start kept for a refused input (see start). */
#define LUMARO_START_SIZE 16

/* Sizes a caller refuses beyond; a field of 0 leaves the library's own
 * (LUMARO_MAX_DIMENSION, and what the machine can address). */
typedef struct lumaro_limits {
  size_t size; /* sizeof(lumaro_limits): LUMARO_INIT sets it */
  uint32_t max_width;
  uint32_t max_height;
  uint64_t max_samples; /* width times height */
} lumaro_limits;

/* A gray image, made by the library: rows[y][x], top row first, width
 * samples a row, each within 0 ... maxval. maxval is 1 to 65535; a bitmap
 * reads as maxval 1, black 0. A picture of no samples (width or height 0)
 * has no rows to look up: rows is NULL. Each row's samples are contiguous,
 * but the rows are not one block: rows[y + 1] need not be rows[y] + width,
 * so a caller that wants one array (numpy, say) copies row by row. */
typedef struct lumaro_image {
  uint32_t width;
  uint32_t height;
  uint32_t maxval;
  uint32_t** rows;
} lumaro_image;

/* What an image's header says, read without its samples. Of a header read
 * whole and refused for its color (LUMARO_ECOLOR: a PPM, a PAM of more
 * than one sample a pixel) or its size (LUMARO_ELIMIT), everything it says
 * too, for a caller that makes such a picture gray itself or tells its
 * size; of any other refusal, nothing. */
typedef struct lumaro_info {
  size_t size; /* sizeof(lumaro_info): LUMARO_INIT sets it */
  uint32_t width;
  uint32_t height;
  uint32_t maxval;
  lumaro_form form;
  uint32_t depth; /* samples a pixel: 1 for the gray forms, 3 for a PPM, a PAM's DEPTH */
  /* A PAM's TUPLTYPE lines joined by spaces, as "GRAYSCALE_ALPHA"; "" where
   * it has none, and for the other forms. */
  char tuple_type[LUMARO_TUPLE_TYPE_SIZE];
  /* lumaro_info_memory: the header's bytes, where the raster starts (a
   * plain raster's first separator included); 0 from lumaro_info_file. */
  size_t header_size;
} lumaro_info;

/* How a call ended. */
typedef struct lumaro_result {
  size_t size; /* sizeof(lumaro_result): LUMARO_INIT sets it */
  lumaro_status status;
  /* What is wrong, as "premature end of file at row 1, column 1"; "" when
   * the image was read. It never names the input: the caller knows it. */
  char message[LUMARO_MESSAGE_SIZE];
  /* Of an image read: what may be wrong with it (its text:
   * lumaro_note_text). */
  lumaro_note note;
  /* LUMARO_ECOMPRESSED: "gzip", "bzip2", "xz" or "zstd", the format and
   * the tool that unpacks it; otherwise NULL. */
  const char* compression;
  /* Of a refused input: its first bytes (up to LUMARO_START_SIZE), for a
   * caller that knows kinds of its own. */
  unsigned char start[LUMARO_START_SIZE];
  size_t start_size;
  /* lumaro_read_file: whether the stream's file was left at the first byte
   * after the image and its whitespace, for the next reader of its
   * descriptor (a file that can seek), or a stream without a descriptor
   * for its next reader; 0 after a failure. */
  int left_after_image;
  /* lumaro_read_memory: the bytes the image and the whitespace after it
   * take, where the next image would start. 0 after a failure, and from
   * every other call: a refused input says nothing of where another would
   * start. */
  size_t consumed;
} lumaro_result;

/* Reads the first image of a stream. The stream may have been read through
 * stdio before (a peek with getc and ungetc, of any byte, a header read
 * with fscanf): the image is read from where the stream stands. Its file
 * descriptor is then read directly, in large reads, no further than the
 * image needs where it cannot seek; a stream without one (fmemopen) is read
 * through stdio, as far. On a pipe, what was read through stdio before is
 * taken first where the C library shows it (glibc, Windows' msvcrt);
 * elsewhere nothing may have been read from a pipe through the stream
 * before, and nothing past an image is read from it (the next call takes
 * the whitespace after the image). `limits` may be NULL; `result` may be
 * NULL where only the status is wanted. */
LUMARO_API lumaro_status lumaro_read_file(FILE* stream, const lumaro_limits* limits,
                                          lumaro_image** image, lumaro_result* result);

/* Reads the first image of `size` bytes at `data`, which stay the caller's. */
LUMARO_API lumaro_status lumaro_read_memory(const void* data, size_t size,
                                            const lumaro_limits* limits, lumaro_image** image,
                                            lumaro_result* result);

/* Reads only the header of the first image: its width, height, maxval,
 * form, depth and tuple type, with the same refusals as a read for what the
 * header shows (a header beyond the limits included; a color one is
 * described still, see lumaro_info); no sample is read or memory held.
 * A stream that can seek is left where it stood; from a pipe, the bytes
 * read are gone. */
LUMARO_API lumaro_status lumaro_info_file(FILE* stream, const lumaro_limits* limits,
                                          lumaro_info* info, lumaro_result* result);
LUMARO_API lumaro_status lumaro_info_memory(const void* data, size_t size,
                                            const lumaro_limits* limits, lumaro_info* info,
                                            lumaro_result* result);

/* Frees an image read by lumaro_read_file or lumaro_read_memory; NULL is
 * nothing to free. */
LUMARO_API void lumaro_image_free(lumaro_image* image);

/* A status as words: "out of memory", "premature end of file" ...; any
 * other value gives "unknown status". */
LUMARO_API const char* lumaro_status_text(int status);

/* A note as words: "data after the image is ignored" ...; "" for
 * LUMARO_NOTE_NONE or any other value. */
LUMARO_API const char* lumaro_note_text(int note);

/* The version of the library that runs, as LUMARO_VERSION and
 * LUMARO_VERSION_STRING give it for the header a program was built with. */
LUMARO_API int lumaro_version(void);
LUMARO_API const char* lumaro_version_string(void);

#ifdef __cplusplus
}
#endif

#endif

// SPDX-License-Identifier: MIT
// The command's text output: standard output, through the C library's
// buffer, a character at a time.
#ifndef GRAYFACE_STDOUT_TEXT_H
#define GRAYFACE_STDOUT_TEXT_H

#include <cstdarg>
#include <cstdio>

using TextOut = FILE*;

inline TextOut text_out_open() { return stdout; }

// The unlocked form skips a lock per character that a single thread never
// needs.
inline void text_put(char c, TextOut out) {
#if defined(GRAYFACE_HAVE_PUTC_UNLOCKED)
  putc_unlocked(c, out);
#elif defined(_WIN32)
  _putc_nolock(c, out);
#else
  std::putc(c, out);
#endif
}

#if defined(__GNUC__) || defined(__clang__)
__attribute__((format(printf, 2, 3)))
#endif
inline void
text_printf(TextOut out, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(out, format, arguments);
  va_end(arguments);
}

// Whether a write has failed.
inline bool text_lost(TextOut out) {
#if defined(GRAYFACE_HAVE_FERROR_UNLOCKED)
  return ferror_unlocked(out) != 0;
#else
  return std::ferror(out) != 0;
#endif
}

#endif

// SPDX-License-Identifier: MIT
// The page's text output: straight into memory its caller provides, sized
// for the whole text (facesaver_text_bound). No character is written past
// its end: once one does not fit, the rest are dropped and the overrun is
// marked, for the caller to see; what was written is the text's beginning.
#ifndef GRAYFACE_MEMORY_TEXT_H
#define GRAYFACE_MEMORY_TEXT_H

#include <cstdarg>
#include <cstddef>
#include <cstdio>

struct MemoryText {
  char* next;    // where the next character goes
  char* end;     // one past the memory's last byte
  bool overrun;  // a character did not fit
};

// Where the encoder writes: the caller points it at its memory before
// converting and reads the text's end from it afterwards. One conversion at
// a time.
inline MemoryText memory_text;

using TextOut = MemoryText*;

inline TextOut text_out_open() { return &memory_text; }

inline void text_put(char c, TextOut out) {
  if (out->next == out->end) {
    out->overrun = true;
    return;
  }
  *out->next++ = c;
}

#if defined(__GNUC__) || defined(__clang__)
__attribute__((format(printf, 2, 3)))
#endif
inline void
text_printf(TextOut out, const char* format, ...) {
  const auto room = static_cast<size_t>(out->end - out->next);
  va_list arguments;
  va_start(arguments, format);
  // vsnprintf ends what it writes with a NUL, which the next write covers.
  const int length = std::vsnprintf(out->next, room, format, arguments);
  va_end(arguments);
  if (length < 0 || static_cast<size_t>(length) >= room) {
    // The cut line is not kept, and nothing after it: what was written
    // stays the text's beginning.
    out->overrun = true;
    out->end = out->next;
    return;
  }
  out->next += length;
}

// Memory is never lost: an overrun is the caller's to see, after the whole
// text, in memory_text.
inline bool text_lost(TextOut /*out*/) { return false; }

#endif
